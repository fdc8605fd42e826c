// count_conditions: how many conditions an include=, omit= or case=
// expression can hold at most, so that the group analyser can refuse a
// malformed operand in its first pass and the compiler can size its list
// of working conditions.
//
// Conditions are joined by ".and.", ".or." or a separator (a run of commas
// and blank markers), so the count is one more than the number of joins.
// Brackets are not counted: a well-formed expression has a join between any
// two conditions, and the compiler refuses one that would hold more
// conditions than this count.
//
// Example: 1.1asc.eq.'A',2.1asc.eq.'B'.or.RECNUM.gt.5 counts 3; a constant
// 'a,b.or.c' counts nothing inside its quotes.
#include "commands/dravoex/condition_compile.h"

#include <cstring>

uint32_t count_conditions(const char* text) {
  uint32_t count = 1;
  const char* p = text;
  while (*p != '\0' && *p != ' ') {
    if (*p == '\'') {
      // A quoted constant as a whole; two quotes in a row are one quote
      // inside it, which closing and reopening at once amounts to.
      ++p;
      while (*p != '\'') {
        if (*p == '\0') return 0;
        ++p;
      }
      ++p;
      continue;
    }
    if (std::strncmp(p, ".and.", 5) == 0) {
      ++count;
      p += 5;
      continue;
    }
    if (std::strncmp(p, ".or.", 4) == 0) {
      ++count;
      p += 4;
      continue;
    }
    if (*p == ',' || *p == kBlankMarker) {
      int commas = 0;
      for (; *p == ',' || *p == kBlankMarker; ++p) commas += *p == ',' ? 1 : 0;
      if (commas > 1) return 0;
      ++count;
      continue;
    }
    ++p;
  }
  return count;
}
