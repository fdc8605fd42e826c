// Reading the pieces the operand converters share: digits, separators,
// the ends of items and operands, the field-type names.
#pragma once

#include <cstdint>

#include "commands/dravoex/ex_context.h"
#include "common/hex_digit.h"
#include "common/number_text.h"   // read_digits, read_position_length

constexpr uint32_t kLargest31Bit = kLargestItemNumber;   // positions and lengths fit in 31 bits

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A blank or the NUL: the end of an operand.
inline bool ends_operand(char c) { return c == ' ' || c == '\0'; }

// What ends the letters of an item: a comma, blank marker, blank, NUL or
// digit.
inline bool ends_letters(char c) { return c == ',' || c == kBlankMarker || ends_operand(c) || is_digit(c); }

// Skips a run of commas and blank markers.
inline void skip_separators(const char** p) {
  while (**p == ',' || **p == kBlankMarker) ++*p;
}

// One of the 30 field-type names of key= and field= at *p; moves *p behind
// it. uc2 becomes 214 under the BIG_ENDIAN byte order. -1 when none.
int read_field_type(const ExCommandContext* ctx, const char** p);
