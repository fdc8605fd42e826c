// The key field dialog's presenter (key_field.h): listing the items of the
// key text (through the front end's key list scanner, so the list shows
// exactly what the run will accept), the Apply checks of position, length
// and type against the record length, the item text it builds with the
// option letters in their fixed order, Delete, Expand and OK writing the
// joined list back to the parameter window's key combo.
#include "gui/keys/key_field.h"

#include <algorithm>
#include <vector>

#include "gui/ids/param_ids.h"
#include "gui/ids/shown_names.h"
#include "gui/keys/key_item_grammar.h"
#include "gui/keys/key_options.h"
#include "gui/text/message_ids.h"
#include "gui/workarea/name_tables.h"

namespace {

// Numbers past this stay this: every limit is far below it, and a long run
// of digits must not wrap round into an accepted value.
constexpr uint64_t kNumberCap = 1000000000000ULL;

// Positions count from 0, so the last one, 31999, with length 1 ends exactly at kMaxEnd. Both
// limits apply when no record length is known.
constexpr uint64_t kMaxPosition = 31999;
constexpr uint64_t kMaxEnd = 32000;
constexpr uint64_t kMaxBitLength = 255;

}  // namespace

// Reads leading digits and ignores what follows: "80x" gives 80, while empty text or text without
// a leading number gives 0, which on_apply takes as no known record length. Ten characters hold at
// most 9999999999, so v cannot overflow before it is cut to the int maximum.
int dialog_record_length(const std::string& text) {
  const std::string t = text.substr(0, 10);
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  long long v = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) v = v * 10 + (t[i] - '0');
  return v > 0x7fffffff ? 0x7fffffff : static_cast<int>(v);
}

// Text gets a suffix only together with a record definition; a code outside the list gets none.
const char* key_field_title_suffix(uint8_t code, bool record_definition_set) {
  switch (code) {
    case kFmtBinaryFix: return "(Binary)";
    case kFmtText: return record_definition_set ? "(Text)" : "";
    case kFmtCobolSeqFix: return "(COBOL Sequential(Fix))";
    case kFmtCobolSeqVar: return "(COBOL Sequential(Var))";
    case kFmtCobolIdxFix: return "(COBOL Indexed(Fix))";
    case kFmtCobolIdxVar: return "(COBOL Indexed(Var))";
    case kFmtCobolRelFix: return "(COBOL Relative(Fix))";
    case kFmtCobolRelVar: return "(COBOL Relative(Var))";
    default: return "";
  }
}

// Has to run before on_init and on_apply, which read the format code and record length it leaves
// in the work area. The returned key text is what on_init expects.
std::string prepare_key_field(View& param, GuiWorkArea& area) {
  area.key_dialog_record_length = dialog_record_length(param.text(kIdRecordLength));
  // The combo holds translated names, so the lookup is given shown_format_name to compare like
  // with like: in Japanese the entry "Text" is found by "テキスト".
  const FileFormatEntry* f =
      find_format_by_name(kInputFormats, kInputFormatCount, param.text(kIdInputFormat).c_str(), shown_format_name);
  area.input_format_code = f ? f->format_code : 0;
  return param.text(kIdKeys);
}

void ParamKeyHost::store_key_text(const std::string& text) { param_.set_text(kIdKeys, text); }

void ParamKeyHost::focus_key_combo() { param_.focus(kIdKeys); }

// Returns false when the key text does not scan; the dialog is then already closed with 2 and the
// focus is back on the key combo, where the text can be corrected.
bool KeyFieldPresenter::on_init(const std::string& key_text) {
  std::vector<KeyItem> items;
  KeyItemError error;
  if (!scan_key_items(key_text, &items, &error)) {
    messages_.show(error.message, key_item_params(error), kSevWarning);
    host_.focus_key_combo();
    view_.close(2);
    return false;
  }
  std::vector<std::string> texts;
  for (const KeyItem& k : items) texts.push_back(k.text);
  view_.set_list(kIdKeyList, texts);

  // A definition with any other field form counts as not set for the title.
  const bool record_definition_set =
      area_.record_definition && (area_.record_definition->field_form == kFieldFormFixed ||
                                  area_.record_definition->field_form == kFieldFormFloating);
  view_.set_title(std::string(label_text(kKeyFieldLabels, kKeyFieldLabelCount, kIdKeyFieldCaption, gui_language())) +
                  key_field_title_suffix(area_.input_format_code, record_definition_set));

  std::vector<std::string> types;
  // Rows are added in kKeyTypes order because on_apply uses the selected row as an index into that
  // table.
  for (int i = 0; i < kKeyFieldTypeCount; ++i) types.push_back(kKeyTypes[i].display_name);
  view_.set_list(kIdKeyType, types);
  view_.select(kIdKeyType, {0});
  // Called directly so that Expand matches the type just selected.
  on_type_changed();
  view_.enable(kIdKeyDelete, false);
  view_.enable(kIdKeyApply, false);
  view_.set_checked(kIdKeyAscend, true);
  view_.set_checked(kIdKeyReverse, false);
  // The record contents view waits for the record preview of the input.
  view_.enable(kIdKeyContents, false);
  return true;
}

