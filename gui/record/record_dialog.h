// The record definition dialog DMREC ("Record Information", main menu
// 1401): fixed or floating fields, the field-separator literal and the
// record separator of text records, in the work area's RecordDefinition.
// The last five accepted literals are kept in the history file (section
// Option, FieldSeparator1 the newest to FieldSeparator5; a literal that
// begins with a single quote is stored with "c" in front, since a quoted
// profile value loses its quotes).
//
//   read_separator_history(history)  the five values ("" for missing ones),
//                                    each without its leading c or C.
//   write_separator_history(history, list)
//                                    the first five entries, "c" before a
//                                    leading quote.
//
// RecordPresenter:
//   on_init    fills the literal list from the history file and the record
//              separator list with its three texts, then shows the
//              RecordDefinition (floating radio for floating fields, else
//              fixed; the literal; the record separator).
//   on_ok      an empty literal clears the separator and leaves the history
//              alone; any other is checked (check_field_separator against
//              the chosen record separator; a refusal shows its message,
//              focuses the literal and stores nothing), stored, moved to the
//              top of the list and the list written back. Then the field
//              form and record separator are stored, pane 0 of the main
//              status bar shows "Fixed Field" or "Floating Field" when the
//              bar is shown, and the dialog ends with 1.
//   on_cancel  ends with 2.
#pragma once

#include <string>
#include <vector>

#include "gui/ids/status_panes.h"
#include "gui/services/help.h"
#include "gui/services/messages.h"
#include "gui/text/labels.h"
#include "gui/view/view.h"
#include "gui/workarea/work_area.h"

enum RecordControlId : int {
  kIdRecOk = 1,
  kIdRecCancel = 2,
  kIdRecFixed = 3200,          // radio "F&ixed-field"
  kIdRecFloating = 3201,       // radio "F&loating-field"
  kIdRecSeparator = 3203,      // combo with edit: field-separator literal
  kIdRecRecordSeparator = 3204,// drop-down list: record separator
  kIdRecHelp = 3205,
  kIdRecCaption = 9440,        // "Record Information"
  kIdRecFieldGroup = 9441,     // group of the two field radios
};

constexpr int kHelpRecord = 1014;
constexpr int kSeparatorHistoryCount = 5;

extern const LabelEntry kRecordLabels[];
extern const size_t kRecordLabelCount;
// "CRLF(0x0d,0x0a)", "CR(0x0d)", "LF(0x0a)": the record separator list.
extern const char* const kRecordSeparatorTexts[3];

std::vector<std::string> read_separator_history(const std::string& history_path);
void write_separator_history(const std::string& history_path, const std::vector<std::string>& list);

class RecordPresenter {
 public:
  RecordPresenter(View& view, Messages& messages, Help& help, GuiWorkArea& area, StatusPanes& panes,
                  bool status_bar_shown, std::string history_path)
      : view_(view), messages_(messages), help_(help), area_(area), panes_(panes),
        status_bar_shown_(status_bar_shown), history_path_(std::move(history_path)) {}
  void on_init();
  void on_ok();
  void on_cancel() { view_.close(2); }
  void on_help() { help_.show_context(kHelpRecord); }

 private:
  View& view_;
  Messages& messages_;
  Help& help_;
  GuiWorkArea& area_;
  StatusPanes& panes_;
  bool status_bar_shown_;
  std::string history_path_;
};
