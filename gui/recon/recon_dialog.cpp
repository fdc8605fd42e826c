// The record reconstruction dialog's presenter (recon_dialog.h): its texts,
// the type and code lists (the type list is the record operation types of
// gui/workarea/name_tables.h, asc alone for Text input), Apply for a field
// and for a value through the checks of reconstruction.h, Delete, and OK
// building the work area's block with the storage loader's builder, so a
// stored and a dialog-built reconstruction run alike.
#include "gui/recon/recon_dialog.h"

#include <algorithm>

#include "gui/edits/value_codes.h"
#include "gui/recon/reconstruction.h"
#include "gui/text/message_ids.h"

// Turns the dialog's edits into entry texts, and those into the stored reconstruction. While the
// dialog runs, the view's list is the only place the entries live: insert() and on_delete() read
// it, rebuild it and write it back whole. Each Apply handler passes its edits to a check function,
// stops if accepted() reports a refusal, and otherwise hands the finished text to insert(). The
// work area's definition is read in on_init(), which must run first because it fills the lists,
// and is changed only from on_ok().
const LabelEntry kReconLabels[] = {
    {kIdReconCaption, "Record Reconstruction Field", "レコード再構成フィールド"},
    {kIdReconFieldGroup, "Input Field", "入力フィールド"},
    {kIdReconValueGroup, "Self-defined Value", "自己定義値"},
    {kIdReconPosition, "&Position:", "位置(&P):"},
    {kIdReconLength, "&Length:", "長さ(&L):"},
    {kIdReconApplyField, "Appl&y", "適用(&Y)"},
    {kIdReconContents, "&Contents:", "内容(&C):"},
    {kIdReconValue, "&Value:", "値(&V):"},
    {kIdReconType, "&Type:", "タイプ(&T):"},
    {kIdReconValueLength, "Len&gth:", "長さ(&G):"},
    {kIdReconApplyValue, "&Apply", "適用(&A)"},
    {kIdReconCode, "C&ode:", "コード(&O):"},
    {kIdReconList, "&Field List:", "フィールド一覧(&F):"},
    {kIdReconOk, "OK", "OK"},
    {kIdReconCancel, "Cancel", "キャンセル"},
    {kIdReconHelp, "&Help", "ヘルプ(&H)"},
    {kIdReconDelete, "&Delete", "削除(&D)"},
};
const size_t kReconLabelCount = sizeof(kReconLabels) / sizeof(kReconLabels[0]);

namespace {

int selected_row(View& v, int id, int rows) {
  std::vector<int> s = v.selected(id);
  // No selection counts as the first row, and other values are forced into the list: with 3 rows,
  // row 5 becomes 2. The result can therefore index a type or code directly, provided rows is at
  // least 1.
  return s.empty() ? 0 : std::clamp(s.front(), 0, rows - 1);
}

}  // namespace

std::vector<std::string> recon_type_texts(bool text_input) {
  std::vector<std::string> out;
  for (size_t i = 0; i < (text_input ? 1 : kReconTypeCount); ++i) out.push_back(record_op_type(i).display_name);
  return out;
}

ReconPresenter::ReconPresenter(View& view, GuiWorkArea& area, ReconServices services, bool text_input,
                               uint64_t record_length)
    : view_(view), area_(area), services_(std::move(services)), text_input_(text_input),
      record_length_(record_length) {}

void ReconPresenter::on_init() {
  view_.set_list(kIdReconType, recon_type_texts(text_input_));
  view_.set_list(kIdReconCode, value_code_texts(text_input_, gui_language()));
  // Filling a drop-down leaves it without a choice, so the first rows are selected only after both
  // lists are set.
  view_.select(kIdReconType, {0});
  view_.select(kIdReconCode, {0});
  const Definition& d = area_.current;
  std::vector<std::string> items;
  if (d.recon_text && d.recon_block) {
    // The smaller count wins, which keeps the iterator range inside the texts: five texts with a
    // block of three entries show the first three.
    const size_t n = std::min<size_t>(d.recon_text->items.size(), d.recon_block->count);
    items.assign(d.recon_text->items.begin(), d.recon_text->items.begin() + static_cast<long>(n));
  }
  view_.set_list(kIdReconList, items);
  view_.enable(kIdReconDelete, false);
  view_.enable(kIdReconApplyField, false);
  view_.enable(kIdReconApplyValue, false);
  // The function object is tested before it is called, since calling an empty std::function
  // throws.
  view_.enable(kIdReconContents, services_.load_preview && services_.load_preview());
}

void ReconPresenter::on_field_changed() {
  view_.enable(kIdReconApplyField, !view_.text(kIdReconPosition).empty() && !view_.text(kIdReconLength).empty());
}

void ReconPresenter::on_value_changed() {
  view_.enable(kIdReconApplyValue, !view_.text(kIdReconValue).empty() && !view_.text(kIdReconValueLength).empty());
}

void ReconPresenter::on_list_changed() { view_.enable(kIdReconDelete, !view_.selected(kIdReconList).empty()); }

bool ReconPresenter::accepted(int message, const MessageParams& params, int control) {
  // Message 0 means the check passed, so the caller goes on with the entry text.
  if (message == 0) return true;
  services_.messages.show(message, params, kSevWarning);
  // The two drop-downs have no text to mark for retyping, so they only receive the focus.
  if (control != kIdReconType && control != kIdReconCode) view_.select_all(control);
  view_.focus(control);
  return false;
}

