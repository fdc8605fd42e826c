// The names of a selection condition: the ten field types the dialog's
// type lists offer (their names, list texts and lengths are the rows of
// common/field_types.h), the six operators with their engine codes, and
// the option letters with their bits.
//
//   kSelectionTypeCodes  the ten types in the order of the type lists
//   selection_type       the field type of a row of those lists
//   find_selection_type / find_selection_operator
//       the row whose name starts the text (nullptr: none)
//   selection_pair_allowed
//       whether a comparing field of one type may be compared with a
//       compared field of another: asc with asc; pdl and zdl; fbi; ufb;
//       bit; als and ats; alo and ato
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/field_types.h"

constexpr size_t kSelectionTypeCount = 10;
inline constexpr uint8_t kSelectionTypeCodes[kSelectionTypeCount] = {
    FT_ASC, FT_PDL, FT_ZDL, FT_FBI, FT_UFB, FT_BIT, FT_ALS, FT_ATS, FT_ALO, FT_ATO,
};

struct SelectionOperator {
  const char* name;       // two letters of the text
  uint8_t code;           // SelectOperator
};

constexpr size_t kSelectionOperatorCount = 6;
extern const SelectionOperator kSelectionOperators[kSelectionOperatorCount];

struct SelectionOption {
  char letter;            // in the order the text writes them: b d j i n w
  uint8_t attribute;      // bit of the condition's option flags (0 for w)
  uint8_t char_form;      // character form (CHARFORM_CHARS for w)
};

constexpr size_t kSelectionOptionCount = 6;
extern const SelectionOption kSelectionOptions[kSelectionOptionCount];

// The type of a list row (taken modulo the number of rows).
const FieldType& selection_type(size_t row);
const FieldType* find_selection_type(const char* text);
const SelectionOperator* find_selection_operator(const char* text);
bool selection_pair_allowed(const FieldType& compared, const FieldType& comparing);
