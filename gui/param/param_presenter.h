// The parameter window DMPARAMDLG: one Sort, Merge or Copy definition.
//
//   on_create      Non Initialize checked: the process's saved definition
//                  comes back (restore_process_set); else the current one
//                  starts empty. The status panes show which record
//                  operations exist.
//   on_setup       Copy hides the key controls and drops Record Summation;
//                  the format lists are filled (entry 0 chosen); Non
//                  Initialize fills the controls from the run text; the
//                  recent lists are loaded from the history file.
//   on_command     the menu and buttons (table in param_presenter.cpp):
//                  View buttons choose files, OK checks and runs, Cancel
//                  closes; the record, index and key field dialogs open
//                  through the hooks in ParamDialogs.
//   on_scroll      the record-length scroll bar's arrows (steps of 10 when
//                  steps come less than 20 ms apart within one second).
//   on_drop        file names dropped on the input (appended) or output
//                  (replaced by the first) combo.
//   on_close       the window closes: the definition ends (command 4011).
//   check_record_length
//                  the record length the dialogs use (423, 468); empty
//                  passes with no length.
//
// How a dialog of the menu plugs in: ParamDialogs maps the command (4008
// key field, 2100 selection, 2101 reconstruction, 2102 summation, 2200
// index) to a function that runs the dialog modally over the work area
// and returns its result (negative: it could not be started). The
// presenter does the checks and the bookkeeping around it (record length,
// input format, dialog_busy, File popup, status panes, focus); a command
// without a hook shows message 500 naming the dialog.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "gui/ids/status_panes.h"
#include "gui/services/file_dialogs.h"
#include "gui/services/help.h"
#include "gui/services/messages.h"
#include "gui/services/system_services.h"
#include "gui/shell/shell_state.h"
#include "gui/view/view.h"
#include "gui/workarea/work_area.h"

// A dialog opened from the parameter window: gets the owner context and
// returns its result (1 OK, 2 Cancel, negative when it could not start).
struct ParamDialogContext {
  GuiWorkArea& area;
  ShellState& shell;
  Messages& messages;
  int process_kind;
  int record_length;   // 0 when the record length edit was empty
  View& param;         // the parameter window's controls
  Help* help = nullptr;  // the help service, for the dialogs' Help buttons
  // The record preview's input (all but Index): the first input name
  // (without quotes; the whole text when it has no name), the chosen input
  // format's code (0 when none) and whether it is Text. The preview makes
  // its own buffers from these and frees them when its dialog closes.
  std::string input_name;
  uint8_t input_format_code = 0;
  bool input_is_text = false;
};
using ParamDialog = std::function<int(ParamDialogContext&)>;
using ParamDialogs = std::map<int, ParamDialog>;

struct ParamServices {
  Messages& messages;
  FileDialogs& files;
  Help& help;
  Clock& clock;
};

// What the presenter needs of its window beyond the controls.
class ParamHost {
 public:
  virtual ~ParamHost() = default;
  // The main window's menu (Process and File popups, 1401, 1404, checks).
  virtual View& main_menu() = 0;
  // Opens the run dialog of the checked definition; false when it cannot.
  virtual bool create_run_dialog() = 0;
  // Closes this window (on_close follows).
  virtual void close_window() = 0;
  virtual void focus_main() = 0;
};

class ParamPresenter {
 public:
  ParamPresenter(View& view, ParamHost& host, int process_kind, GuiWorkArea& area, ShellState& shell,
                 StatusPanes& panes, const ParamServices& services, ParamDialogs dialogs = {});

  void on_create();
  void on_setup();
  void on_command(int id);
  void on_scroll(bool up);
  void on_drop(int target, const std::vector<std::string>& names);
  void on_close();
  bool check_record_length(int* length);
  // The run dialog gives OK and Cancel back.
  void enable_ok_cancel(bool on);

  int process_kind() const { return process_; }
  bool closed() const { return closed_; }

 private:
  void on_ok();
  void browse(int combo, bool append);
  void run_dialog(int command);
  void set_pane(int pane, bool present, const char* text);

  View& view_;
  ParamHost& host_;
  int process_;
  GuiWorkArea& area_;
  ShellState& shell_;
  StatusPanes& panes_;
  ParamServices services_;
  ParamDialogs dialogs_;
  bool closed_ = false;
  struct Step {
    bool taken = false;
    uint64_t ms = 0;
  } up_, down_;
};

// Help contexts of the window's Function Explanation (Sort, Merge, Copy).
constexpr int kHelpSort = 1002;
