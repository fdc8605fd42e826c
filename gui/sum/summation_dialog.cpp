// The record summation dialog's presenter (summation_dialog.h): its texts,
// the type list (asc alone for Text input, else the four number types of
// the record operation type list), Apply through check_summation_entry,
// Delete, and OK building the work area's block.
#include "gui/sum/summation_dialog.h"

#include <algorithm>

#include "gui/sum/summation.h"
#include "gui/text/message_ids.h"

// Rows are found by control id, so their order is free, but an id without a row shows as an empty
// text.
const LabelEntry kSummationLabels[] = {
    {kIdSumCaption, "Record Summation Field", "レコード集計フィールド"},
    {kIdSumPosition, "&Position:", "位置(&P):"},
    {kIdSumLength, "&Length:", "長さ(&L):"},
    {kIdSumContents, "&Contents:", "内容(&C):"},
    {kIdSumTypeLabel, "&Type:", "タイプ(&T):"},
    {kIdSumApply, "Appl&y", "適用(&Y)"},
    {kIdSumList, "&Field List:", "フィールド一覧(&F):"},
    {kIdSumOk, "OK", "OK"},
    {kIdSumCancel, "Cancel", "キャンセル"},
    {kIdSumHelp, "&Help", "ヘルプ(&H)"},
    {kIdSumDelete, "&Delete", "削除(&D)"},
};
// The header declares the table without a size, so other files need this count to call label_text.
const size_t kSummationLabelCount = sizeof(kSummationLabels) / sizeof(kSummationLabels[0]);

std::vector<std::string> summation_type_texts(bool text_input) {
  if (text_input) return {record_op_type(0).display_name};
  std::vector<std::string> out;
  // Leaving out row 0 shifts the numbers: list row 0 is record operation type 1. type_row adds the
  // 1 back, so both must change together.
  for (size_t i = 1; i < kSummationTypeCount; ++i) out.push_back(record_op_type(i).display_name);
  return out;
}

SummationPresenter::SummationPresenter(View& view, GuiWorkArea& area, SummationServices services, bool text_input,
                                       uint64_t record_length)
    : view_(view), area_(area), services_(std::move(services)), text_input_(text_input),
      record_length_(record_length) {}

int SummationPresenter::type_row() {
  if (text_input_) return 0;
  std::vector<int> rows = view_.selected(kIdSumType);
  const int row = rows.empty() ? 0 : rows.front();
  // Without a selection the first number type is taken. With the five types the clamp keeps the
  // row in 0..3, so the result is 1..4 and never the text type.
  return 1 + std::clamp(row, 0, static_cast<int>(kSummationTypeCount) - 2);
}

void SummationPresenter::on_init() {
  view_.set_list(kIdSumType, summation_type_texts(text_input_));
  view_.select(kIdSumType, {0});
  const Definition& d = area_.current;
  std::vector<std::string> items;
  if (d.sum_text && d.sum_block) {
    // The smaller of the two counts keeps the copy inside the item vector even if the block counts
    // more fields than there are texts.
    const size_t n = std::min<size_t>(d.sum_text->items.size(), d.sum_block->count);
    items.assign(d.sum_text->items.begin(), d.sum_text->items.begin() + static_cast<long>(n));
  }
  view_.set_list(kIdSumList, items);
  view_.enable(kIdSumDelete, false);
  view_.enable(kIdSumApply, false);
  // The function is tested before the call because calling an empty std::function throws.
  view_.enable(kIdSumContents, services_.load_preview && services_.load_preview());
}

void SummationPresenter::on_edit_changed() {
  view_.enable(kIdSumApply, !view_.text(kIdSumPosition).empty() && !view_.text(kIdSumLength).empty());
}

void SummationPresenter::on_list_changed() { view_.enable(kIdSumDelete, !view_.selected(kIdSumList).empty()); }

