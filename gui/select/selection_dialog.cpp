// The record selection dialog and its expression dialog (selection_dialog.h):
// the texts, the type lists (the field types of selection_names.h, asc
// alone for Text input), operator and code lists, Apply through the
// condition checks, the OR / AND / Other combination, renumbering the
// expression when conditions are deleted, and OK building the block with
// the storage loader's builder.
#include "gui/select/selection_dialog.h"

#include <algorithm>

#include "gui/edits/value_codes.h"
#include "gui/select/condition_entry.h"
#include "gui/select/select_ids.h"
#include "gui/select/selection_block.h"
#include "gui/select/selection_names.h"
#include "gui/select/selection_text.h"
#include "gui/text/message_ids.h"

// Each row holds a control id, the English text and the Japanese text. The Japanese texts carry
// the same access key as the English ones, mostly in brackets at the end, so a changed key has to
// be changed in both.
const LabelEntry kSelectionLabels[] = {
    {kIdSelCaption, "Record Selection Field", "レコード選択フィールド"},
    {kIdSelExpressionCaption, "Record Selection Field - Field Combination",
     "レコード選択フィールド - フィールドの組み合わせ"},
    {kIdSelFieldPair, "A pair of Compared Field and Comparing Field (&B)", "比較フィールドと被比較フィールドの組(&B)"},
    {kIdSelFieldValue, "A pair of Compared Field and &Self-defined Value", "比較フィールドと自己定義値の組(&S)"},
    {kIdSelComparedGroup, "Compared Field", "比較フィールド"},
    {kIdSelComparingGroup, "Comparing Field", "被比較フィールド"},
    {kIdSelValueGroup, "Self-defined Value", "自己定義値"},
    {kIdSelCombineGroup, "Combination", "組み合わせ"},
    {kIdSelComparedPosition, "&Position:", "位置(&P):"},
    {kIdSelComparedLength, "&Length:", "長さ(&L):"},
    {kIdSelComparedType, "&Type:", "タイプ(&T):"},
    {kIdSelViewCompared, "V&iew...", "表示(&I)..."},
    {kIdSelExpand, "E&xpand...", "拡張(&X)..."},
    {kIdSelOperator, "Co&mparison Operator:", "比較演算子(&M):"},
    {kIdSelComparingPosition, "Positio&n:", "位置(&N):"},
    {kIdSelComparingLength, "Len&gth:", "長さ(&G):"},
    {kIdSelComparingType, "Typ&e:", "タイプ(&E):"},
    {kIdSelViewComparing, "Vie&w...", "表示(&W)..."},
    {kIdSelValue, "&Value:", "値(&V):"},
    {kIdSelCode, "&Code:", "コード(&C):"},
    {kIdSelApply, "Appl&y", "適用(&Y)"},
    {kIdSelOr, "O&R for All", "すべてOR(&R)"},
    {kIdSelAnd, "&AND for All", "すべてAND(&A)"},
    {kIdSelOther, "&Other", "その他(&O)"},
    {kIdSelSetUp, "Set &Up...", "設定(&U)..."},
    {kIdSelList, "&Field List:", "フィールド一覧(&F):"},
    {kIdSelOk, "OK", "OK"},
    {kIdSelCancel, "Cancel", "キャンセル"},
    {kIdSelHelp, "&Help", "ヘルプ(&H)"},
    {kIdSelDelete, "&Delete", "削除(&D)"},
    {kIdSelExpression, "&Logical Expression:", "論理式(&L):"},
    {kIdSelExampleGroup, "Example", "例"},
    {kIdSelExampleText, "   (C1 && C2) | (C3 && C4)", "   (C1 && C2) | (C3 && C4)"},
    {kIdSelExampleNotes, "Notes:  && : AND,  | : OR", "注:  && : AND,  | : OR"},
};
const size_t kSelectionLabelCount = sizeof(kSelectionLabels) / sizeof(kSelectionLabels[0]);

