// Numbers in option operands.
//
//   scan_number_operand  a whole numeric operand (-z, -y): tells a bad value
//                        (message 5) from good digits with something behind
//                        them (message 4).
//
// The digits are read by the shared bounded reader (read_digits), so
// eleven nines are "too large", never a wrapped small number.
#include "commands/dravo/option_operands.h"

NumberScan scan_number_operand(const char* text, uint32_t largest, uint32_t* out) {
  const char* p = text;
  uint32_t number = 0;
  if (!read_digits(&p, largest, &number)) return NUMBER_BAD_VALUE;
  if (*p != '\0' && !is_blank_or_tab(*p)) return NUMBER_BAD_VALUE;
  if (*skip_blanks(p) != '\0') return NUMBER_TRAILING;
  *out = number;
  return NUMBER_OK;
}
