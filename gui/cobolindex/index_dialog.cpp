// The COBOL index dialog and its Move dialog (index_dialog.h): the rules of
// every button, the list's selection and OK's hand-over to the work area.
#include "gui/cobolindex/index_dialog.h"

#include <algorithm>

#include "gui/cobolindex/index_keys.h"
#include "gui/text/message_ids.h"

// Runs two modal dialogs through the View interface: one edits the keys of an indexed output, the
// other asks for a row number. The list control is the sole store of the sub keys while the dialog
// is open. Add, Update, Delete and Move read its items into a vector, change that copy and write
// the whole list back with an adjusted selection. The work area is read once at start and written
// in OK after every key has passed its check, so a refused key or Cancel leaves the old index as
// it was.
const LabelEntry kIndexDialogLabels[] = {
    {kIdIndexCaption, "Index", "インデックス"},
    {kIdIndexConditions, "Conditions", "条件"},
    {kIdIndexCompress, "&Index Compress", "インデックス圧縮(&I)"},
    {kIdRecordCompress, "&Record Compress", "レコード圧縮(&R)"},
    {kIdMainKeyLabel, "&Main key Info:  [D](Position,Length[/Pos,Len]...)",
     "主キー情報(&M):  [D](位置,長さ[/位置,長さ]...)"},
    {kIdSubKeyListLabel, "Sub key Info &Field List:", "副キー情報フィールド一覧(&F):"},
    {kIdSubKeyLabel, "Su&b key Info:  [D](Position,Length[/Pos,Len]...)",
     "副キー情報(&B):  [D](位置,長さ[/位置,長さ]...)"},
    {kIdSubKeyAdd, "&Add", "追加(&A)"},
    {kIdSubKeyUpdate, "&Update", "更新(&U)"},
    {kIdSubKeyDelete, "&Delete", "削除(&D)"},
    {kIdSubKeyMove, "Mo&ve", "移動(&V)"},
    {kIdIndexOk, "OK", "OK"},
    {kIdIndexCancel, "Cancel", "キャンセル"},
    {kIdIndexHelp, "&Help", "ヘルプ(&H)"},
};
// Counted here because the header declares the array without a bound, where sizeof cannot work.
const size_t kIndexDialogLabelCount = sizeof kIndexDialogLabels / sizeof kIndexDialogLabels[0];

const LabelEntry kMoveDialogLabels[] = {
    {kIdMoveCaption, "Move", "移動"},
    {kIdMoveLabel, "Move to:", "移動先:"},
    {kIdMoveOk, "OK", "OK"},
    {kIdMoveCancel, "Cancel", "キャンセル"},
};
const size_t kMoveDialogLabelCount = sizeof kMoveDialogLabels / sizeof kMoveDialogLabels[0];