namespace {

// Each "C" and its digits in an expression, renumbered by `map` (0: the
// reference names a deleted condition). false when one does.
bool renumber(std::string* expression, const std::function<size_t(size_t)>& map) {
  std::string out;
  const std::string& e = *expression;
  for (size_t i = 0; i < e.size();) {
    if (e[i] != 'C' && e[i] != 'c') {
      out += e[i++];
      continue;
    }
    size_t end = i + 1;
    while (end < e.size() && e[end] >= '0' && e[end] <= '9') ++end;
    // A C without digits, or with more than nine, is copied unchanged. The limit also keeps
    // std::stoul within range, where a longer number could make it throw.
    if (end == i + 1 || end - i > 10) {
      out += e.substr(i, end - i);
    } else {
      const size_t to = map(std::stoul(e.substr(i + 1, end - i - 1)));
      if (to == 0) return false;
      out += e[i] + std::to_string(to);
    }
    i = end;
  }
  *expression = out;
  return true;
}

// No selection reads as row 0, the first entry of the list.
int selected_row(View& v, int id) {
  std::vector<int> rows = v.selected(id);
  return rows.empty() ? 0 : rows.front();
}

}  // namespace

// The list rows are the rows of the type table, and on_apply passes the selected row on as the
// type, so the order here must stay that of the table.
std::vector<std::string> selection_type_texts(bool text_input) {
  std::vector<std::string> texts;
  for (size_t row = 0; row < (text_input ? 1 : kSelectionTypeCount); ++row) {
    texts.push_back(selection_type(row).display_name);
  }
  return texts;
}

// The position in this list goes out as operator_row, a row of kSelectionOperators, so both must
// keep the same order.
std::vector<std::string> selection_operator_texts() {
  return {"=  (eq)", "!= (ne)", ">  (gt)", ">= (ge)", "<  (lt)", "<= (le)"};
}

SelectionPresenter::SelectionPresenter(View& view, GuiWorkArea& area, SelectionServices services, bool text_input,
                                       uint64_t record_length)
    : view_(view), area_(area), services_(std::move(services)), text_input_(text_input),
      record_length_(record_length) {}

// Sets the defaults for an empty dialog first, then lays the stored selection of the current
// definition over them. Later steps override earlier ones, so their order matters.
void SelectionPresenter::on_init() {
  view_.set_checked(kIdSelFieldPair, true);
  view_.set_checked(kIdSelFieldValue, false);
  view_.set_checked(kIdSelOr, true);
  view_.set_checked(kIdSelAnd, false);
  view_.set_checked(kIdSelOther, false);
  view_.set_list(kIdSelComparedType, selection_type_texts(text_input_));
  view_.set_list(kIdSelComparingType, selection_type_texts(text_input_));
  view_.set_list(kIdSelOperator, selection_operator_texts());
  view_.set_list(kIdSelCode, value_code_texts(text_input_, gui_language()));
  for (int id : {kIdSelComparedType, kIdSelComparingType, kIdSelOperator, kIdSelCode}) view_.select(id, {0});
  set_pair(true);
  view_.enable(kIdSelSetUp, false);
  view_.enable(kIdSelViewCompared, static_cast<bool>(services_.open_field_view));
  // The option bits start cleared at each opening and are not taken from the stored conditions.
  option_bits_ = wide_bits_ = 0;
  pending_.clear();

  Definition& d = area_.current;
  std::vector<std::string> items;
  SelectionJoinMode mode = kJoinOr;
  // The stored selection counts only when text and block are both there, and the shorter of the
  // two sets how many conditions are listed. Without a combination text the mode stays OR.
  if (d.selection_text && d.selection_block) {
    const size_t n = std::min<size_t>(d.selection_text->items.size(), d.selection_block->count);
    items.assign(d.selection_text->items.begin(), d.selection_text->items.begin() + static_cast<long>(n));
    if (d.select_cond_text) {
      mode = select_cond_mode(*d.select_cond_text);
      if (mode == kJoinExpression) pending_ = *d.select_cond_text;
      // The stored combination cannot be read, so the whole selection is released from the
      // definition right here, before any OK, and the dialog starts with an empty list.
      if (mode == kJoinNone) {
        services_.messages.show(kMsgGuiLogicalError, kSevFatal);
        release_selection(true);
        items.clear();
        mode = kJoinOr;
      }
    }
  }
  view_.set_list(kIdSelList, items);
  view_.enable(kIdSelDelete, false);
  view_.enable(kIdSelApply, false);
  const size_t n = items.size();
  // Fewer than two conditions: OR; two: OR or AND (an expression leaves
  // OR checked); more: the stored combination.
  const bool and_checked = n >= 2 && mode == kJoinAnd;
  const bool other_checked = n > 2 && mode == kJoinExpression;
  view_.set_checked(kIdSelOr, !and_checked && !other_checked);
  view_.set_checked(kIdSelAnd, and_checked);
  view_.set_checked(kIdSelOther, other_checked);
  enable_combination();
  // Has to follow enable_combination, which turns Set Up off below three conditions but does not
  // turn it on.
  view_.enable(kIdSelSetUp, n > 2 && mode == kJoinExpression);
  // Row 0 of the type list was selected above, so the type test of on_type_changed is not needed
  // here.
  view_.enable(kIdSelExpand, static_cast<bool>(services_.open_key_options));
}

