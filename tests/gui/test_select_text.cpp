// The text forms of a record selection: joining conditions by OR, AND or a
// logical expression, the expression dialog's checks, the combination a
// stored SelectCond names, and splitting a joined text back into groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/select/selection_text.h"
#include "gui/text/message_ids.h"

namespace test_select_text {
namespace {

// Runs tables of selection texts through the join, expression, check and split functions and
// compares both results and message numbers. In a joined text a comma means AND and a space means
// OR, so a selection is an OR of AND groups, and splitting must give those groups back. An
// expression names the items by position: with these four, C1 is the first and C4 the last, and C5
// is out of range.
const std::vector<std::string> kFour = {"0.4asc.eq.x41", "4.2zdl.gt.d10", "6.1asc.ne.'a, b'", "7.1bit.eq.d8"};

TEST(SelectionText, JoinsByOrAndAndExpression) {
  struct Row {
    SelectionJoinMode mode;
    std::vector<std::string> items;
    const char* expression;
    const char* joined;
    // Counts items as they appear in the joined text, so a repeated one counts again: C2&C2 gives
    // 2.
    uint32_t references;
  };
  const std::vector<std::string> two = {"0.4asc.eq.x41", "4.2zdl.gt.d10"};
  for (const Row& r : std::vector<Row>{
           {kJoinOr, two, "", "0.4asc.eq.x41 4.2zdl.gt.d10", 2},
           {kJoinAnd, two, "", "0.4asc.eq.x41,4.2zdl.gt.d10", 2},
           {kJoinOr, {"0.4asc.eq.x41"}, "", "0.4asc.eq.x41", 1},
           {kJoinAnd, {"0.4asc.eq.x41"}, "", "0.4asc.eq.x41", 1},
           {kJoinExpression, kFour, "C1&C2|C3", "0.4asc.eq.x41,4.2zdl.gt.d10 6.1asc.ne.'a, b'", 3},
           {kJoinExpression, kFour, "c3 & C4", "6.1asc.ne.'a, b',7.1bit.eq.d8", 2},
           {kJoinExpression, kFour, "C2&C2", "4.2zdl.gt.d10,4.2zdl.gt.d10", 2},
       }) {
    SCOPED_TRACE(r.joined);
    SelectionJoin j = join_selection(r.items, r.mode, r.expression);
    EXPECT_EQ(j.message, 0);
    EXPECT_EQ(j.text, r.joined);
    EXPECT_EQ(j.references, r.references);
  }
}

// The groups come from combining both sides of each operator: | appends groups, & pairs every left
// group with every right one. In (C1|C2)&(C3|C4) the left side varies fastest, giving C1,C3 then
// C2,C3 before C1,C4 and C2,C4.
TEST(SelectionText, ExpressionsBecomeOrOfAndGroups) {
  struct Row {
    const char* expression;
    const char* groups;
  };
  for (const Row& r : std::vector<Row>{
           {"C1&C2|C3", "C1,C2 C3"},
           {"C1|C2&C3", "C1,C3 C2,C3"},   // left to right: & does not bind tighter
           {"(C1|C2)&(C3|C4)", "C1,C3 C2,C3 C1,C4 C2,C4"},
           {"C1&C1", "C1,C1"},
           {" ( C1 & c2 ) | ( C3 & C4 ) ", "C1,C2 C3,C4"},
           {"C1&(C2|C3)&C4", "C1,C2,C4 C1,C3,C4"},
           {"C12", "C12"},
       }) {
    SCOPED_TRACE(r.expression);
    SelectionGroups groups;
    // Starts as true so that the check below proves the call clears it.
    bool too_large = true;
    ASSERT_TRUE(expression_to_or_of_and(r.expression, &groups, &too_large));
    EXPECT_FALSE(too_large);
    EXPECT_EQ(groups_text(groups), r.groups);
  }
}

// A check can rewrite the text it is given: lower case c1&c2 becomes C1&C2, while blanks, trailing
// ones included, stay. A closing parenthesis before its opening one is told apart from an unequal
// count, and a leading zero as in C01 is a range error.
TEST(SelectionText, ExpressionDialogChecks) {
  struct Row {
    const char* expression;
    size_t conditions;
    int message;
    // With nullptr the text left behind by a failed check is not compared.
    const char* stored;   // the text after a successful check
  };
  for (const Row& r : std::vector<Row>{
           {"(C1 & C2) | (C3 & C4)", 4, 0, "(C1 & C2) | (C3 & C4)"},
           {"c1&c2", 4, 0, "C1&C2"},
           {"C1 | C4   ", 4, 0, "C1 | C4   "},
           {")C1(", 4, kMsgParenOrder, nullptr},
           {"((C1)", 4, kMsgParenCount, nullptr},
           {"C01", 4, kMsgConditionRange, nullptr},
           {"C0", 4, kMsgConditionRange, nullptr},
           {"C5", 4, kMsgConditionRange, nullptr},
           {"C ", 4, kMsgConditionNotNumeric, nullptr},
           {"C1 C2", 4, kMsgExpressionError, nullptr},
           {"&C1", 4, kMsgExpressionError, nullptr},
           {"C1&", 4, kMsgExpressionError, nullptr},
           {"C1&()", 4, kMsgExpressionError, nullptr},
           {"C1+C2", 4, kMsgExpressionError, nullptr},
           {"", 4, kMsgExpressionError, nullptr},
           {"()", 4, kMsgExpressionError, nullptr},
       }) {
    SCOPED_TRACE(r.expression);
    std::string text = r.expression;
    EXPECT_EQ(check_expression(&text, r.conditions), r.message);
    if (r.stored) {
      EXPECT_EQ(text, r.stored);
    }
  }
}

// The combination is matched in all upper or all lower case, so Or names none. OR must end where
// the word ends, yet andy still counts as AND. Leading blanks before an expression are skipped.
TEST(SelectionText, StoredCombinations) {
  struct Row {
    const char* cond;
    SelectionJoinMode mode;
  };
  for (const Row& r : std::vector<Row>{{"OR", kJoinOr},
                                       {"or", kJoinOr},
                                       {"Or", kJoinNone},
                                       {"OR ", kJoinNone},
                                       {"AND", kJoinAnd},
                                       {"andy", kJoinAnd},
                                       {"  (C1", kJoinExpression},
                                       {"c2|C1", kJoinExpression},
                                       {"X", kJoinNone},
                                       {"", kJoinNone}}) {
    SCOPED_TRACE(r.cond);
    EXPECT_EQ(select_cond_mode(r.cond), r.mode);
  }
}

TEST(SelectionText, StoredTextsNoDialogWritesAreRefused) {
  // References outside C1..Cn, a bad expression, empty items.
  for (const char* bad : {"C5", "C0", "C1&", "(C1", "C1)", "C1 C2", "C1*C2"}) {
    SCOPED_TRACE(bad);
    // kFour sets the range to C1..C4, which makes C5 the first number past it.
    EXPECT_EQ(join_selection(kFour, kJoinExpression, bad).message, kSelectionMalformed);
  }
  // One empty item refuses the whole join, even beside a good one.
  EXPECT_EQ(join_selection({"0.4asc.eq.x41", ""}, kJoinOr, "").message, kSelectionMalformed);
  EXPECT_EQ(join_selection({}, kJoinOr, "").message, kSelectionMalformed);
  EXPECT_EQ(join_selection(kFour, kJoinNone, "").message, kSelectionMalformed);

  // An expansion past any block that could be allocated: 445, not a hang.
  std::string expression;
  // Each pair doubles the groups: 24 pairs make 2^24 = 16,777,216 groups of 24 references, about
  // 400 million in all. The first pair gets no & in front.
  for (int k = 0; k < 24; ++k) expression += std::string(k ? "&" : "") + "(C1|C2)";
  SelectionJoin j = join_selection(kFour, kJoinExpression, expression);
  EXPECT_EQ(j.message, kMsgMemoryNotAllocated);
}

// Commas and spaces inside quotes belong to the item, and a doubled quote does not end the quoted
// part.
TEST(SelectionText, SplitsJoinedTextsOutsideQuotes) {
  std::vector<std::vector<std::string>> groups;
  ASSERT_TRUE(split_selection_text("0.2asc.eq.'a, b',1.1asc.eq.'it''s' 4.1zdl.gt.d1", &groups));
  EXPECT_EQ(groups, (std::vector<std::vector<std::string>>{{"0.2asc.eq.'a, b'", "1.1asc.eq.'it''s'"},
                                                           {"4.1zdl.gt.d1"}}));
  // A separator must have an item on both sides, and a quote must be closed; the empty text has no
  // item and fails too.
  for (const char* bad : {"A,,B", "A  B", " A", "A,", "A ", "0.1asc.eq.'x", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(split_selection_text(bad, &groups));
  }
}

}  // namespace
}  // namespace test_select_text