void SummationPresenter::on_apply() {
  const SummationCheck check =
      check_summation_entry(view_.text(kIdSumPosition), view_.text(kIdSumLength), type_row(), record_length_);
  if (check.message != 0) {
    services_.messages.show(check.message, check.params, kSevWarning);
    view_.select_all(check.control);
    view_.focus(check.control);
    return;
  }
  // The list control is the only place the edited items live until OK; the presenter keeps no
  // copy, which is why Cancel has nothing to undo.
  std::vector<std::string> items = view_.list_items(kIdSumList);
  std::vector<int> selection = view_.selected(kIdSumList);
  size_t at = items.size();
  // The selection need not be sorted, so the topmost row is searched for. Without a selection the
  // item goes to the end.
  if (!selection.empty()) at = static_cast<size_t>(*std::min_element(selection.begin(), selection.end()));
  items.insert(items.begin() + static_cast<long>(at), check.text);
  view_.set_list(kIdSumList, items);
  // The insertion pushes the selected entries down by one, so their rows follow: with rows 2 and 4
  // selected the item lands at 2 and the selection becomes 3 and 5.
  for (int& row : selection) {
    if (static_cast<size_t>(row) >= at) ++row;
  }
  view_.select(kIdSumList, selection);
  view_.set_text(kIdSumPosition, "");
  view_.set_text(kIdSumLength, "");
  view_.enable(kIdSumApply, false);
  view_.focus(kIdSumPosition);
}

void SummationPresenter::on_delete() {
  std::vector<int> rows = view_.selected(kIdSumList);
  if (rows.empty()) {
    services_.messages.show(kMsgNotSelected, kSevWarning);
    return;
  }
  std::vector<std::string> items = view_.list_items(kIdSumList);
  std::vector<std::string> kept;
  for (size_t i = 0; i < items.size(); ++i) {
    // Rows are compared with the indexes of the unchanged list, so removing several entries cannot
    // shift the ones still to be removed.
    if (std::find(rows.begin(), rows.end(), static_cast<int>(i)) == rows.end()) kept.push_back(items[i]);
  }
  view_.set_list(kIdSumList, kept);
  view_.select(kIdSumList, {});
  view_.enable(kIdSumDelete, false);
  view_.focus(kIdSumPosition);
}

void SummationPresenter::on_ok() {
  // Asked before anything is stored: any answer but Yes leaves the dialog open with the typed
  // field and the definition as they were.
  if (!view_.text(kIdSumPosition).empty() && !view_.text(kIdSumLength).empty() &&
      services_.messages.show(kMsgUndefinedField, kSevYesNoDefaultNo) != MsgButton::kYes) {
    return;
  }
  Definition& d = area_.current;
  const std::vector<std::string> items = view_.list_items(kIdSumList);
  if (items.empty()) {
    d.sum_text.reset();
    d.sum_block.reset();
    view_.close(1);
    return;
  }
  // This limit is lower than the loader's 5461, so a stored summation of 5000 items opens in full
  // but is refused here until it is cut to 4096. It also means the builder below can fail only on
  // a malformed item.
  if (items.size() > kMostSummationFields) {
    services_.messages.show(kMsgMemoryNotAllocated, kSevWarning);
    return;
  }
  EngineBlock block;
  if (build_summation_block(items, &block) != 0) {
    // Every entry passed the field checks; one that does not read back
    // is not the list's.
    d.sum_text.reset();
    d.sum_block.reset();
    services_.messages.show(kMsgKeyNotAcquired, kSevWarning);
    return;
  }
  size_t size = 0;
  // Each item counts one extra character and the last one is taken off again: "10.4pdl" and
  // "20.8zdl" give 8 + 8 - 1 = 15. The early return for an empty list keeps the subtraction from
  // wrapping below zero.
  for (const std::string& item : items) size += item.size() + 1;
  d.sum_text = SpecText{items, size - 1};
  d.sum_block = std::move(block);
  view_.close(1);
}
