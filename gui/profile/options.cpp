// Loading and saving the options of section Dravomat (options.h).
#include "gui/profile/options.h"

#include <cstdint>

#include "gui/edits/separator_literal.h"
#include "gui/ids/main_menu.h"
#include "gui/text/message_ids.h"

namespace {

// The default stands in only when the lookup finds no value. A value that is present but is not
// "Yes" in any case counts as no, so Resume=maybe gives false although its default is Yes.
bool is_yes(const std::string& path, const char* key, const char* def) {
  return same_word(profile_get(path, kSectionDravomat, key, def), "Yes");
}

// Kind 0 and any unlisted kind give an empty text, which blanks the pane.
const char* equal_key_pane(int equal_key) {
  return equal_key == 1 ? kPaneFifo : equal_key == 2 ? kPaneSuppress : "";
}

// The kilobytes of a MemorySize value: the signed decimal number at its
// start (blanks before it; 0 without digits; what follows is ignored).
// false for a negative number or one above 2147483647.
bool memory_size_kb(const std::string& text, int32_t* kb) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // The index moves past one sign at most, so in "+-5" the digit loop stops at once on the second
  // sign and the result is 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // Testing after each digit also keeps the 64-bit sum from overflowing, however long the number
    // is: v never exceeds 2147483647 before it is multiplied by 10. "2147483648" fails on its
    // tenth digit, with *kb untouched.
    if (v > INT32_MAX) return false;
  }
  // "-0" passes as 0; "-5" is refused.
  if (negative && v != 0) return false;
  *kb = static_cast<int32_t>(v);
  return true;
}

}  // namespace

// *literal is written only on success, so a refused value leaves the caller's string as it was.
bool check_separator_literal(const std::string& value, std::string* literal) {
  std::string s = value;
  // Undoes the "c" that save_options puts before a quote: c'ab' becomes 'ab', while x2C stays as
  // it is.
  if (!s.empty() && (s[0] == 'c' || s[0] == 'C')) s.erase(0, 1);
  // The checks of the record definition dialog, so that a hand-edited value
  // cannot overrun the separator or be cut short by the run's decoding;
  // only the record-separator test waits for the run, since RecordSeparator
  // is read after this key.
  if (s.empty() || check_field_separator(s, kNoRecordSeparatorTest) != 0) return false;
  *literal = s;
  return true;
}

bool load_options(const std::string& path, GuiWorkArea& area, View& main_menu, StatusPanes& panes,
                  bool status_bar_shown, Messages& messages) {
  if (profile_holds_nul_value(path)) {
    messages.show(kMsgFileContents);
    return false;
  }
  // The menu items change before MemorySize and FieldSeparator are checked, so a load refused at
  // either of those leaves them at the new file's settings.
  main_menu.set_checked(kCmdSaveStatus, is_yes(path, "SaveAtEnd", "Yes"));
  main_menu.set_checked(kCmdIconic, is_yes(path, "Iconic", "No"));
  main_menu.set_checked(kCmdNonInitialize, is_yes(path, "Resume", "Yes"));

  // Filled as a local and assigned only once MemorySize has passed, so a refusal keeps the
  // previous block.
  EnvironmentBlock env;
  if (!memory_size_kb(profile_get(path, kSectionDravomat, "MemorySize", "0"), &env.memory_kb)) {
    messages.show(kMsgFileContents);
    return false;
  }
  env.temp_directory = profile_get(path, kSectionDravomat, "DRAVO_TMPDIR", "");
  area.environment_block = env;

  area.record_definition = RecordDefinition{};
  // A reference into the work area: each assignment below changes the live block at once.
  RecordDefinition& rec = *area.record_definition;
  std::string separator = profile_get(path, kSectionDravomat, "FieldSeparator", "");
  // An empty value must skip the check, which refuses empty text; a file without the key thus
  // loads with an empty literal.
  if (!separator.empty() && !check_separator_literal(separator, &rec.separator_literal)) {
    messages.show(kMsgFileContents);
    return false;
  }
  std::string field = profile_get(path, kSectionDravomat, "FieldPosition", "Byte");
  if (same_word(field, "Byte")) {
    rec.field_form = kFieldFormFixed;
    if (status_bar_shown) panes.set_main_pane(0, kPaneFixedField);
  } else if (same_word(field, "Field")) {
    rec.field_form = kFieldFormFloating;
    if (status_bar_shown) panes.set_main_pane(0, kPaneFloatingField);
  }
  std::string recsep = profile_get(path, kSectionDravomat, "RecordSeparator", "CRLF");
  // CRLF and any unlisted word both end as index 0.
  rec.record_separator_index = same_word(recsep, "CR") ? 1 : same_word(recsep, "LF") ? 2 : 0;

  area.key_option_block = KeyOptionBlock{};
  KeyOptionBlock& keys = *area.key_option_block;
  std::string equal = profile_get(path, kSectionDravomat, "Equalkey", "None");
  if (same_word(equal, "FIFO")) {
    keys.equal_key = 1;
  } else if (same_word(equal, "Suppress")) {
    keys.equal_key = 2;
  }
  // "None" blanks the pane, but an unlisted word leaves its old text standing even though
  // equal_key is 0.
  if (same_word(equal, "None") || keys.equal_key != 0) {
    if (status_bar_shown) panes.set_main_pane(2, equal_key_pane(keys.equal_key));
  }
  std::string order = profile_get(path, kSectionDravomat, "Order", "Ascend");
  if (same_word(order, "Ascend")) {
    if (status_bar_shown) panes.set_main_pane(1, kPaneAscend);
  } else if (same_word(order, "Reverse")) {
    keys.order = 1;
    if (status_bar_shown) panes.set_main_pane(1, kPaneReverse);
  }
  keys.lower_as_upper = is_yes(path, "LowerAsUpper", "No");
  keys.dictionary_order = is_yes(path, "DictionaryOrder", "No");
  keys.ignore_first_blank = is_yes(path, "IgnoreFirstBlank", "No");
  keys.ignore_ctrl_code = is_yes(path, "IgnoreCtrlCode", "No");
  keys.compare_as_arith = is_yes(path, "CompareAsArith", "No");
  keys.avail_wide_char = is_yes(path, "AvailWideChar", "No");
  // Has to follow the six flags above, since the pane text is derived from the filled block.
  if (status_bar_shown) panes.set_main_pane(3, keys.any_key_option() ? kPaneKeyOption : "");
  return true;
}

