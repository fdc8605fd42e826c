// Reading a number written as text: shared by the numeric text adder
// (sum_add_text.cpp) and the summed-field formatters (sum_format_text.cpp).
// Internal to the summation.
//
// A source of `units` characters holds: blanks and tabs, at most one '+'
// or '-' (blanks and tabs may stand around it), then the number, a run of
// digits '0'..'9' that ends at the first blank or tab or at the source's
// end, then only blanks and tabs. Anything else is invalid: a second sign,
// a sign after a digit, any other character, no digit at all. A source
// has a leading zero when its first character is '0', or a sign followed
// by '0'.
//
// Characters are single bytes, or 2-byte UTF-16 units in either byte
// order; a unit whose high byte is not 0 is no character of ours (invalid).
// Results are written in the same units, the high byte 0.
//
// Example: "  -0042 " reads as sign '-', digits "0042" (positions 3 to 6),
// no leading zero (its first character is a blank).
#pragma once

#include <cstdint>

namespace numtext {

struct ByteUnits {
  static constexpr uint32_t kUnit = 1;
  static int get(const uint8_t* p) { return *p; }  // the character, or -1
  static void put(uint8_t* p, uint8_t c) { *p = c; }
};
struct Uc2LeUnits {
  static constexpr uint32_t kUnit = 2;
  static int get(const uint8_t* p) { return p[1] != 0 ? -1 : p[0]; }
  static void put(uint8_t* p, uint8_t c) {
    p[0] = c;
    p[1] = 0;
  }
};
struct Uc2BeUnits {
  static constexpr uint32_t kUnit = 2;
  static int get(const uint8_t* p) { return p[0] != 0 ? -1 : p[1]; }
  static void put(uint8_t* p, uint8_t c) {
    p[0] = 0;
    p[1] = c;
  }
};

inline bool blank(int c) { return c == ' ' || c == '\t'; }
inline bool digit(int c) { return c >= '0' && c <= '9'; }

struct Number {
  uint8_t sign;       // 0 none, '+' or '-'
  bool leading_zero;  // the first character is '0', or a sign followed by '0'
  uint32_t first;     // the number's first digit (character index)
  uint32_t end;       // one past its last digit
  uint32_t digits() const { return end - first; }
};

// Reads src (units characters). false: invalid.
template <typename U>
bool parse(const uint8_t* src, uint32_t units, Number* n) {
  n->sign = 0;
  n->leading_zero = false;
  uint32_t i = 0;
  int c = 0;
  for (; i < units; ++i) {
    c = U::get(src + i * U::kUnit);
    if (blank(c)) continue;
    if (c == '+' || c == '-') {
      if (n->sign != 0) return false;
      n->sign = static_cast<uint8_t>(c);
      continue;
    }
    if (digit(c)) break;
    return false;  // another character, or no character of ours
  }
  if (i == units) return false;  // no digit
  n->first = i;
  while (i < units && digit(U::get(src + i * U::kUnit))) ++i;
  n->end = i;
  for (; i < units; ++i) {
    if (!blank(U::get(src + i * U::kUnit))) return false;
  }
  const int c0 = U::get(src);
  const int c1 = units >= 2 ? U::get(src + U::kUnit) : -1;
  n->leading_zero = c0 == '0' || ((c0 == '+' || c0 == '-') && c1 == '0');
  return true;
}

}  // namespace numtext
