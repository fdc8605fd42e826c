// Reading numbers and blanks out of option operands.
#pragma once

#include <cstdint>

#include "common/number_text.h"   // read_digits, read_position_length

constexpr uint32_t kLargestSigned32 = kLargestItemNumber;
constexpr uint32_t kLargestUnsigned32 = 0xFFFFFFFF;

inline bool is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Skips blanks and tabs.
inline const char* skip_blanks(const char* p) {
  while (is_blank_or_tab(*p)) ++p;
  return p;
}

enum NumberScan {
  NUMBER_OK = 0,       // a number, then nothing but blanks and tabs
  NUMBER_BAD_VALUE,    // no leading digit, a character other than blank or tab ends the digits, or too large
  NUMBER_TRAILING,     // a good number followed by more than blanks and tabs
};

// The number operand of -z and -y (and the like): a run of digits that
// begins the text and ends at a blank, a tab or the end.
NumberScan scan_number_operand(const char* text, uint32_t largest, uint32_t* out);