// Tests for emptiness alone; a blank or a letter enables Apply too, and read_number refuses it
// later.
void KeyFieldPresenter::on_edit_changed() {
  view_.enable(kIdKeyApply, !view_.text(kIdKeyPosition).empty() && !view_.text(kIdKeyLength).empty());
}

void KeyFieldPresenter::on_type_changed() {
  std::vector<int> sel = view_.selected(kIdKeyType);
  // Options exist for type 0 alone, the same condition under which on_apply adds option letters.
  view_.enable(kIdKeyExpand, !sel.empty() && sel.front() == 0);
}

void KeyFieldPresenter::on_selection_changed() { view_.enable(kIdKeyDelete, !view_.selected(kIdKeyList).empty()); }

// Shows the message, with the string name as its parameter unless name is 0, and selects the
// faulty text for retyping. It returns false so that read_number can pass the result straight on.
bool KeyFieldPresenter::refuse(int message, int name, int focus_id) {
  if (name != 0) {
    messages_.show(message, {MessageParam::str(name)}, kSevWarning);
  } else {
    messages_.show(message, kSevWarning);
  }
  view_.focus(focus_id);
  view_.select_all(focus_id);
  return false;
}

// A decimal edit: blanks, digits, then only blanks. The whole text counts.
bool KeyFieldPresenter::read_number(int id, int name, uint64_t* value) {
  const std::string t = view_.text(id);
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  // At least one digit is required, so blanks alone are refused.
  if (i >= t.size() || t[i] < '0' || t[i] > '9') return refuse(kMsgSpecError, name, id);
  uint64_t v = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) v = std::min(kNumberCap, v * 10 + static_cast<uint64_t>(t[i] - '0'));
  for (; i < t.size(); ++i) {
    if (t[i] != ' ') return refuse(kMsgSpecError, name, id);
  }
  *value = v;
  return true;
}

// Checks the position, length and type for form first and the limits afterwards. The first failure
// ends the call with the list and the edits' contents unchanged; the item is built once all checks
// have passed.
void KeyFieldPresenter::on_apply() {
  uint64_t pos = 0, len = 0;
  if (view_.text(kIdKeyPosition).empty()) {
    refuse(kMsgSpecifyThe, kStrPosition, kIdKeyPosition);
    return;
  }
  if (!read_number(kIdKeyPosition, kStrPosition, &pos)) return;
  if (view_.text(kIdKeyLength).empty()) {
    refuse(kMsgSpecifyThe, kStrLength, kIdKeyLength);
    return;
  }
  if (!read_number(kIdKeyLength, kStrLength, &len)) return;
  std::vector<int> type_sel = view_.selected(kIdKeyType);
  if (type_sel.empty() || type_sel.front() < 0 || type_sel.front() >= kKeyFieldTypeCount) {
    refuse(kMsgSpecError, kStrKeyFormat, kIdKeyType);
    return;
  }
  const int type = type_sel.front();
  const bool bit = type == kKeyTypeBit;
  // 0 stands for an unknown record length and switches the checks below to the fixed limits.
  const uint64_t rl = area_.key_dialog_record_length > 0 ? static_cast<uint64_t>(area_.key_dialog_record_length) : 0;

  // With a record length of 80, positions 0 to 79 pass.
  if (rl > 0 ? pos >= rl : pos > kMaxPosition) {
    refuse(rl > 0 ? kMsgExceedsRecordLength : kMsgExceeds31999, kStrPosition, kIdKeyPosition);
    return;
  }
  if (len == 0) {
    refuse(bit ? kMsgBitLength : kMsgLengthZero, 0, kIdKeyLength);
    return;
  }
  // The bit type has its own length range, 1 to 255; the length and end checks in the other branch
  // do not apply to it.
  if (bit) {
    if (len > kMaxBitLength) {
      refuse(kMsgBitLength, 0, kIdKeyLength);
      return;
    }
  } else {
    if (rl > 0 ? len > rl : len > kMaxEnd) {
      refuse(rl > 0 ? kMsgExceedsRecordLength : kMsgExceeds32000, kStrLength, kIdKeyLength);
      return;
    }
    // With record length 80 and position 70, length 10 ends exactly at 80 and passes, while 11 is
    // refused. A length above 80 was already refused on its own, with the focus on the length
    // edit.
    if (rl > 0 ? pos + len > rl : pos + len > kMaxEnd) {
      if (rl > 0) {
        refuse(kMsgKeyExceedsRecord, 0, kIdKeyPosition);
      } else {
        refuse(kMsgExceeds32000, kStrKey, kIdKeyPosition);
      }
      return;
    }
  }

  // Position 10, length 5 and ascending order give "10.5", the type's name, then "a".
  std::string item = std::to_string(pos) + "." + std::to_string(len) + kKeyTypes[type].name +
                     (view_.checked(kIdKeyReverse) ? "r" : "a");
  // Bits left from an earlier Expand are ignored for other types. They are not cleared after
  // Apply, so the next type 0 item takes the same letters unless they are changed.
  if (type == 0 && (area_.field_option_bits != 0 || area_.field_wide_bits != 0)) {
    const uint8_t o = area_.field_option_bits;
    if (o & kFieldOptBlanks) item += 'b';
    if (o & kFieldOptDict) item += 'd';
    if (o & kFieldOptCtrl) item += 'i';
    if (o & kFieldOptUpper) item += 'j';
    if (o & kFieldOptArith) item += 'n';
    // n and w exclude each other (the key list refuses the pair); the
    // option dialog never leaves both set, but bytes set elsewhere might.
    if ((area_.field_wide_bits & kFieldWide) && !(o & kFieldOptArith)) item += 'w';
  }

  std::vector<std::string> items = view_.list_items(kIdKeyList);
  std::vector<int> sel = view_.selected(kIdKeyList);
  std::sort(sel.begin(), sel.end());
  // The new item goes in front of the topmost selected row, or at the end when nothing is
  // selected; the sort above makes front() the topmost.
  size_t at = sel.empty() ? items.size() : static_cast<size_t>(sel.front());
  if (at > items.size()) at = items.size();
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), item);
  view_.set_list(kIdKeyList, items);
  // The selected items keep their selection, one row further down.
  for (int& r : sel) r += 1;
  view_.select(kIdKeyList, sel);
  view_.enable(kIdKeyDelete, !sel.empty());
  // Emptying the edits also keeps on_ok from asking about a field that was never applied.
  view_.set_text(kIdKeyPosition, "");
  view_.set_text(kIdKeyLength, "");
  view_.enable(kIdKeyApply, false);
  view_.focus(kIdKeyPosition);
}