// Switches between comparing field and own value by enabling one set of controls and disabling the
// other. Texts in the disabled set are kept, so switching back finds them again.
void SelectionPresenter::set_pair(bool pair) {
  view_.set_checked(kIdSelFieldPair, pair);
  view_.set_checked(kIdSelFieldValue, !pair);
  view_.enable(kIdSelValue, !pair);
  view_.enable(kIdSelCode, !pair);
  view_.enable(kIdSelComparingPosition, pair);
  view_.enable(kIdSelComparingLength, pair);
  view_.enable(kIdSelComparingType, pair);
  view_.enable(kIdSelViewComparing, pair && services_.open_field_view);
  // Comes after the radio buttons are set, because apply_ready reads them to decide which fields
  // must be filled.
  view_.enable(kIdSelApply, apply_ready());
}

// Tests only that the needed fields are not empty; whether they hold good values is decided in
// on_apply. on_ok uses the same test to notice a condition typed in but not applied.
bool SelectionPresenter::apply_ready() {
  if (view_.text(kIdSelComparedPosition).empty() || view_.text(kIdSelComparedLength).empty()) return false;
  if (view_.checked(kIdSelFieldPair)) {
    return !view_.text(kIdSelComparingPosition).empty() && !view_.text(kIdSelComparingLength).empty();
  }
  return !view_.text(kIdSelValue).empty();
}

void SelectionPresenter::on_edit_changed() { view_.enable(kIdSelApply, apply_ready()); }

void SelectionPresenter::on_type_changed() {
  // Expand is offered for row 0 of the type list only, the asc row whose conditions take option
  // letters.
  view_.enable(kIdSelExpand, services_.open_key_options && selected_row(view_, kIdSelComparedType) == 0);
}

// To be called after each change of the list: OR and AND need two conditions, Other needs three.
// When the list shrinks below three, a checked Other falls back to OR, while pending_ is left
// alone.
void SelectionPresenter::enable_combination() {
  const size_t n = view_.list_items(kIdSelList).size();
  view_.enable(kIdSelOr, n >= 2);
  view_.enable(kIdSelAnd, n >= 2);
  view_.enable(kIdSelOther, n > 2);
  if (n < 3 && view_.checked(kIdSelOther)) {
    view_.set_checked(kIdSelOther, false);
    view_.set_checked(kIdSelOr, true);
  }
  if (n < 3) view_.enable(kIdSelSetUp, false);
}

