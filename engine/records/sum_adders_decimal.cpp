// Decimal field adders: zoned, separate-sign, digit-per-byte and packed.
//
// Routines (one call per summation field per pair of equal-key records):
//   add_zoned, add_zoned_leading     zoned decimal, sign in the zone of the
//                                    last / first byte, by code set
//   add_sign_leading, add_sign_trailing
//                                    a sign character first / last
//   add_zoned_unsigned               zoned decimal without a sign
//   add_digits_signed, add_digits_unsigned
//                                    one digit value 0..9 a byte, with or
//                                    without a sign byte (0C/0D) last
//   add_packed, add_packed_f, add_packed_unsigned
//                                    packed decimal: sign nibble B/D
//                                    negative; signs ignored (F); none
//
// Each adder takes the digits of A and B, most significant first, into
// small arrays, adds them when the signs agree (a carry out of the most
// significant digit is an overflow) or subtracts B from A when they
// differ. A subtraction that ends with a borrow found B the larger: the
// result is replaced by its ten's complement and takes B's sign; otherwise
// it keeps A's. A subtraction never overflows. A zero result gets the
// positive sign unless SortContext.minus_zero is set.
//
// Example ("zdl", code set 237, 3 bytes): 30 31 32 (+12) plus 30 30 55
// (-5): the signs differ, 012 - 005 = 007 without a borrow, A's sign;
// the result is 30 30 47 (+7).
//
// The separate-sign adders decide a sign by the minus character ('-', or
// 0x60 under code set 236), as the rest of the engine reads these fields:
// two different positive characters (' ' and '+') are both positive and
// add. The result keeps A's sign character, or B's after a complement.
#include <cstring>

#include "engine/context/sort_context.h"
#include "engine/records/sum_adders.h"