void KeyFieldPresenter::on_delete() {
  std::vector<std::string> items = view_.list_items(kIdKeyList);
  std::vector<int> sel = view_.selected(kIdKeyList);
  std::sort(sel.begin(), sel.end());
  // Rows are erased from the bottom up so that the remaining indexes stay right: with 1 and 3
  // selected, erasing 1 first would move row 3 to 2.
  for (auto it = sel.rbegin(); it != sel.rend(); ++it) {
    if (*it >= 0 && static_cast<size_t>(*it) < items.size()) items.erase(items.begin() + *it);
  }
  view_.set_list(kIdKeyList, items);
  view_.enable(kIdKeyDelete, false);
  view_.focus(items.empty() ? kIdKeyContents : kIdKeyList);
}

void KeyFieldPresenter::on_expand() {
  // Text input gets the full set of options, any other format the collating ones.
  if (!host_.open_field_options(area_.input_format_code == kFmtText ? kFieldOptionsFull : kFieldOptionsCollating)) {
    messages_.show(kMsgNotCalledPair, {MessageParam::str(kStrDialogue), MessageParam::of("DMHIFLD")}, kSevWarning);
  }
  view_.focus(kIdKeyExpand);
}

void KeyFieldPresenter::on_ok() {
  // Both edits filled means a field was typed but not applied. Any answer but Yes keeps the dialog
  // open with the focus on Apply; Yes goes on without that field.
  if (!view_.text(kIdKeyPosition).empty() && !view_.text(kIdKeyLength).empty()) {
    if (messages_.show(kMsgUndefinedField, kSevYesNo) != MsgButton::kYes) {
      view_.focus(kIdKeyApply);
      return;
    }
  }
  // Items are joined by single blanks, with none at either end; an empty list stores an empty key
  // text.
  std::string joined;
  for (const std::string& s : view_.list_items(kIdKeyList)) {
    if (!joined.empty()) joined += ' ';
    joined += s;
  }
  host_.store_key_text(joined);
  clear_hand_over();
  view_.close(1);
}

void KeyFieldPresenter::on_cancel() {
  clear_hand_over();
  view_.close(2);
}

// Both OK and Cancel pass through here, so option bits chosen for one opening do not carry over to
// the next. The record length is left alone, since prepare_key_field sets it anew.
void KeyFieldPresenter::clear_hand_over() {
  area_.input_format_code = 0;
  area_.field_option_bits = 0;
  area_.field_wide_bits = 0;
}
