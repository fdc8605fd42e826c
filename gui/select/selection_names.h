// The names of a selection condition: the ten field types with their
// FieldTypeCode and the lengths they take, the six operators with their
// engine codes, and the option letters with their bits.
//
//   find_selection_type / find_selection_operator
//       the table row whose name starts the text (nullptr: none)
//   selection_pair_allowed
//       whether a comparing field of one type may be compared with a
//       compared field of another: asc with asc; pdl and zdl; fbi; ufb;
//       bit; als and ats; alo and ato
#pragma once

#include <cstddef>
#include <cstdint>

struct SelectionType {
  const char* name;       // the three letters of the text
  uint8_t code;           // FieldTypeCode of the engine block
  uint16_t least_length;  // shortest field (als, ats: 2)
  uint16_t most_length;   // longest field; for bit the largest mask
  int pair_group;         // types of one group may be compared with each other
};

constexpr size_t kSelectionTypeCount = 10;
// In the order of the dialog's type lists.
extern const SelectionType kSelectionTypes[kSelectionTypeCount];

struct SelectionOperator {
  const char* name;       // two letters of the text
  uint8_t code;           // 0xD1 to 0xD6
};

constexpr size_t kSelectionOperatorCount = 6;
extern const SelectionOperator kSelectionOperators[kSelectionOperatorCount];

struct SelectionOption {
  char letter;            // in the order the text writes them: b d j i n w
  uint8_t attribute;      // bit of the condition's option flags (0 for w)
  uint8_t char_form;      // character form (2 for w)
};

constexpr size_t kSelectionOptionCount = 6;
extern const SelectionOption kSelectionOptions[kSelectionOptionCount];

const SelectionType* find_selection_type(const char* text);
const SelectionOperator* find_selection_operator(const char* text);
bool selection_pair_allowed(const SelectionType& compared, const SelectionType& comparing);