namespace {

// One to four decimal digits.
bool numeric_place(const std::string& text, int* value) {
  // Four digits keep v at 9999 or less, so the sum below cannot overflow. Signs and blanks are
  // refused; "007" gives 7.
  if (text.empty() || text.size() > 4) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

}  // namespace

// ---- DMICMOVE ----

void MovePresenter::on_init() { view_.set_text(kIdMoveTarget, std::to_string(current_)); }

void MovePresenter::on_ok() {
  int place = 0;
  // Places count from 0: with 5 sub keys, 4 is accepted and 5 refused.
  if (!numeric_place(view_.text(kIdMoveTarget), &place) || place >= count_) {
    messages_.show(kMsgSpecError, {MessageParam::str(kStrPosition)}, kSevWarning);
    view_.select_all(kIdMoveTarget);
    view_.focus(kIdMoveTarget);
    return;
  }
  target_ = place;
  view_.close(1);
}

// ---- DMIDXCOB ----

void IndexDialogPresenter::on_init() {
  view_.set_checked(kIdIndexCompress, true);
  view_.set_checked(kIdRecordCompress, true);
  view_.enable(kIdSubKeyMove, false);
  view_.enable(kIdSubKeyDelete, false);
  view_.enable(kIdSubKeyUpdate, false);
  // Both parts are required. build_index_from_storage leaves the texts but no block when it
  // refuses a key, and such an index is not shown here.
  const Definition& d = area_.current;
  if (d.index_block && d.index_text && !d.index_text->items.empty()) {
    const std::vector<std::string>& texts = d.index_text->items;
    view_.set_text(kIdMainKey, texts[0]);
    // texts[0] is the main key, so list row i holds texts[i + 1]; on_ok rebuilds the same order.
    view_.set_list(kIdSubKeyList, std::vector<std::string>(texts.begin() + 1, texts.end()));
    view_.set_checked(kIdIndexCompress, (d.index_compress_flags & kIndexCompressKeys) != 0);
    view_.set_checked(kIdRecordCompress, (d.index_compress_flags & kIndexCompressRecords) != 0);
  }
}

void IndexDialogPresenter::on_selection() {
  const std::vector<int> selection = view_.selected(kIdSubKeyList);
  if (selection.empty()) {
    view_.enable(kIdSubKeyMove, false);
    view_.enable(kIdSubKeyDelete, false);
    view_.enable(kIdSubKeyUpdate, false);
    return;
  }
  const size_t count = view_.list_items(kIdSubKeyList).size();
  // Together these mean one row selected in a list of at least two; a lone item has nowhere to go.
  view_.enable(kIdSubKeyMove, selection.size() < count && selection.size() == 1);
  view_.enable(kIdSubKeyDelete, true);
  view_.enable(kIdSubKeyUpdate, selection.size() == 1);
  view_.set_text(kIdSubKey, view_.text(kIdSubKeyList));
}

// A text of blanks alone gives 0 pairs and is refused like a negative error code; "D(0,4/10,2)"
// gives 2 and passes.
bool IndexDialogPresenter::key_accepted(const std::string& text) {
  const int pairs = check_index_key_text(text);
  if (pairs >= 1) return true;
  show_key_check_error(messages_, pairs, KeyCheckPlace::kDialog);
  return false;
}

// The rows in selection count in the new items, so callers adjust them before the call.
void IndexDialogPresenter::set_items(const std::vector<std::string>& items, const std::vector<int>& selection) {
  view_.set_list(kIdSubKeyList, items);
  view_.select(kIdSubKeyList, selection);
}

void IndexDialogPresenter::on_add() {
  std::vector<std::string> items = view_.list_items(kIdSubKeyList);
  std::vector<int> selection = view_.selected(kIdSubKeyList);
  // Sorted so that front() is the topmost selected row, which decides the place of insertion.
  std::sort(selection.begin(), selection.end());
  if (items.size() >= static_cast<size_t>(kIndexMaxSubKeys)) {
    messages_.show(kMsgSubKeyLimit, {MessageParam::of(std::to_string(kIndexMaxSubKeys))}, kSevWarning);
    if (!selection.empty()) view_.select(kIdSubKeyList, selection);
    view_.focus(kIdSubKeyList);
    return;
  }
  const std::string text = view_.text(kIdSubKey);
  // An empty edit is ignored without a message, whereas blanks alone go on to the check and are
  // refused there.
  if (text.empty()) return;
  if (!key_accepted(text)) {
    view_.select_all(kIdSubKey);
    view_.focus(kIdSubKey);
    return;
  }
  // Before the first selected item, or at the end; the selected items stay
  // selected where they moved to.
  const size_t at = selection.empty() ? items.size() : static_cast<size_t>(selection.front());
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), strip_leading_blanks(text));
  // With rows 1 and 3 selected, the new key takes row 1 and the selection becomes 2 and 4.
  for (int& row : selection) {
    if (static_cast<size_t>(row) >= at) ++row;
  }
  set_items(items, selection);
  if (selection.empty()) {
    view_.enable(kIdSubKeyDelete, false);
    view_.set_text(kIdSubKey, "");
  } else {
    view_.enable(kIdSubKeyDelete, true);
    // The list now holds the new key and the selected one at least, so no count check is needed.
    view_.enable(kIdSubKeyMove, selection.size() == 1);
  }
}

void IndexDialogPresenter::on_update() {
  const std::vector<int> selection = view_.selected(kIdSubKeyList);
  const std::string text = view_.text(kIdSubKey);
  if (selection.size() != 1 || text.empty()) return;
  if (!key_accepted(text)) {
    view_.select_all(kIdSubKey);
    view_.focus(kIdSubKey);
    return;
  }
  std::vector<std::string> items = view_.list_items(kIdSubKeyList);
  const size_t row = static_cast<size_t>(selection.front());
  // A negative row turns into a huge size_t and is caught here too.
  if (row >= items.size()) return;
  items[row] = strip_leading_blanks(text);
  set_items(items, selection);
}

