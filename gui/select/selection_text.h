// The text forms of a record selection: the combination (SelectCond), the
// logical expression over numbered conditions, and the joined selection
// text that the block builder reads (an OR of AND-groups: "," joins the
// conditions of a group, one blank separates groups; blanks and commas
// inside a quoted value belong to the value).
//
//   select_cond_mode        the combination a SelectCond names: "OR"/"or"
//                           (whole text), "AND"/"and" (first three
//                           characters), an expression (first non-blank
//                           "C", "c" or "("), or none
//   check_expression        the expression dialog's checks (449, 700 to
//                           703), upper-casing the reference letters
//   expression_to_or_of_and the expression as AND-groups of condition
//                           numbers: "&" and "|" of equal precedence from
//                           left to right, "&" the cross product of the
//                           groups (right groups outer), nothing simplified
//   groups_text             the groups over references ("C1,C3 C2,C3")
//   join_selection          the conditions and the combination into the
//                           joined text; stored texts are checked first
//   split_selection_text    the joined text back into groups of condition
//                           texts (quote-aware); false for an empty piece
//
// Sizes come from the input: nothing is written into a fixed buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How the conditions combine (the dialog's radios, a stored SelectCond).
enum SelectionJoinMode : int {
  kJoinNone = 0,         // a SelectCond that names no combination
  kJoinExpression = 1,   // Other: a logical expression
  kJoinOr = 2,           // OR for all
  kJoinAnd = 3,          // AND for all
};

// A refusal of a text that no dialog writes (a storage file edited by
// hand): the storage path shows 706, the dialog path 1057.
constexpr int kSelectionMalformed = -1;

// Most condition references an expression may expand to; beyond it the
// join refuses with 445 (the block would not be allocated anyway).
constexpr uint64_t kMostSelectionReferences = 1u << 16;

SelectionJoinMode select_cond_mode(const std::string& cond);

// 0 when the expression is valid for `conditions` listed conditions (its
// reference letters are then upper case), else the message id.
int check_expression(std::string* expression, size_t conditions);

using SelectionGroups = std::vector<std::vector<uint32_t>>;

// false when the expression does not reduce to one operand (a checked
// expression always does) or expands past kMostSelectionReferences
// (*too_large set).
bool expression_to_or_of_and(const std::string& expression, SelectionGroups* groups, bool* too_large);

std::string groups_text(const SelectionGroups& groups);

struct SelectionJoin {
  int message = 0;               // 0, 445, or kSelectionMalformed
  std::string text;              // the joined selection text
  uint32_t references = 0;       // conditions the joined text holds
};

// items: the condition texts in list order. In expression mode the
// expression is checked as the expression dialog checks it (any failure:
// kSelectionMalformed), so every reference names an item.
SelectionJoin join_selection(const std::vector<std::string>& items, SelectionJoinMode mode,
                             const std::string& expression);

// Splits a joined text into its AND-groups of condition texts. false when
// a piece is empty (doubled, leading or trailing separators) or a quote is
// not closed.
bool split_selection_text(const std::string& text, std::vector<std::vector<std::string>>* groups);