// pending_ is kept, so going back to Other finds the expression again; it is cleared when on_ok
// succeeds in OR or AND mode.
void SelectionPresenter::on_or() {
  view_.set_checked(kIdSelOr, true);
  view_.set_checked(kIdSelAnd, false);
  view_.set_checked(kIdSelOther, false);
  view_.enable(kIdSelSetUp, false);
  view_.enable(kIdSelDelete, !view_.selected(kIdSelList).empty());
}

void SelectionPresenter::on_and() {
  view_.set_checked(kIdSelOr, false);
  view_.set_checked(kIdSelAnd, true);
  view_.set_checked(kIdSelOther, false);
  view_.enable(kIdSelSetUp, false);
  view_.enable(kIdSelDelete, !view_.selected(kIdSelList).empty());
}

void SelectionPresenter::on_other() {
  view_.set_checked(kIdSelOr, false);
  view_.set_checked(kIdSelAnd, false);
  view_.set_checked(kIdSelOther, true);
  // While an expression is in force conditions cannot be deleted. The user has to change to OR or
  // AND first, and on_list_changed keeps Delete off for the same reason.
  view_.enable(kIdSelDelete, false);
  view_.enable(kIdSelSetUp, true);
}

void SelectionPresenter::on_list_changed() {
  if (view_.checked(kIdSelOther)) return;
  view_.enable(kIdSelDelete, !view_.selected(kIdSelList).empty());
}

// Collects the fields into a ConditionEntry and has it checked. A failed check changes neither the
// list nor the fields; a good one inserts the text, renumbers the expression and clears the edits
// for the next condition.
void SelectionPresenter::on_apply() {
  ConditionEntry e;
  e.compared_position = view_.text(kIdSelComparedPosition);
  e.compared_length = view_.text(kIdSelComparedLength);
  e.compared_type = selected_row(view_, kIdSelComparedType);
  // The option bits are not reset after a successful Apply, so what was set through Expand also
  // goes into the following conditions until it is changed.
  e.option_bits = option_bits_;
  e.wide_bits = wide_bits_;
  e.operator_row = selected_row(view_, kIdSelOperator);
  e.field_pair = view_.checked(kIdSelFieldPair);
  e.comparing_position = view_.text(kIdSelComparingPosition);
  e.comparing_length = view_.text(kIdSelComparingLength);
  e.comparing_type = selected_row(view_, kIdSelComparingType);
  e.value = view_.text(kIdSelValue);
  e.value_code = selected_row(view_, kIdSelCode);
  e.record_length = record_length_;
  const ConditionCheck check = check_condition_entry(e);
  if (check.message != 0) {
    services_.messages.show(check.message, check.params, kSevWarning);
    // The drop-down lists have no typed text to select, so they get the focus alone.
    const bool combo = check.control == kIdSelComparingType || check.control == kIdSelCode;
    if (!combo) view_.select_all(check.control);
    view_.focus(check.control);
    return;
  }

  std::vector<std::string> items = view_.list_items(kIdSelList);
  std::vector<int> selection = view_.selected(kIdSelList);
  // The new condition goes in front of the topmost selected row, or to the end when nothing is
  // selected.
  size_t at = items.size();
  if (!selection.empty()) at = static_cast<size_t>(*std::min_element(selection.begin(), selection.end()));
  items.insert(items.begin() + static_cast<long>(at), check.text);
  view_.set_list(kIdSelList, items);
  // Keeps the same conditions selected: with rows 2 and 4 selected the new text becomes row 2, and
  // the selection moves to rows 3 and 5.
  for (int& row : selection) {
    if (static_cast<size_t>(row) >= at) ++row;
  }
  view_.select(kIdSelList, selection);
  renumber_after_insert(at);

  for (int id : {kIdSelComparedPosition, kIdSelComparedLength, kIdSelComparingPosition, kIdSelComparingLength,
                 kIdSelValue}) {
    view_.set_text(id, "");
  }
  enable_combination();
  // Needed because enable_combination does not switch Set Up on.
  if (view_.checked(kIdSelOther)) view_.enable(kIdSelSetUp, true);
  view_.enable(kIdSelApply, false);
  view_.focus(kIdSelComparedPosition);
}