void IndexDialogPresenter::on_delete() {
  std::vector<std::string> items = view_.list_items(kIdSubKeyList);
  std::vector<int> selection = view_.selected(kIdSubKeyList);
  // From the bottom up, so every row still names its item.
  std::sort(selection.rbegin(), selection.rend());
  for (int row : selection) {
    // A bad row ends the loop, but items already erased stay erased, since the list is still
    // written back below.
    if (row < 0 || static_cast<size_t>(row) >= items.size()) {
      messages_.show(kMsgCannotDeleteField, kSevWarning);
      break;
    }
    items.erase(items.begin() + row);
  }
  set_items(items, {});
  view_.set_text(kIdSubKey, "");
  view_.enable(kIdSubKeyMove, false);
  view_.enable(kIdSubKeyDelete, false);
  view_.enable(kIdSubKeyUpdate, false);
  view_.focus(kIdSubKeyList);
}

void IndexDialogPresenter::on_move() {
  const std::vector<int> selection = view_.selected(kIdSubKeyList);
  std::vector<std::string> items = view_.list_items(kIdSubKeyList);
  if (selection.size() != 1 || static_cast<size_t>(selection.front()) >= items.size()) {
    messages_.show(kMsgCannotMoveField, kSevWarning);
    return;
  }
  const int from = selection.front();
  int to = from;
  if (!mover_.run(from, static_cast<int>(items.size()), &to)) return;
  if (to < 0 || static_cast<size_t>(to) >= items.size()) {
    messages_.show(kMsgCannotMoveField, kSevWarning);
    return;
  }
  const std::string item = items[static_cast<size_t>(from)];
  items.erase(items.begin() + from);
  // The place counts in the finished list: moving A of A B C D to 2 leaves B C D, then gives B C A
  // D. The last place becomes end() after the erase, which insert accepts.
  items.insert(items.begin() + to, item);
  set_items(items, {to});
  view_.enable(kIdSubKeyMove, true);
  view_.enable(kIdSubKeyDelete, true);
  view_.enable(kIdSubKeyUpdate, true);
}

void IndexDialogPresenter::on_ok() {
  const std::string main_key = view_.text(kIdMainKey);
  if (main_key.empty()) {
    messages_.show(kMsgNotSpecified, {MessageParam::of("Main Key")}, kSevWarning);
    view_.focus(kIdMainKey);
    return;
  }
  if (!key_accepted(main_key)) {
    view_.select_all(kIdMainKey);
    view_.focus(kIdMainKey);
    return;
  }
  const std::vector<std::string> subs = view_.list_items(kIdSubKeyList);
  std::vector<std::string> texts = {strip_leading_blanks(main_key)};
  for (size_t i = 0; i < subs.size(); ++i) {
    // The first bad sub key stops OK, with its row selected; nothing has been stored yet.
    if (!key_accepted(subs[i])) {
      view_.select(kIdSubKeyList, {static_cast<int>(i)});
      view_.focus(kIdSubKeyList);
      return;
    }
    texts.push_back(strip_leading_blanks(subs[i]));
  }
  Definition& d = area_.current;
  uint8_t flags = 0;
  if (view_.checked(kIdIndexCompress)) flags |= kIndexCompressKeys;
  if (view_.checked(kIdRecordCompress)) flags |= kIndexCompressRecords;
  // Kept beside the block, which carries the same flags in its first byte, because on_init
  // restores the switches from this field.
  d.index_compress_flags = flags;
  SpecText text;
  // "(0,10)" and "D(0,4/10,2)" give 7 + 12 = 19.
  for (const std::string& t : texts) text.size += t.size() + 1;  // each with its NUL
  text.items = texts;
  d.index_text = text;
  // The builder relies on texts that passed the check, main key first. Those two keys have 3
  // pairs, so the block holds 8 + 3 x 12 = 44 bytes with count 3.
  d.index_block = index_block_of(build_index_description(texts, flags));
  view_.close(1);
}