namespace {

constexpr uint32_t kMaxDigits = 512;  // far above the longest decimal field the builders admit

using Digits = uint8_t[kMaxDigits];

// r = a + b over m digits (most significant first). true: a carry is left.
bool add_digits(const uint8_t* a, const uint8_t* b, uint8_t* r, uint32_t m) {
  uint32_t carry = 0;
  for (uint32_t i = m; i-- > 0;) {
    const uint32_t sum = static_cast<uint32_t>(a[i]) + b[i] + carry;
    r[i] = static_cast<uint8_t>(sum % 10);
    carry = sum / 10;
  }
  return carry != 0;
}

// r = a - b over m digits. true: b was the larger, and r holds |a - b|
// (the ten's complement of the borrowed difference).
bool subtract_digits(const uint8_t* a, const uint8_t* b, uint8_t* r, uint32_t m) {
  int32_t borrow = 0;
  for (uint32_t i = m; i-- > 0;) {
    int32_t diff = static_cast<int32_t>(a[i]) - b[i] - borrow;
    borrow = 0;
    if (diff < 0) {
      diff += 10;
      borrow = 1;
    }
    r[i] = static_cast<uint8_t>(diff % 10);
  }
  if (borrow == 0) return false;
  // Ten's complement: zeros stay up to the first nonzero digit d, which
  // becomes 10 - d; every digit to its left becomes 9 minus itself.
  uint32_t i = m;
  while (i > 0 && r[i - 1] == 0) --i;
  if (i > 0) {
    r[i - 1] = static_cast<uint8_t>(10 - r[i - 1]);
    for (uint32_t j = i - 1; j-- > 0;) r[j] = static_cast<uint8_t>(9 - r[j]);
  }
  return true;
}

bool all_zero(const uint8_t* d, uint32_t m) {
  for (uint32_t i = 0; i < m; ++i) {
    if (d[i] != 0) return false;
  }
  return true;
}

// The signed sum: result digits and sign. ADD_DONE or ADD_OVERFLOW.
int signed_sum(const uint8_t* a, bool a_negative, const uint8_t* b, bool b_negative, uint8_t* r, uint32_t m,
               bool* negative, bool* took_b) {
  *took_b = false;
  if (a_negative == b_negative) {
    *negative = a_negative;
    return add_digits(a, b, r, m) ? ADD_OVERFLOW : ADD_DONE;
  }
  *took_b = subtract_digits(a, b, r, m);
  *negative = *took_b ? b_negative : a_negative;
  return ADD_DONE;
}

// ---- Zoned sign conventions ------------------------------------------------

struct ZoneRule {
  uint8_t code_set;  // CodeSet of the request (SortContext.code_set): zones and sign bytes
  bool ebcdic() const { return code_set == CODESET_EBCDIC; }
  uint8_t digit_zone() const { return ebcdic() ? 0xF0 : 0x30; }
  bool negative(uint8_t byte) const {
    switch (code_set) {
      case CODESET_EBCDIC: return (byte & 0xF0) == 0xB0 || (byte & 0xF0) == 0xD0;
      case CODESET_ASCII_ZONE37: return (byte & 0xF0) == 0x70;
      case CODESET_ASCII_OVERPUNCH: return byte == '}' || (byte >= 'J' && byte <= 'R');
      default: return (byte & 0xF0) == 0x50;
    }
  }
  uint8_t digit(uint8_t byte) const {
    if (code_set == CODESET_ASCII_OVERPUNCH) {
      if (byte == '{' || byte == '}') return 0;
      if (byte >= 'J' && byte <= 'R') return static_cast<uint8_t>(byte - 'J' + 1);
    }
    return byte & 0x0F;
  }
  // The sign-carrying byte of a digit with a sign.
  uint8_t signed_byte(uint8_t d, bool negative) const {
    switch (code_set) {
      case CODESET_EBCDIC: return static_cast<uint8_t>((negative ? 0xD0 : 0xC0) | d);
      case CODESET_ASCII_ZONE37: return static_cast<uint8_t>((negative ? 0x70 : 0x30) | d);
      case CODESET_ASCII_OVERPUNCH: {
        const uint8_t b = static_cast<uint8_t>((negative ? 0x50 : 0x40) | d);
        if (b == 0x40) return '{';
        if (b == 0x50) return '}';
        if (b >= 0x51 && b <= 0x59) return static_cast<uint8_t>('J' + (b - 0x51));
        return b;  // 'A'..'I' as they stand
      }
      default: return static_cast<uint8_t>((negative ? 0x50 : 0x40) | d);
    }
  }
};

// The sign byte of a result: with minus zero off an all-zero result is
// positive.
inline uint8_t result_sign_byte(const SortContext* ctx, const ZoneRule& rule, const uint8_t* r, uint32_t m,
                                uint8_t d, bool negative) {
  if (ctx->minus_zero != 1 && all_zero(r, m)) return rule.signed_byte(0, false);
  return rule.signed_byte(d, negative);
}

inline void low_nibbles(const uint8_t* field, uint8_t* d, uint32_t m) {
  for (uint32_t i = 0; i < m; ++i) d[i] = field[i] & 0x0F;
}

// Packed digits: 2n (unsigned) or 2n - 1 (the last nibble the sign).
inline void nibbles(const uint8_t* field, uint8_t* d, uint32_t m) {
  for (uint32_t i = 0; i < m; ++i) d[i] = (i & 1) ? field[i / 2] & 0x0F : field[i / 2] >> 4;
}
inline void pack(uint8_t* out, const uint8_t* d, uint32_t m) {
  for (uint32_t i = 0; i < m; i += 2) {
    out[i / 2] = static_cast<uint8_t>((d[i] << 4) | (i + 1 < m ? d[i + 1] : 0));
  }
}

// Zoned decimal with the sign in the zone of the first (leading) or the
// last byte.
int zoned_signed(const SortContext* ctx, uint8_t* result, const uint8_t* a, const uint8_t* b, uint32_t n,
                 bool leading) {
  if (n == 0) return ADD_DONE;
  if (n > kMaxDigits) return ADD_OVERFLOW;
  const uint32_t sign_at = leading ? 0 : n - 1;
  const ZoneRule rule{ctx->attributes.code_set};
  Digits da, db, dr;
  low_nibbles(a, da, n);
  low_nibbles(b, db, n);
  da[sign_at] = rule.digit(a[sign_at]);
  db[sign_at] = rule.digit(b[sign_at]);
  bool negative;
  bool took_b;
  if (signed_sum(da, rule.negative(a[sign_at]), db, rule.negative(b[sign_at]), dr, n, &negative, &took_b) !=
      ADD_DONE)
    return ADD_OVERFLOW;
  const uint8_t zone = rule.digit_zone();
  for (uint32_t i = 0; i < n; ++i) result[i] = static_cast<uint8_t>(zone | dr[i]);
  result[sign_at] = result_sign_byte(ctx, rule, dr, n, dr[sign_at], negative);
  return ADD_DONE;
}

// Separate sign character: minus by code set, written zone by code set.
inline uint8_t minus_of(const SortContext* ctx) { return ctx->attributes.code_set == CODESET_EBCDIC ? 0x60 : '-'; }
inline uint8_t plus_of(const SortContext* ctx) { return ctx->attributes.code_set == CODESET_EBCDIC ? 0x4E : '+'; }

int separate_sign(const SortContext* ctx, uint8_t* result, const uint8_t* a, const uint8_t* b, uint32_t n,
                  bool leading) {
  if (n == 0) return ADD_DONE;
  const uint32_t m = n - 1;
  if (m > kMaxDigits) return ADD_OVERFLOW;
  const uint32_t digits_at = leading ? 1 : 0;
  const uint32_t sign_at = leading ? 0 : n - 1;
  Digits da, db, dr;
  low_nibbles(a + digits_at, da, m);
  low_nibbles(b + digits_at, db, m);
  const uint8_t minus = minus_of(ctx);
  bool negative;
  bool took_b;
  if (signed_sum(da, a[sign_at] == minus, db, b[sign_at] == minus, dr, m, &negative, &took_b) != ADD_DONE)
    return ADD_OVERFLOW;
  const uint8_t zone = ctx->attributes.code_set == CODESET_EBCDIC ? 0xF0 : 0x30;
  for (uint32_t i = 0; i < m; ++i) result[digits_at + i] = static_cast<uint8_t>(zone | dr[i]);
  uint8_t sign = took_b ? b[sign_at] : a[sign_at];
  if (ctx->minus_zero != 1 && sign == minus && all_zero(dr, m)) sign = plus_of(ctx);
  result[sign_at] = sign;
  return ADD_DONE;
}

}  // namespace

