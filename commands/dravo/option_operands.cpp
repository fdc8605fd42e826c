// Numbers in option operands.
//
//   read_digits          a run of digits with an upper bound, for the parts
//                        of items (key positions and lengths) that end at
//                        their own delimiters.
//   scan_number_operand  a whole numeric operand (-z, -y): tells a bad value
//                        (message 5) from good digits with something behind
//                        them (message 4).
//
// Numbers are added up in 64 bits and refused as soon as they pass the
// bound, so eleven nines are "too large", never a wrapped small number.
#include "commands/dravo/option_operands.h"

bool read_digits(const char** p, uint32_t largest, uint32_t* out) {
  const char* q = *p;
  if (!is_digit(*q)) return false;
  uint64_t number = 0;
  for (; is_digit(*q); ++q) {
    number = number * 10 + static_cast<uint64_t>(*q - '0');
    if (number > largest) return false;
  }
  *out = static_cast<uint32_t>(number);
  *p = q;
  return true;
}

NumberScan scan_number_operand(const char* text, uint32_t largest, uint32_t* out) {
  const char* p = text;
  uint32_t number = 0;
  if (!read_digits(&p, largest, &number)) return NUMBER_BAD_VALUE;
  if (*p != '\0' && !is_blank_or_tab(*p)) return NUMBER_BAD_VALUE;
  if (*skip_blanks(p) != '\0') return NUMBER_TRAILING;
  *out = number;
  return NUMBER_OK;
}
