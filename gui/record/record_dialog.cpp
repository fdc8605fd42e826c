// The record definition dialog's presenter and literal history
// (record_dialog.h).
#include "gui/record/record_dialog.h"

#include "gui/edits/separator_literal.h"
#include "gui/profile/profile.h"
#include "gui/profile/top_of_list.h"
#include "gui/text/message_ids.h"

namespace {

// This presenter moves a record definition between the work area and the dialog's controls, and
// keeps recently accepted separator literals in a profile file. Opening the dialog reads the
// history and the stored definition into the view without changing the work area. Confirming it
// validates the literal first, and only then stores the definition, reorders and saves the
// history, updates the status pane and closes. Both directions use the same record separator
// index, which is also the position in the list of three texts.
constexpr const char kSectionOption[] = "Option";

std::string history_key(int n) { return "FieldSeparator" + std::to_string(n); }

}  // namespace

const LabelEntry kRecordLabels[] = {
    {kIdRecCaption, "Record Information", "レコード情報"},
    {kIdRecFieldGroup, "Field", "フィールド"},
    {kIdRecFixed, "F&ixed-field", "固定フィールド(&I)"},
    {kIdRecFloating, "F&loating-field", "浮動フィールド(&L)"},
    {kIdRecSeparator, "Field &Separator:", "フィールド区切り(&S):"},
    {kIdRecRecordSeparator, "&Record Separator:", "レコード区切り(&R):"},
    {kIdRecOk, "OK", "OK"},
    {kIdRecCancel, "Cancel", "キャンセル"},
    {kIdRecHelp, "&Help", "ヘルプ(&H)"},
};
const size_t kRecordLabelCount = sizeof kRecordLabels / sizeof kRecordLabels[0];

const char* const kRecordSeparatorTexts[3] = {"CRLF(0x0d,0x0a)", "CR(0x0d)", "LF(0x0a)"};

// Returns exactly kSeparatorHistoryCount entries, newest first; a missing key gives an empty
// string rather than shortening the list.
std::vector<std::string> read_separator_history(const std::string& history_path) {
  std::vector<std::string> list;
  for (int n = 1; n <= kSeparatorHistoryCount; ++n) {
    std::string v = profile_get(history_path, kSectionOption, history_key(n).c_str(), "");
    // Drops one leading marker, so a stored c',' comes back as ','. The emptiness test must come
    // first because v[0] is read.
    if (!v.empty() && (v[0] == 'c' || v[0] == 'C')) v.erase(0, 1);
    list.push_back(v);
  }
  return list;
}

void write_separator_history(const std::string& history_path, const std::vector<std::string>& list) {
  // An empty list leaves the stored history as it is instead of blanking it.
  if (list.empty()) return;
  ProfileWriter w(history_path);
  for (size_t i = 0; i < list.size() && i < static_cast<size_t>(kSeparatorHistoryCount); ++i) {
    const std::string& e = list[i];
    // Keys count from 1 while the list counts from 0, so list[0] goes to FieldSeparator1.
    w.put(kSectionOption, history_key(static_cast<int>(i) + 1), !e.empty() && e[0] == '\'' ? "c" + e : e);
  }
  w.commit();  // a history that cannot be written is not reported
}

void RecordPresenter::on_init() {
  view_.set_list(kIdRecSeparator, read_separator_history(history_path_));
  view_.set_list(kIdRecRecordSeparator, {kRecordSeparatorTexts[0], kRecordSeparatorTexts[1], kRecordSeparatorTexts[2]});
  // Works on a copy with defaults when no definition exists yet, so cancelling leaves the work
  // area without one.
  const RecordDefinition r = area_.record_definition ? *area_.record_definition : RecordDefinition{};
  const bool floating = r.field_form == kFieldFormFloating;
  view_.set_checked(kIdRecFloating, floating);
  view_.set_checked(kIdRecFixed, !floating);
  view_.set_text(kIdRecSeparator, r.separator_literal);
  // An index outside 0 to 2 falls back to 0, the CRLF entry.
  int index = r.record_separator_index >= 0 && r.record_separator_index <= 2 ? r.record_separator_index : 0;
  view_.select(kIdRecRecordSeparator, {index});
}

void RecordPresenter::on_ok() {
  std::vector<int> sel = view_.selected(kIdRecRecordSeparator);
  const int r = sel.empty() || sel.front() < 0 || sel.front() > 2 ? 0 : sel.front();
  const std::string t = view_.text(kIdRecSeparator);
  if (!t.empty()) {
    // Zero means the literal is accepted. A refusal returns before anything is written, so the
    // earlier definition and the history both survive.
    if (int msg = check_field_separator(t, r)) {
      messages_.show(msg, kSevWarning);
      view_.focus(kIdRecSeparator);
      return;
    }
  }
  if (!area_.record_definition) area_.record_definition = RecordDefinition{};
  RecordDefinition& rec = *area_.record_definition;
  rec.separator_literal = t;
  if (!t.empty()) {
    std::vector<std::string> list = move_to_top(view_.list_items(kIdRecSeparator), t);
    view_.set_list(kIdRecSeparator, list);
    view_.set_text(kIdRecSeparator, t);
    write_separator_history(history_path_, list);
  }
  // If neither radio is checked, the field form keeps its previous value.
  if (view_.checked(kIdRecFixed)) {
    rec.field_form = kFieldFormFixed;
  } else if (view_.checked(kIdRecFloating)) {
    rec.field_form = kFieldFormFloating;
  }
  if (status_bar_shown_) {
    panes_.set_main_pane(0, rec.field_form == kFieldFormFloating ? kPaneFloatingField : kPaneFixedField);
  }
  rec.record_separator_index = r;
  view_.close(1);
}