int add_zoned(const SortContext* ctx, uint8_t* result, const uint8_t* a, const uint8_t* b, uint32_t n) {
  return zoned_signed(ctx, result, a, b, n, false);
}

int add_zoned_leading(const SortContext* ctx, uint8_t* result, const uint8_t* a, const uint8_t* b, uint32_t n) {
  return zoned_signed(ctx, result, a, b, n, true);
}

int add_sign_leading(const SortContext* ctx, uint8_t* result, const uint8_t* a, const uint8_t* b, uint32_t n) {
  return separate_sign(ctx, result, a, b, n, true);
}

int add_sign_trailing(const SortContext* ctx, uint8_t* result, const uint8_t* a, const uint8_t* b, uint32_t n) {
  return separate_sign(ctx, result, a, b, n, false);
}

int add_zoned_unsigned(const SortContext* ctx, uint8_t* result, const uint8_t* a, const uint8_t* b, uint32_t n) {
  if (n > kMaxDigits) return ADD_OVERFLOW;
  Digits da, db, dr;
  low_nibbles(a, da, n);
  low_nibbles(b, db, n);
  if (add_digits(da, db, dr, n)) return ADD_OVERFLOW;
  const uint8_t zone = ctx->attributes.code_set == CODESET_EBCDIC ? 0xF0 : 0x30;
  for (uint32_t i = 0; i < n; ++i) result[i] = static_cast<uint8_t>(zone | dr[i]);
  return ADD_DONE;
}

