// The numeric text adder: add_numeric_text.
//
// add_numeric_text adds two numbers written as text (numtext::parse reads
// them) into a result of r characters: the summed "asc" and "ut8" fields
// of text records, "ut8" fields of fixed and variable records, and the
// single-byte form of UTF-16 fields. It runs once per such field per pair
// of equal-key records.
//
// The result is written in full: r digit places, then blank or zero fill
// and the sign.
//   - Fill: zero fill when the fill byte is 177 or 179, or 0 while either
//     source has a leading zero; blank fill otherwise (178, or 0 without a
//     leading zero), where every '0' before the first other digit becomes a
//     blank, the last place excepted.
//   - Equal signs (both negative, or neither): the digits are added from
//     the right; a carry left, or a number with more digits than r, is an
//     overflow. The sign place is the last leading blank, or the first
//     place. Two '+' or two '-' write that sign there (no room: overflow);
//     a zero sum of two signed sources is '+' unless minus zero is set.
//   - One negative: the smaller magnitude is taken from the larger, the
//     result carries the larger's sign ('-', '+' or none). Equal
//     magnitudes give 0, signed '+' when both sources carry a sign (minus
//     zero off), else when the sign byte is 161, else when it is not 162
//     and a source carries '+'.
//
// Example (r = 4, fill 0): "  12" + " -5 ": 12 - 5 = 0007, blank fill
// "   7", no sign (12 has none).
#include <cstring>

#include "engine/context/sort_context.h"
#include "engine/context/summation_table.h"
#include "engine/records/sum_adders.h"
#include "engine/records/sum_text_number.h"

namespace {

using numtext::ByteUnits;
using numtext::Number;

// Blank fill of the r places; answers the sign place (the last blank, or
// the first place when none).
int64_t blank_fill(uint8_t* result, uint32_t r) {
  uint32_t i = 0;
  while (i + 1 < r && result[i] == '0') result[i++] = ' ';
  return i > 0 ? static_cast<int64_t>(i) - 1 : 0;
}

bool room_for_sign(const uint8_t* result, uint32_t r, int64_t place) {
  return place >= 0 && place < static_cast<int64_t>(r) && (result[place] == '0' || result[place] == ' ');
}

// The k-th digit from the right of a number (0 beyond its first digit).
inline uint32_t digit_at(const uint8_t* src, const Number& n, uint32_t first, uint32_t k) {
  return k < n.end - first ? static_cast<uint32_t>(src[n.end - 1 - k] - '0') : 0;
}

}  // namespace

int add_numeric_text(const SortContext* ctx, uint8_t* result, const uint8_t* a, uint32_t a_length,
                     const uint8_t* b, uint32_t b_length, uint32_t r, uint8_t sign_byte, uint8_t fill_byte) {
  std::memset(result, 0, r);
  Number na;
  Number nb;
  if (!numtext::parse<ByteUnits>(a, a_length, &na) || !numtext::parse<ByteUnits>(b, b_length, &nb))
    return ADD_INVALID;
  if (r == 0) return ADD_OVERFLOW;
  const bool zero_fill =
      fill_byte == SUMFMT_ZERO_FILL || fill_byte == SUMFMT_BLANK_TRIM ||
      (fill_byte == 0 && (na.leading_zero || nb.leading_zero));
  const bool negative_a = na.sign == '-';
  const bool negative_b = nb.sign == '-';
  const bool both_signed = na.sign != 0 && nb.sign != 0;
  const bool minus_zero = ctx->minus_zero == 1;

  if (negative_a == negative_b) {
    if (na.digits() > r || nb.digits() > r) return ADD_OVERFLOW;
    uint32_t carry = 0;
    bool zero = true;
    for (uint32_t k = 0; k < r; ++k) {
      const uint32_t sum = digit_at(a, na, na.first, k) + digit_at(b, nb, nb.first, k) + carry;
      result[r - 1 - k] = static_cast<uint8_t>('0' + sum % 10);
      if (sum % 10 != 0) zero = false;
      carry = sum / 10;
    }
    if (carry != 0) return ADD_OVERFLOW;
    const int64_t place = zero_fill ? 0 : blank_fill(result, r);
    if (zero && !minus_zero && both_signed) {
      result[place] = '+';
      return ADD_DONE;
    }
    if (both_signed && na.sign == nb.sign) {
      if (!room_for_sign(result, r, place)) return ADD_OVERFLOW;
      result[place] = na.sign;
    }
    return ADD_DONE;
  }

  // One negative: the larger magnitude less the smaller.
  uint32_t fa = na.first;
  uint32_t fb = nb.first;
  while (fa + 1 < na.end && a[fa] == '0') ++fa;
  while (fb + 1 < nb.end && b[fb] == '0') ++fb;
  const uint32_t la = na.end - fa;
  const uint32_t lb = nb.end - fb;
  int order = la != lb ? (la > lb ? 1 : -1) : std::memcmp(a + fa, b + fb, la);
  if (order == 0) {
    int64_t place;
    if (zero_fill) {
      std::memset(result, '0', r);
      place = 0;
    } else {
      std::memset(result, ' ', r);
      result[r - 1] = '0';
      place = static_cast<int64_t>(r) - 2;
    }
    const bool plus = (!minus_zero && both_signed) || sign_byte == SUMFMT_SIGN_ALWAYS ||
                      (sign_byte != SUMFMT_SIGN_NEGATIVE && (na.sign == '+' || nb.sign == '+'));
    if (plus) {
      if (!room_for_sign(result, r, place)) return ADD_OVERFLOW;
      result[place] = '+';
    }
    return ADD_DONE;
  }
  const bool a_larger = order > 0;
  const uint8_t* big = a_larger ? a : b;
  const uint8_t* small = a_larger ? b : a;
  const Number& nbig = a_larger ? na : nb;
  const Number& nsmall = a_larger ? nb : na;
  const uint32_t big_first = a_larger ? fa : fb;
  const uint32_t small_first = a_larger ? fb : fa;
  if (nbig.end - big_first > r) return ADD_OVERFLOW;  // cannot happen for sources no longer than r
  int32_t borrow = 0;
  for (uint32_t k = 0; k < r; ++k) {
    int32_t diff = static_cast<int32_t>(digit_at(big, nbig, big_first, k)) -
                   static_cast<int32_t>(digit_at(small, nsmall, small_first, k)) - borrow;
    borrow = 0;
    if (diff < 0) {
      diff += 10;
      borrow = 1;
    }
    result[r - 1 - k] = static_cast<uint8_t>('0' + diff);
  }
  const int64_t place = zero_fill ? 0 : blank_fill(result, r);
  if (nbig.sign != 0) {
    if (!room_for_sign(result, r, place)) return ADD_OVERFLOW;
    result[place] = nbig.sign;
  }
  return ADD_DONE;
}
