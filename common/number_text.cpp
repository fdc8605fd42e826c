// Decimal numbers inside operands, shared by dravo and dravoex.
//
//   read_digits           a bounded run of digits, 32-bit.
//   read_digits_u64       the same, 64-bit.
//   read_position_length  the "position.length" that begins key, field,
//                         index and kanji items.
//
// Every digit is added only after checking that the value stays within the
// bound, so no run of digits can wrap into a small number.
#include "common/number_text.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool read_digits_u64(const char** p, uint64_t largest, uint64_t* out) {
  const char* q = *p;
  if (!is_digit(*q)) return false;
  uint64_t value = 0;
  for (; is_digit(*q); ++q) {
    const uint64_t digit = static_cast<uint64_t>(*q - '0');
    if (digit > largest || value > (largest - digit) / 10) return false;
    value = value * 10 + digit;
  }
  *out = value;
  *p = q;
  return true;
}

bool read_digits(const char** p, uint32_t largest, uint32_t* out) {
  uint64_t value = 0;
  if (!read_digits_u64(p, largest, &value)) return false;
  *out = static_cast<uint32_t>(value);
  return true;
}

bool read_position_length(const char** p, uint32_t* position, uint32_t* length) {
  const char* q = *p;
  if (!read_digits(&q, kLargestItemNumber, position) || *q != '.') return false;
  ++q;
  if (!read_digits(&q, kLargestItemNumber, length)) return false;
  *p = q;
  return true;
}
