// The Environment dialog DMENV ("Environment Set", main menu 1400): the
// engine's work memory size and the folder of its work files, with the last
// five folders kept in the history file (section Option, DRAVO_TMPDIR1 the
// newest to DRAVO_TMPDIR5).
//
//   read_temp_dir_history(history)   the five values, missing ones as "".
//   write_temp_dir_history(history, list)
//                                    writes the first five entries as
//                                    DRAVO_TMPDIR1..n.
//   check_memory_size(text, &kb)     0 and the value, or the message: 271
//                                    empty, 272 not blanks-digits-blanks
//                                    (blanks only are 0), 273 for 1 to 63,
//                                    274 for 2097152 or more.
//
// EnvironmentPresenter:
//   on_init    fills the folder list from the history file (five entries,
//              empty ones included) and, when the work area has an
//              EnvironmentBlock, shows its memory size and folder.
//   on_ok      checks the memory size (a refusal selects the memory edit
//              and focuses it); stores the size and the folder text; a
//              folder holding more than blanks moves to the top of the list
//              (an equal entry, compared without regard to case, is
//              removed); writes the list to the history file; ends with 1.
//   on_cancel  ends with 2, nothing changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/services/help.h"
#include "gui/services/messages.h"
#include "gui/text/labels.h"
#include "gui/view/view.h"
#include "gui/workarea/work_area.h"

enum EnvironmentControlId : int {
  kIdEnvOk = 1,
  kIdEnvCancel = 2,
  kIdEnvMemory = 3100,       // edit "&Memory Size:"
  kIdEnvTempDir = 3101,      // drop-down combo "&Direction of Temporary File:"
  kIdEnvHelp = 3102,
  kIdEnvCaption = 9430,      // "Environment Set"
  kIdEnvMemoryUnit = 9431,   // "KB"
};

constexpr int kHelpEnvironment = 1013;
constexpr int kTempDirHistoryCount = 5;
constexpr uint32_t kMemoryKbMin = 64;
constexpr uint32_t kMemoryKbMax = 2097151;

extern const LabelEntry kEnvironmentLabels[];
extern const size_t kEnvironmentLabelCount;

std::vector<std::string> read_temp_dir_history(const std::string& history_path);
void write_temp_dir_history(const std::string& history_path, const std::vector<std::string>& list);
int check_memory_size(const std::string& text, uint32_t* kb);

class EnvironmentPresenter {
 public:
  EnvironmentPresenter(View& view, Messages& messages, Help& help, GuiWorkArea& area, std::string history_path)
      : view_(view), messages_(messages), help_(help), area_(area), history_path_(std::move(history_path)) {}
  void on_init();
  void on_ok();
  void on_cancel() { view_.close(2); }
  void on_help() { help_.show_context(kHelpEnvironment); }

 private:
  View& view_;
  Messages& messages_;
  Help& help_;
  GuiWorkArea& area_;
  std::string history_path_;
};
