// The record selection dialog and its expression dialog through their
// presenters: opening with a stored selection, Apply with its insertion
// and focus, renumbering of the pending expression, Delete, OK in each
// combination with what it stores, and the expression dialog's checks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/select/select_ids.h"
#include "gui/select/selection_block.h"
#include "gui/select/selection_dialog.h"
#include "gui/text/message_ids.h"
#include "support/gui_fakes.h"

namespace test_select_dialog {
namespace {

// Runs the two dialog presenters against a fake view, so a test plays the user by setting controls
// and calling handlers, then reads the list, the focus, the messages and the stored definition. A
// stored selection has to be in the work area before open(), which creates the presenter and
// initializes it, and no handler can be called before that. apply_value() feeds conditions in
// through the same handlers as a user would. The expression dialog is replaced by a callback here,
// and the last test drives its real presenter alone.
struct Dialog {
  std::unique_ptr<GuiWorkArea> area = std::make_unique<GuiWorkArea>();
  FakeView view;
  ScriptedMessages messages;
  FakeHelp help;
  std::string typed_expression;   // what the expression dialog "enters"
  int expression_opened = 0;
  // Declared last and so destroyed first, while the view and the work area it was built on still
  // exist. Null until open() has run.
  std::unique_ptr<SelectionPresenter> p;

