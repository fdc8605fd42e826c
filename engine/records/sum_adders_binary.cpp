// Binary field adders.
//
// Routines:
//   add_binary_be, add_binary_be_unsigned   most significant byte first
//                                           ("fbi", "ufb")
//   add_binary_le, add_binary_le_unsigned   least significant byte first
//                                           ("fbm", "fbl"; "ufl", "ufm")
//
// The sum runs in 16-bit steps from the least significant end, carrying 0
// or 1; an odd length ends with a step on the single most significant
// byte. The signed adders answer an overflow when the top step's operands
// (the top 16-bit units, or the single top byte) have one sign and the
// written result unit the other; the unsigned ones when a carry leaves
// the top step.
//
// Example ("fbl", 3 bytes): FF FF 7F plus 01 00 00: FFFF + 0001 gives 0000
// and a carry; the top byte 7F + 00 + 1 = 80 turns two positive top bytes
// negative: an overflow.
#include "engine/records/sum_adders.h"

namespace {

template <bool kBigEndian, bool kSigned>
int add_binary(uint8_t* result, const uint8_t* a, const uint8_t* b, uint32_t n) {
  if (n == 0) return ADD_DONE;
  // Byte i counted from the least significant end.
  auto at = [n](uint32_t i) { return kBigEndian ? n - 1 - i : i; };
  uint32_t carry = 0;
  uint32_t i = 0;
  uint32_t top_a = 0;  // the top step's units and result, for the sign test
  uint32_t top_b = 0;
  uint32_t top_r = 0;
  uint32_t top_bit = 0x8000;
  for (; i + 2 <= n; i += 2) {
    const uint32_t ua = a[at(i)] | (static_cast<uint32_t>(a[at(i + 1)]) << 8);
    const uint32_t ub = b[at(i)] | (static_cast<uint32_t>(b[at(i + 1)]) << 8);
    const uint32_t sum = ua + ub + carry;
    result[at(i)] = static_cast<uint8_t>(sum);
    result[at(i + 1)] = static_cast<uint8_t>(sum >> 8);
    carry = sum >> 16;
    top_a = ua;
    top_b = ub;
    top_r = sum & 0xFFFF;
  }
  if (i < n) {  // an odd length: the top byte alone
    const uint32_t sum = static_cast<uint32_t>(a[at(i)]) + b[at(i)] + carry;
    result[at(i)] = static_cast<uint8_t>(sum);
    carry = sum >> 8;
    top_a = a[at(i)];
    top_b = b[at(i)];
    top_r = sum & 0xFF;
    top_bit = 0x80;
  }
  if constexpr (kSigned) {
    const bool sa = (top_a & top_bit) != 0;
    const bool sb = (top_b & top_bit) != 0;
    const bool sr = (top_r & top_bit) != 0;
    return (sa == sb && sr != sa) ? ADD_OVERFLOW : ADD_DONE;
  } else {
    return carry != 0 ? ADD_OVERFLOW : ADD_DONE;
  }
}

}  // namespace

int add_binary_be(const SortContext*, uint8_t* result, const uint8_t* a, const uint8_t* b, uint32_t n) {
  return add_binary<true, true>(result, a, b, n);
}

int add_binary_be_unsigned(const SortContext*, uint8_t* result, const uint8_t* a, const uint8_t* b, uint32_t n) {
  return add_binary<true, false>(result, a, b, n);
}

int add_binary_le(const SortContext*, uint8_t* result, const uint8_t* a, const uint8_t* b, uint32_t n) {
  return add_binary<false, true>(result, a, b, n);
}

int add_binary_le_unsigned(const SortContext*, uint8_t* result, const uint8_t* a, const uint8_t* b, uint32_t n) {
  return add_binary<false, false>(result, a, b, n);
}