void SelectionPresenter::renumber_after_insert(size_t at) {
  if (pending_.empty()) return;
  // at counts from 0 while the C numbers count from 1, so the condition formerly at row at is C(at
  // + 1) and moves up with those behind it. With at = 1, C1 stays and C2 becomes C3; the new C2 is
  // not yet in the expression.
  renumber(&pending_, [at](size_t n) { return n > at ? n + 1 : n; });
}

void SelectionPresenter::renumber_after_delete(const std::vector<int>& rows) {
  if (pending_.empty()) return;
  // Each number drops by the count of deleted rows below it: with rows 0 and 2 deleted, C4 becomes
  // C2. A reference to a deleted condition, here C1 or C3, returns 0 and the whole expression is
  // discarded, as no part of it could be kept with its meaning intact.
  const bool kept = renumber(&pending_, [&rows](size_t n) -> size_t {
    size_t below = 0;
    for (int r : rows) {
      if (static_cast<size_t>(r) + 1 == n) return 0;
      if (static_cast<size_t>(r) + 1 < n) ++below;
    }
    return n - below;
  });
  if (!kept) pending_.clear();
}

void SelectionPresenter::on_delete() {
  std::vector<int> rows = view_.selected(kIdSelList);
  if (rows.empty()) {
    services_.messages.show(kMsgNotSelected, kSevWarning);
    return;
  }
  std::vector<std::string> items = view_.list_items(kIdSelList);
  std::vector<std::string> kept;
  // Compares row numbers and not texts, so of two equal conditions only the selected one goes.
  for (size_t i = 0; i < items.size(); ++i) {
    if (std::find(rows.begin(), rows.end(), static_cast<int>(i)) == rows.end()) kept.push_back(items[i]);
  }
  view_.set_list(kIdSelList, kept);
  view_.select(kIdSelList, {});
  // rows still holds the numbers from before the deletion, which is what the renumbering needs.
  renumber_after_delete(rows);
  view_.enable(kIdSelDelete, false);
  enable_combination();
  if (kept.size() == 2) view_.enable(kIdSelSetUp, false);
  view_.focus(kIdSelComparedPosition);
}

void SelectionPresenter::on_set_up() {
  if (!view_.checked(kIdSelOther)) return;
  // The expression dialog edits pending_ through the pointer. A missing service and one that
  // returns false give the same message.
  if (!services_.open_expression || !services_.open_expression(view_.list_items(kIdSelList), &pending_)) {
    services_.messages.show(kMsgNotCalled, {MessageParam::str(kStrLogicalExpression)}, kSevWarning);
  }
}

void SelectionPresenter::open_field_view(uint32_t target) {
  // Set before the view opens, because the record preview inside it chooses its picking fields by
  // this value.
  area_.pick_target = target;
  if (!services_.open_field_view || !services_.open_field_view(target)) {
    services_.messages.show(kMsgNotCalled, {MessageParam::str(kStrFieldView)}, kSevWarning);
  }
}

// The work area's two option bytes carry the settings both ways: loaded before the key option
// dialog opens, read back after it, then zeroed so that no selection option stays behind in the
// shared area.
void SelectionPresenter::on_expand() {
  if (!services_.open_key_options) return;
  area_.field_option_bits = option_bits_;
  area_.field_wide_bits = wide_bits_;
  services_.open_key_options();
  view_.focus(kIdSelExpand);
  option_bits_ = area_.field_option_bits;
  wide_bits_ = area_.field_wide_bits;
  area_.field_option_bits = 0;
  area_.field_wide_bits = 0;
}

// Text and block go together, since on_init needs both. The combination text is kept when
// with_cond is false.
void SelectionPresenter::release_selection(bool with_cond) {
  Definition& d = area_.current;
  d.selection_text.reset();
  d.selection_block.reset();
  if (with_cond) d.select_cond_text.reset();
}