void ReconPresenter::insert(const std::string& entry) {
  // Entries and selection are both read before set_list(), which discards the selection.
  std::vector<std::string> items = view_.list_items(kIdReconList);
  std::vector<int> selection = view_.selected(kIdReconList);
  size_t at = items.size();
  // The lowest selected row is the insertion point, whatever order the view reports the rows in.
  if (!selection.empty()) at = static_cast<size_t>(*std::min_element(selection.begin(), selection.end()));
  items.insert(items.begin() + static_cast<long>(at), entry);
  view_.set_list(kIdReconList, items);
  for (int& row : selection) {
    // Rows at or after the new entry move down by one, so the same entries stay selected. With B
    // selected in A, B, C, the new entry takes row 1 and the selection becomes row 2.
    if (static_cast<size_t>(row) >= at) ++row;
  }
  view_.select(kIdReconList, selection);
}

void ReconPresenter::on_apply_field() {
  const ReconCheck c = check_recon_field(view_.text(kIdReconPosition), view_.text(kIdReconLength), record_length_);
  // A refusal returns before the edits are emptied, so the user can correct what was typed.
  if (!accepted(c.message, c.params, c.control)) return;
  insert(c.text);
  view_.set_text(kIdReconPosition, "");
  view_.set_text(kIdReconLength, "");
  view_.enable(kIdReconApplyField, false);
  view_.focus(kIdReconPosition);
}

void ReconPresenter::on_apply_value() {
  // The row counts match the lists filled for the input kind: Text input has no decimal code and
  // only the first type.
  const int code = selected_row(view_, kIdReconCode, text_input_ ? 2 : 3);
  const int type = selected_row(view_, kIdReconType, text_input_ ? 1 : static_cast<int>(kReconTypeCount));
  const ReconCheck c =
      check_recon_value(view_.text(kIdReconValue), code, view_.text(kIdReconValueLength), type);
  if (!accepted(c.message, c.params, c.control)) return;
  insert(c.text);
  view_.set_text(kIdReconValue, "");
  view_.set_text(kIdReconValueLength, "");
  view_.enable(kIdReconApplyValue, false);
  view_.focus(kIdReconPosition);
}

void ReconPresenter::on_delete() {
  std::vector<int> rows = view_.selected(kIdReconList);
  if (rows.empty()) {
    services_.messages.show(kMsgNotSelected, kSevWarning);
    return;
  }
  std::vector<std::string> items = view_.list_items(kIdReconList);
  std::vector<std::string> kept;
  for (size_t i = 0; i < items.size(); ++i) {
    // Entries are matched by row and not by text, so deleting one of two equal entries keeps the
    // other.
    if (std::find(rows.begin(), rows.end(), static_cast<int>(i)) == rows.end()) kept.push_back(items[i]);
  }
  view_.set_list(kIdReconList, kept);
  view_.select(kIdReconList, {});
  // set_list() has already dropped the selection silently, so Delete is switched off here instead
  // of through a selection signal.
  view_.enable(kIdReconDelete, false);
  view_.focus(kIdReconPosition);
}

void ReconPresenter::release() {
  // Texts and block describe the same entries and are dropped together, so neither is left without
  // the other.
  area_.current.recon_text.reset();
  area_.current.recon_block.reset();
}

void ReconPresenter::on_ok() {
  const bool field_filled = !view_.text(kIdReconPosition).empty() && !view_.text(kIdReconLength).empty();
  const bool value_filled = !view_.text(kIdReconValue).empty() && !view_.text(kIdReconValueLength).empty();
  // Filled edits were never applied and would be lost. Any answer but Yes returns to the dialog
  // with nothing changed.
  if ((field_filled || value_filled) &&
      services_.messages.show(kMsgUndefinedField, kSevYesNoDefaultNo) != MsgButton::kYes) {
    return;
  }
  const std::vector<std::string> items = view_.list_items(kIdReconList);
  if (items.empty()) {
    release();
    view_.close(1);
    return;
  }
  // build_recon_block() has the same limit, but its failures close the dialog; testing here first
  // keeps it open so entries can be deleted.
  if (items.size() > kMostReconEntries) {
    release();
    services_.messages.show(kMsgMemoryNotAllocated, kSevWarning);
    return;
  }
  // The old reconstruction goes before the build, so a failed build cannot leave it in place.
  release();
  EngineBlock block;
  const int message = build_recon_block(items, &block);
  if (message != 0) {
    // Every entry passed Apply's checks; one the builder still refuses
    // leaves no reconstruction behind.
    services_.messages.show(message == kReconMalformed ? kMsgLogicalError : message, kSevWarning);
    view_.close(1);
    return;
  }
  size_t size = 0;
  // Counts one separator per entry, and the last one is taken off below. For "0.10" and "'A'.1asc"
  // this is 5 + 9 - 1 = 13. The list is not empty here, so the subtraction cannot wrap.
  for (const std::string& item : items) size += item.size() + 1;
  area_.current.recon_text = SpecText{items, size - 1};
  area_.current.recon_block = std::move(block);
  view_.close(1);
}
