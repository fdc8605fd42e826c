// The names of a selection condition (selection_names.h).
//
// A type may be compared with a field of its own type and, for three
// pairs, with the other type of the pair (kComparablePairs): both numbers
// in zoned or packed form, both with a separate sign, both with an
// overpunched sign.
#include "gui/select/selection_names.h"

#include <cstring>

namespace {

struct TypePair {
  uint8_t first;
  uint8_t second;
};
constexpr TypePair kComparablePairs[] = {{FT_PDL, FT_ZDL}, {FT_ALS, FT_ATS}, {FT_ALO, FT_ATO}};

}  // namespace

const SelectionOperator kSelectionOperators[kSelectionOperatorCount] = {
    {"eq", SELOP_EQ}, {"ne", SELOP_NE}, {"gt", SELOP_GT}, {"ge", SELOP_GE}, {"lt", SELOP_LT}, {"le", SELOP_LE},
};

const SelectionOption kSelectionOptions[kSelectionOptionCount] = {
    {'b', KEYATTR_SKIP_BLANKS, 0}, {'d', KEYATTR_DICTIONARY, 0}, {'j', KEYATTR_FOLD_CASE, 0},
    {'i', KEYATTR_NO_CONTROLS, 0}, {'n', KEYATTR_ARITHMETIC, 0}, {'w', 0, CHARFORM_CHARS},
};

const FieldType& selection_type(size_t row) { return *field_type_of(kSelectionTypeCodes[row % kSelectionTypeCount]); }

const FieldType* find_selection_type(const char* text) { return field_type_in(kSelectionTypeCodes, text); }

const SelectionOperator* find_selection_operator(const char* text) {
  for (const SelectionOperator& o : kSelectionOperators) {
    if (std::strncmp(text, o.name, 2) == 0) return &o;
  }
  return nullptr;
}

bool selection_pair_allowed(const FieldType& compared, const FieldType& comparing) {
  if (compared.code == comparing.code) return true;
  for (const TypePair& p : kComparablePairs) {
    if ((p.first == compared.code && p.second == comparing.code) ||
        (p.second == compared.code && p.first == comparing.code)) {
      return true;
    }
  }
  return false;
}