// Only queues the values in the writer; the file changes when the caller commits it.
void save_options(ProfileWriter& w, const GuiWorkArea& area) {
  const std::string s = kSectionDravomat;
  if (area.environment_block) {
    w.put(s, "MemorySize", std::to_string(area.environment_block->memory_kb));
    w.put(s, "DRAVO_TMPDIR", area.environment_block->temp_directory);
  }
  if (area.record_definition) {
    const RecordDefinition& r = *area.record_definition;
    w.put(s, "FieldPosition", r.field_form == kFieldFormFixed ? "Byte" : "Field");
    const std::string& lit = r.separator_literal;
    w.put(s, "FieldSeparator", !lit.empty() && lit[0] == '\'' ? "c" + lit : lit);
    static const char* const kRecordSeparators[3] = {"CRLF", "CR", "LF"};
    int i = r.record_separator_index;
    // An index outside 0 to 2 falls back to CRLF, which keeps the table access in bounds.
    w.put(s, "RecordSeparator", kRecordSeparators[i >= 0 && i <= 2 ? i : 0]);
  }
  if (area.key_option_block) {
    const KeyOptionBlock& k = *area.key_option_block;
    static const char* const kEqualKeys[3] = {"None", "FIFO", "Suppress"};
    w.put(s, "EqualKey", kEqualKeys[k.equal_key >= 0 && k.equal_key <= 2 ? k.equal_key : 0]);
    w.put(s, "Order", k.order != 0 ? "Reverse" : "Ascend");
    w.put(s, "LowerAsUpper", yes_no(k.lower_as_upper == 1));
    w.put(s, "DictionaryOrder", yes_no(k.dictionary_order == 1));
    w.put(s, "IgnoreFirstBlank", yes_no(k.ignore_first_blank == 1));
    w.put(s, "IgnoreCtrlCode", yes_no(k.ignore_ctrl_code == 1));
    w.put(s, "CompareAsArith", yes_no(k.compare_as_arith == 1));
    // With both options set, the file gets CompareAsArith=Yes and AvailWideChar=No, so the next
    // load brings back only the first; the block in memory keeps both.
    w.put(s, "AvailWideChar", yes_no(k.avail_wide_char == 1 && k.compare_as_arith != 1));
  }
}

void show_option_panes(const GuiWorkArea& area, StatusPanes& panes) {
  bool fixed = area.record_definition && area.record_definition->field_form == kFieldFormFixed;
  // Without a record definition the pane shows the floating text.
  panes.set_main_pane(0, fixed ? kPaneFixedField : kPaneFloatingField);
  if (area.key_option_block) {
    const KeyOptionBlock& k = *area.key_option_block;
    panes.set_main_pane(2, equal_key_pane(k.equal_key));
    panes.set_main_pane(1, k.order == 0 ? kPaneAscend : kPaneReverse);
    panes.set_main_pane(3, k.any_key_option() ? kPaneKeyOption : "");
  }
}