int add_digits_signed(const SortContext* ctx, uint8_t* result, const uint8_t* a, const uint8_t* b, uint32_t n) {
  if (n == 0) return ADD_DONE;
  const uint32_t m = n - 1;
  if (m > kMaxDigits) return ADD_OVERFLOW;
  Digits da, db, dr;
  low_nibbles(a, da, m);
  low_nibbles(b, db, m);
  bool negative;
  bool took_b;
  if (signed_sum(da, a[m] == 0x0D, db, b[m] == 0x0D, dr, m, &negative, &took_b) != ADD_DONE) return ADD_OVERFLOW;
  std::memcpy(result, dr, m);
  if (ctx->minus_zero != 1 && all_zero(dr, m)) negative = false;
  result[m] = negative ? 0x0D : 0x0C;
  return ADD_DONE;
}

int add_digits_unsigned(const SortContext*, uint8_t* result, const uint8_t* a, const uint8_t* b, uint32_t n) {
  if (n > kMaxDigits) return ADD_OVERFLOW;
  Digits da, db, dr;
  low_nibbles(a, da, n);
  low_nibbles(b, db, n);
  if (add_digits(da, db, dr, n)) return ADD_OVERFLOW;
  std::memcpy(result, dr, n);
  return ADD_DONE;
}

int add_packed(const SortContext* ctx, uint8_t* result, const uint8_t* a, const uint8_t* b, uint32_t n) {
  if (n == 0) return ADD_DONE;
  const uint32_t m = 2 * n - 1;
  if (m > kMaxDigits) return ADD_OVERFLOW;
  Digits da, db, dr;
  nibbles(a, da, m);
  nibbles(b, db, m);
  const uint8_t sa = a[n - 1] & 0x0F;
  const uint8_t sb = b[n - 1] & 0x0F;
  bool negative;
  bool took_b;
  if (signed_sum(da, sa == 0x0B || sa == 0x0D, db, sb == 0x0B || sb == 0x0D, dr, m, &negative, &took_b) !=
      ADD_DONE)
    return ADD_OVERFLOW;
  pack(result, dr, m);
  result[n - 1] = static_cast<uint8_t>((result[n - 1] & 0xF0) | (negative ? 0x0D : 0x0C));
  // A negative zero: the last byte exactly 0D and every other byte 0.
  if (ctx->minus_zero != 1 && result[n - 1] == 0x0D && all_zero(result, n - 1)) result[n - 1] = 0x0C;
  return ADD_DONE;
}

int add_packed_f(const SortContext*, uint8_t* result, const uint8_t* a, const uint8_t* b, uint32_t n) {
  if (n == 0) return ADD_DONE;
  const uint32_t m = 2 * n - 1;
  if (m > kMaxDigits) return ADD_OVERFLOW;
  Digits da, db, dr;
  nibbles(a, da, m);
  nibbles(b, db, m);
  if (add_digits(da, db, dr, m)) return ADD_OVERFLOW;
  pack(result, dr, m);
  result[n - 1] |= 0x0F;
  return ADD_DONE;
}

int add_packed_unsigned(const SortContext*, uint8_t* result, const uint8_t* a, const uint8_t* b, uint32_t n) {
  const uint32_t m = 2 * n;
  if (m > kMaxDigits) return ADD_OVERFLOW;
  Digits da, db, dr;
  nibbles(a, da, m);
  nibbles(b, db, m);
  if (add_digits(da, db, dr, m)) return ADD_OVERFLOW;
  pack(result, dr, m);
  return ADD_DONE;
}