// Works in stages: unapplied fields, empty list, combination, join, build. The new selection is
// stored after all of them pass; several of the failures also release the old one, and each
// failure leaves the dialog open.
void SelectionPresenter::on_ok() {
  // The question comes up only when a complete but unapplied condition stands in the fields; any
  // answer but Yes returns to the dialog.
  if (apply_ready() &&
      services_.messages.show(kMsgUndefinedField, kSevYesNoDefaultNo) != MsgButton::kYes) {
    return;
  }
  const std::vector<std::string> items = view_.list_items(kIdSelList);
  // An empty list is a valid result meaning no selection, so it closes with 1 like a normal OK.
  if (items.empty()) {
    release_selection(true);
    view_.close(1);
    return;
  }
  SelectionJoinMode mode = kJoinOr;
  if (view_.checked(kIdSelOther)) {
    mode = kJoinExpression;
    if (pending_.empty()) {
      services_.messages.show(kMsgExpressionError, kSevWarning);
      release_selection(true);
      view_.focus(kIdSelSetUp);
      return;
    }
    // Checked on a copy, because check_expression takes the text by pointer and pending_ is to
    // stay as it is. The list may have changed since the expression was set up, so it is checked
    // again against the current count.
    std::string checked = pending_;
    if (check_expression(&checked, items.size()) != 0) {
      services_.messages.show(kMsgExpressionError, kSevWarning);
      return;
    }
  } else if (view_.checked(kIdSelAnd)) {
    mode = kJoinAnd;
  }

  Definition& d = area_.current;
  const SelectionJoin join = join_selection(items, mode, pending_);
  if (join.message != 0) {
    release_selection(false);
    services_.messages.show(join.message == kSelectionMalformed ? kMsgGuiLogicalError : join.message,
                            join.message == kSelectionMalformed ? kSevFatal : kSevWarning);
    return;
  }
  EngineBlock block;
  const int message = build_selection_block(join.text, mode, &block);
  if (message != 0) {
    release_selection(true);
    // kSelectionMalformed has no message of its own and is shown as the logical error. The
    // severity is chosen from the shown number, because the parser can also return the logical
    // error itself, for an unknown comparing type.
    const int shown = message == kSelectionMalformed ? kMsgGuiLogicalError : message;
    services_.messages.show(shown, shown == kMsgGuiLogicalError ? kSevFatal : kSevWarning);
    return;
  }
  // Counts one separator between items and none after the last: lengths 3 and 2 give 4 + 3 - 1 =
  // 6.
  size_t size = 0;
  for (const std::string& item : items) size += item.size() + 1;
  d.selection_text = SpecText{items, size ? size - 1 : 0};
  d.selection_block = std::move(block);
  // on_init reads this text back to restore the combination. It is stored before pending_ is
  // cleared below, as expression mode takes its text from there.
  d.select_cond_text = mode == kJoinExpression ? pending_ : mode == kJoinAnd ? "AND" : "OR";
  if (mode != kJoinExpression) pending_.clear();
  view_.close(1);
}

void ExpressionPresenter::on_init() {
  std::vector<std::string> lines;
  // The C number is added for display and counts from 1, matching the references in the
  // expression; conditions_ itself stays without it.
  for (size_t k = 0; k < conditions_.size(); ++k) lines.push_back("C" + std::to_string(k + 1) + " " + conditions_[k]);
  view_.set_list(kIdSelList, lines);
  if (!pending_->empty()) view_.set_text(kIdSelExpression, *pending_);
}

// Checks a local copy of the text and writes *pending_ only once it passes, so a rejected
// expression leaves the caller's previous one in place.
void ExpressionPresenter::on_ok() {
  std::string text = view_.text(kIdSelExpression);
  const int message = check_expression(&text, conditions_.size());
  if (message != 0) {
    messages_.show(message, kSevWarning);
    view_.select_all(kIdSelExpression);
    view_.focus(kIdSelExpression);
    return;
  }
  *pending_ = text;
  view_.close(1);
}
