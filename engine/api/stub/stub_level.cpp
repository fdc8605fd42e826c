// Judging the interface version word (module kzr0drvovl of the load stub).
//
//   check_interface_level     accepts exactly the words of the table below
//                             and refuses every other one.
//   interface_level_index     gives the layout level of a word: the number
//                             the parameter checks compare against to know
//                             which fields and values the caller may use.
//   interface_word_is_extended  tells whether a word selects the extended
//                             records (and so the extended initialiser).
//
// The low 16 bits of a word are ignored everywhere: 0x1160ABCD is 0x1160.
// The levels are not a simple count of the words: 0x1110 maps to 8, the
// same level as 0x1151, and no word maps to 2 or 7. Callers compare levels
// with "at least", so the table below is the only place that knows it.
#include "engine/api/stub/stub_level.h"

#include "dravonix/drvo.h"

namespace {

struct WordLevel {
  uint32_t word;  // accepted word, low 16 bits zero
  int level;      // its layout level
};

constexpr WordLevel kWordLevels[] = {
    {DRVO_WORD_0110, DRVO_LEVEL_0110}, {DRVO_WORD_1010, DRVO_LEVEL_1010},
    {DRVO_WORD_1110, DRVO_LEVEL_1110}, {DRVO_WORD_1120, DRVO_LEVEL_1120},
    {DRVO_WORD_1130, DRVO_LEVEL_1130}, {DRVO_WORD_1140, DRVO_LEVEL_1140},
    {DRVO_WORD_1150, DRVO_LEVEL_1150}, {DRVO_WORD_1151, DRVO_LEVEL_1151},
    {DRVO_WORD_1160, DRVO_LEVEL_1160}, {DRVO_WORD_2010, DRVO_LEVEL_2010},
    {DRVO_WORD_2020, DRVO_LEVEL_2020},
};

}  // namespace

int interface_level_index(uint32_t word) {
  const uint32_t significant = word & DRVO_WORD_SIGNIFICANT;
  for (const WordLevel& entry : kWordLevels) {
    if (entry.word == significant) return entry.level;
  }
  return DRVO_LEVEL_REFUSED;
}

int check_interface_level(uint32_t word) {
  return interface_level_index(word) == DRVO_LEVEL_REFUSED ? -1 : 0;
}

bool interface_word_is_extended(uint32_t word) {
  return (word & DRVO_WORD_FAMILY) == DRVO_WORD_EXTENDED;
}