  void open(bool text_input = false, uint64_t record_length = 0) {
    SelectionServices s{messages, help,
                        [this](const std::vector<std::string>&, std::string* pending) {
                          // Takes the place of the expression dialog: it counts the call and hands
                          // back typed_expression, which a test must therefore set before
                          // on_set_up().
                          ++expression_opened;
                          *pending = typed_expression;
                          return true;
                        },
                        {}};
    p = std::make_unique<SelectionPresenter>(view, *area, s, text_input, record_length);
    p->on_init();
  }
  // Types a condition comparing with a value and applies it.
  void apply_value(const char* position, const char* length, int type, const char* value, int code) {
    // The order matters: the value side is chosen first, then the fields are filled, and
    // on_edit_changed() reports them before Apply. type and code are list rows, so type 0 is asc,
    // and codes 0, 1 and 2 are character, hexadecimal and decimal.
    p->on_field_value();
    view.set_text(kIdSelComparedPosition, position);
    view.set_text(kIdSelComparedLength, length);
    view.select(kIdSelComparedType, {type});
    view.set_text(kIdSelValue, value);
    view.select(kIdSelCode, {code});
    p->on_edit_changed();
    p->on_apply();
  }
  std::vector<std::string> list() { return view.list_items(kIdSelList); }
  const Definition& d() const { return area->current; }
};

// Exactly the texts that apply_value() yields for positions 0, 1 and 2, so stored and typed lists
// can be compared with the same constants.
const char* const kA = "0.1asc.eq.'A'";
const char* const kB = "1.1asc.eq.'B'";
const char* const kC = "2.1asc.eq.'C'";

void store(GuiWorkArea& area, const std::vector<std::string>& items, const std::string& cond) {
  area.current.selection_text = SpecText{items, 0};
  // The block gets only a count and no entries. That is enough for tests that look at the texts
  // and at whether a block is there, but its actions cannot be read.
  area.current.selection_block = EngineBlock{static_cast<uint32_t>(items.size()), {}, {}};
  area.current.select_cond_text = cond;
}

TEST(SelectionDialog, OpensWithItsListsAndTheStoredSelection) {
  Dialog t;
  store(*t.area, {kA, kB, kC}, "(C1|C2)&C3");
  t.open();
  EXPECT_EQ(t.list(), (std::vector<std::string>{kA, kB, kC}));
  // The stored text is neither OR nor AND, so it is taken as an expression: Other is checked and
  // the text becomes the pending expression.
  EXPECT_TRUE(t.view.checked(kIdSelOther));
  EXPECT_FALSE(t.view.checked(kIdSelOr));
  EXPECT_TRUE(t.view.is_enabled(kIdSelSetUp));
  EXPECT_EQ(t.p->pending_expression(), "(C1|C2)&C3");
  EXPECT_EQ(t.view.list_items(kIdSelComparedType).size(), 10u);
  EXPECT_EQ(t.view.list_items(kIdSelCode).size(), 3u);
  EXPECT_EQ(t.view.list_items(kIdSelOperator)[1], "!= (ne)");
  EXPECT_FALSE(t.view.is_enabled(kIdSelViewCompared));
  EXPECT_FALSE(t.view.is_enabled(kIdSelViewComparing));
  EXPECT_FALSE(t.view.is_enabled(kIdSelApply));
  EXPECT_FALSE(t.view.is_enabled(kIdSelValue));

  // Text input: asc only, no decimal values.
  Dialog text;
  text.open(true);
  EXPECT_EQ(text.view.list_items(kIdSelComparedType), std::vector<std::string>{"ASCII(asc)"});
  EXPECT_EQ(text.view.list_items(kIdSelCode), (std::vector<std::string>{"Character-string", "Hexadecimal Number"}));
  EXPECT_FALSE(text.view.is_enabled(kIdSelOr));

  // A stored SelectCond that names no combination: 1057, selection dropped.
  Dialog bad;
  store(*bad.area, {kA, kB}, "XOR");
  bad.open();
  EXPECT_EQ(bad.messages.ids(), std::vector<int>{kMsgGuiLogicalError});
  EXPECT_EQ(bad.messages.last().severity, kSevFatal);
  EXPECT_TRUE(bad.list().empty());
  EXPECT_FALSE(bad.d().selection_text || bad.d().selection_block || bad.d().select_cond_text);
}

TEST(SelectionDialog, ApplyChecksInsertsAndFocuses) {
  Dialog t;
  t.open(false, 80);
  t.apply_value("007", "1", 0, "A", 0);
  EXPECT_EQ(t.list(), std::vector<std::string>{"7.1asc.eq.'A'"});
  EXPECT_EQ(t.view.text(kIdSelComparedPosition), "");
  EXPECT_FALSE(t.view.is_enabled(kIdSelApply));
  EXPECT_EQ(t.view.last_focus(), kIdSelComparedPosition);

  // With R = 80, position 80 gives 443 on the compared position.
  t.apply_value("80", "1", 0, "A", 0);
  EXPECT_EQ(t.messages.ids(), std::vector<int>{kMsgPositionError});
  EXPECT_EQ(t.view.last_focus(), kIdSelComparedPosition);
  EXPECT_EQ(t.view.select_all_calls.back(), kIdSelComparedPosition);
  // A decimal value with an asc field: 457, focus on the Code list.
  t.apply_value("1", "1", 0, "12", 2);
  EXPECT_EQ(t.messages.last().id, kMsgTypeValueCodeError);
  EXPECT_EQ(t.view.last_focus(), kIdSelCode);
  // Both refused conditions stayed out of the list, which still holds only the first one.
  EXPECT_EQ(t.list().size(), 1u);

  // With the second entry selected, the new condition becomes the new C2.
  t.apply_value("1", "1", 0, "B", 0);
  t.apply_value("2", "1", 0, "C", 0);
  t.view.select(kIdSelList, {1});
  t.apply_value("3", "1", 0, "D", 0);
  EXPECT_EQ(t.list(), (std::vector<std::string>{"7.1asc.eq.'A'", "3.1asc.eq.'D'", "1.1asc.eq.'B'",
                                                "2.1asc.eq.'C'"}));
  // The selection stays with its condition and not with its row: B was row 1, D took that row, and
  // B is now selected as row 2. Another Apply would thus insert in front of B again, after D.
  EXPECT_EQ(t.view.selected(kIdSelList), std::vector<int>{2});
  EXPECT_TRUE(t.view.is_enabled(kIdSelOther));
}

TEST(SelectionDialog, InsertAndDeleteRenumberTheExpression) {
  Dialog t;
  store(*t.area, {kA, kB, kC}, "(C1|C2)&C3");
  t.open();
  // A condition inserted before C2: C2 and C3 move up one.
  t.view.select(kIdSelList, {1});
  t.apply_value("5", "1", 0, "E", 0);
  // Only references at or behind the insertion point move: the new entry is C2, so the old C2 and
  // C3 become C3 and C4 while C1 stays.
  EXPECT_EQ(t.p->pending_expression(), "(C1|C3)&C4");
  // Deleting the new C2 (not referenced) moves them back.
  t.view.select(kIdSelList, {1});
  t.p->on_delete();
  EXPECT_EQ(t.p->pending_expression(), "(C1|C2)&C3");
  EXPECT_EQ(t.list(), (std::vector<std::string>{kA, kB, kC}));
  // Deleting a referenced condition drops the expression; OK asks for one.
  t.apply_value("6", "1", 0, "F", 0);
  t.view.select(kIdSelList, {0});
  t.p->on_delete();
  // Row 0 is C1, which the expression names. No renumbering can express its loss, so the whole
  // text is cleared and not just the one reference.
  EXPECT_EQ(t.p->pending_expression(), "");
  t.p->on_ok();
  EXPECT_EQ(t.messages.last().id, kMsgExpressionError);
  EXPECT_EQ(t.view.last_focus(), kIdSelSetUp);
  EXPECT_TRUE(t.view.close_calls.empty());

  // Delete with nothing selected.
  t.p->on_delete();
  EXPECT_EQ(t.messages.last().id, kMsgNotSelected);
}

TEST(SelectionDialog, OkStoresTheSelectionOfEachCombination) {
  struct Row {
    int radio;
    const char* expression;
    const char* cond;
    const char* actions;
  };
  // The last row shows that & binds tighter than |. In C1&C2|C3 a false C1 cannot be made good by
  // C2, so it jumps over it to C3, while a true C2 already settles the result. The combination is
  // stored as its word for OR and AND, and as the typed text for an expression.
  for (const Row& r : std::vector<Row>{{kIdSelOr, "", "OR", "E6E9 E6E9 E6E7"},
                                       {kIdSelAnd, "", "AND", "E9E7 E9E7 E6E7"},
                                       {kIdSelOther, "C1&C2|C3", "C1&C2|C3", "E9E8 E6E9 E6E7"}}) {
    SCOPED_TRACE(r.cond);
    Dialog t;
    t.open();
    t.apply_value("0", "1", 0, "A", 0);
    t.apply_value("1", "1", 0, "B", 0);
    t.apply_value("2", "1", 0, "C", 0);
    if (r.radio == kIdSelOr) t.p->on_or();
    if (r.radio == kIdSelAnd) t.p->on_and();
    if (r.radio == kIdSelOther) {
      t.p->on_other();
      t.typed_expression = r.expression;
      t.p->on_set_up();
      EXPECT_EQ(t.expression_opened, 1);
    }
    t.p->on_ok();
    // Closed exactly once, with result 1. Refused OKs in the other tests leave this list empty.
    EXPECT_EQ(t.view.close_calls, std::vector<int>{1});
    ASSERT_TRUE(t.d().selection_block && t.d().selection_text && t.d().select_cond_text);
    EXPECT_EQ(*t.d().select_cond_text, r.cond);
    EXPECT_EQ(t.d().selection_text->items, (std::vector<std::string>{kA, kB, kC}));
    std::string actions;
    for (const SelectionCondition& c : selection_conditions(*t.d().selection_block)) {
      char b[8];
      std::snprintf(b, sizeof b, "%s%02X%02X", actions.empty() ? "" : " ", c.action_true, c.action_false);
      actions += b;
    }
    EXPECT_EQ(actions, r.actions);
  }

  // One condition stores "OR"; an empty list clears the selection.
  Dialog one;
  one.open();
  one.apply_value("0", "1", 0, "A", 0);
  one.p->on_ok();
  // No combination was chosen here; a single condition is stored as OR by itself.
  EXPECT_EQ(*one.d().select_cond_text, "OR");
  Dialog empty;
  store(*empty.area, {kA}, "OR");
  empty.open();
  empty.view.select(kIdSelList, {0});
  empty.p->on_delete();
  empty.p->on_ok();
  EXPECT_FALSE(empty.d().selection_text || empty.d().selection_block || empty.d().select_cond_text);
}

TEST(SelectionDialog, OkWithUnappliedFieldsAndRefusedExpressions) {
  Dialog t;
  store(*t.area, {kA, kB, kC, "3.1asc.eq.'D'"}, "C1|C5");
  t.open();
  // Other with a reference outside C1..C4: 449, stored selection untouched.
  t.p->on_ok();
  // The full list holds one message, so opening accepted C1|C5 in silence and only OK checked the
  // reference against the four conditions.
  EXPECT_EQ(t.messages.ids(), std::vector<int>{kMsgExpressionError});
  EXPECT_TRUE(t.d().selection_block);
  EXPECT_TRUE(t.view.close_calls.empty());

  // Filled but unapplied fields: 535, No keeps the dialog open.
  t.p->on_or();
  t.p->on_field_value();
  t.view.set_text(kIdSelComparedPosition, "1");
  t.view.set_text(kIdSelComparedLength, "1");
  t.view.set_text(kIdSelValue, "x");
  // Answers are scripted, so each one has to be queued before the on_ok() that asks the question.
  t.messages.answers.push_back(MsgButton::kNo);
  t.p->on_ok();
  EXPECT_EQ(t.messages.last().id, kMsgUndefinedField);
  EXPECT_EQ(t.messages.last().severity, kSevYesNoDefaultNo);
  EXPECT_TRUE(t.view.close_calls.empty());
  t.messages.answers.push_back(MsgButton::kYes);
  t.p->on_ok();
  EXPECT_EQ(t.view.close_calls, std::vector<int>{1});
  // Yes closes the dialog and discards the unapplied condition: the four stored ones remain and no
  // fifth is added.
  EXPECT_EQ(t.d().selection_text->items.size(), 4u);
}

TEST(ExpressionDialog, ChecksAndStoresTheExpression) {
  FakeView view;
  ScriptedMessages messages;
  FakeHelp help;
  std::string pending = "C1";
  ExpressionPresenter p(view, messages, help, {kA, kB, kC, "3.1asc.eq.'D'"}, &pending);
  p.on_init();
  EXPECT_EQ(view.list_items(kIdSelList)[1], std::string("C2 ") + kB);
  EXPECT_EQ(view.text(kIdSelExpression), "C1");
  struct Row {
    const char* typed;
    int message;
  };
  // The parentheses of )C1( balance in number, so only their order is wrong, while ((C1) has two
  // opened and one closed. C01 is refused as out of range although 1 exists, so a leading zero is
  // not accepted. C5 is one past the four conditions given. The last three rows have sound
  // references but lack an operator or an operand.
  for (const Row& r : std::vector<Row>{{")C1(", kMsgParenOrder},
                                       {"((C1)", kMsgParenCount},
                                       {"C01", kMsgConditionRange},
                                       {"C5", kMsgConditionRange},
                                       {"C ", kMsgConditionNotNumeric},
                                       {"C1 C2", kMsgExpressionError},
                                       {"&C1", kMsgExpressionError},
                                       {"C1&", kMsgExpressionError}}) {
    SCOPED_TRACE(r.typed);
    view.set_text(kIdSelExpression, r.typed);
    p.on_ok();
    EXPECT_EQ(messages.last().id, r.message);
    EXPECT_EQ(view.last_focus(), kIdSelExpression);
    EXPECT_EQ(view.select_all_calls.back(), kIdSelExpression);
    // The caller's string is written only on success; a refused text leaves the earlier expression
    // in place.
    EXPECT_EQ(pending, "C1");
  }
  EXPECT_TRUE(view.close_calls.empty());
  view.set_text(kIdSelExpression, "c1&c2");
  p.on_ok();
  // Small letters are accepted, but the expression is stored in capitals.
  EXPECT_EQ(pending, "C1&C2");
  EXPECT_EQ(view.close_calls, std::vector<int>{1});
}

}  // namespace
}  // namespace test_select_dialog
