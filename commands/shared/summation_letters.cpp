// The summation letters of both commands (summation_letters.h): one table
// of letters and the byte each sets, and each command's row of characters
// that end the letters.
#include "commands/shared/summation_letters.h"

#include <cstdint>
#include <cstring>

namespace {

// A letter and the byte it sets: sign letters share format1, fill letters
// format2.
struct SummationLetter {
  char letter;
  bool sign;      // true: format1 (the sign); false: format2 (the fill)
  uint8_t value;  // the byte's value
};

constexpr SummationLetter kLetters[] = {
    {'i', true, 161}, {'u', true, 162}, {'z', false, 177}, {'b', false, 178}, {'d', false, 179},
};

bool ends_letters(char c, const SummationLetterRules& rules) {
  return c == '\0' || (c >= '0' && c <= '9') || std::strchr(rules.end_characters, c) != nullptr;
}

}  // namespace

bool read_summation_letters(const char** p, const SummationLetterRules& rules, SummationField* field) {
  const char* q = *p;
  for (; !ends_letters(*q, rules); ++q) {
    const SummationLetter* found = nullptr;
    for (const SummationLetter& l : kLetters) {
      if (l.letter == *q) found = &l;
    }
    if (found == nullptr) return false;
    uint8_t& byte = found->sign ? field->format1 : field->format2;
    if (byte != 0 && byte != found->value) return false;
    byte = found->value;
  }
  *p = q;
  return true;
}
