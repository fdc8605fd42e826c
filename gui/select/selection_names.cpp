// The names of a selection condition (selection_names.h).
#include "gui/select/selection_names.h"

#include <cstring>

const SelectionType kSelectionTypes[kSelectionTypeCount] = {
    {"asc", 0xA1, 1, 256, 0}, {"pdl", 0xC5, 1, 256, 1}, {"zdl", 0xA2, 1, 256, 1}, {"fbi", 0xC2, 1, 256, 2},
    {"ufb", 0xC6, 1, 256, 3}, {"bit", 0xC1, 1, 255, 4}, {"als", 0xA3, 2, 256, 5}, {"ats", 0xA4, 2, 256, 5},
    {"alo", 0xA5, 1, 256, 6}, {"ato", 0xA6, 1, 256, 6},
};

const SelectionOperator kSelectionOperators[kSelectionOperatorCount] = {
    {"eq", 0xD1}, {"ne", 0xD2}, {"gt", 0xD3}, {"ge", 0xD4}, {"lt", 0xD5}, {"le", 0xD6},
};

const SelectionOption kSelectionOptions[kSelectionOptionCount] = {
    {'b', 0x01, 0}, {'d', 0x02, 0}, {'j', 0x08, 0}, {'i', 0x04, 0}, {'n', 0x10, 0}, {'w', 0, 2},
};

const SelectionType* find_selection_type(const char* text) {
  for (const SelectionType& t : kSelectionTypes) {
    if (std::strncmp(text, t.name, 3) == 0) return &t;
  }
  return nullptr;
}

const SelectionOperator* find_selection_operator(const char* text) {
  for (const SelectionOperator& o : kSelectionOperators) {
    if (std::strncmp(text, o.name, 2) == 0) return &o;
  }
  return nullptr;
}

bool selection_pair_allowed(const SelectionType& compared, const SelectionType& comparing) {
  return compared.pair_group == comparing.pair_group;
}
