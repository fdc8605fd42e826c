// The main window's presenter: start-up of the window, the commands of menu
// 102 (also sent by the accelerators and the tool bar), the bars, and the
// state written back at close.
//
//   start(storage, minimized)
//       locates the history file (message 514 at severity 5 and false when
//       it cannot), places the window from Position (the system's place
//       when WindowStatus is "Iconic" or another main window is open),
//       creates its contents (on_create) and shows it: hidden when it was
//       iconic with a recorded process or a pending storage file, else
//       minimized when it was iconic; hidden when started minimized.
//   on_create
//       reads SaveAtEnd, ToolBar, StatusBar, Iconic and Resume, fills the
//       name tables, loads the options, sizes the window to the picture
//       and bars; then runs the command-line storage file (posting Run),
//       or, with SaveAtEnd "Yes" and a recorded Proc, resumes the history
//       file's definition (posting Open).
//   on_command(id)
//       the dispatcher; 0 only when the parameter window could not be
//       created. Run and Open check the file's Proc (message 201), load its
//       options and open its process (message 532 while a record or index
//       dialog of the parameter window is open, and while a run is, which
//       they would cancel); the process commands open the
//       parameter window (message 531 for a second one) and load a pending
//       file into it; Save and Save As write the definition and options
//       (messages 202, 204, 532); the View items show and hide the bars
//       keeping the picture's size; the option items toggle (Save Status is
//       written at once); the dialogs run modally (message 500 when one
//       cannot be opened).
//   on_close
//       with Save Status checked, writes the window state, options and
//       definition to the history file in one replacement (nothing is
//       written otherwise); cancels a run, closes the parameter window and
//       destroys the main window.
//   on_size_state(minimized), on_activate(minimized)
//       hide and show the run dialog and the parameter window with the
//       main window's minimizing.
//   on_param_window_closed
//       the parameter window tells the shell it is gone.
//   on_ctrl_tab
//       Ctrl+Tab on the main window while a parameter window is open: the
//       first open of the key field dialog (or its option dialog), the
//       reconstruction dialog, the selection dialog (or, when open, the key
//       option dialog, else its field view, else its expression dialog),
//       the summation dialog, the index dialog (or its move box) comes to
//       the top; else the parameter window.
//   param_window_origin
//       where the parameter window's frame goes: the main window frame's
//       left, and the top of its client area below the tool bar and its
//       line (the top of the picture), or below the menu bar when the
//       tool bar is hidden.
//   on_minimize_request
//       the main window's minimize: brings the first open of the
//       reconstruction, selection (as above), summation, index (or move)
//       and key field (or option) dialogs to the top instead and returns
//       false; false too while the parameter window's browse dialog is up;
//       true when the window may minimize.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "gui/ids/status_panes.h"
#include "gui/services/file_dialogs.h"
#include "gui/services/help.h"
#include "gui/services/messages.h"
#include "gui/services/system_services.h"
#include "gui/shell/layouts.h"
#include "gui/shell/main_view.h"
#include "gui/shell/shell_state.h"
#include "gui/storage/block_loaders.h"
#include "gui/text/labels.h"
#include "gui/workarea/work_area.h"

struct ShellServices {
  Messages& messages;
  FileDialogs& files;
  Help& help;
  Screen& screen;
};

// Titles of the file dialogs (ids of our own).
enum FileDialogTitle : int { kTitleRunFile = 9301, kTitleOpenFile = 9302, kTitleSaveFileAs = 9303 };
extern const LabelEntry kFileDialogLabels[];
extern const size_t kFileDialogLabelCount;

// The text after the last "/" of a path (the whole path without one).
std::string strip_folder(const std::string& path);

class MainShell {
 public:
  MainShell(MainView& view, const ShellServices& services, const BlockLoaders& loaders = default_block_loaders());

  bool start(const std::string& storage, bool start_minimized);
  bool on_create();
  int on_command(int id);
  void on_close();
  void on_size_state(bool minimized);
  void on_activate(bool minimized);
  void on_param_window_closed();
  void on_ctrl_tab();
  bool on_minimize_request();
  WindowPoint param_window_origin();

  ShellState& state() { return state_; }
  GuiWorkArea& area() { return *area_; }
  StatusPanes& panes() { return panes_; }
  const ToolbarLayout& toolbar() const { return toolbar_layout(screen_width_); }
  const BackgroundLayout& background() const { return background_layout(screen_width_); }
  ClientSize client_size() const { return client_; }

 private:
  void run_or_open(int id);
  int open_process(int kind);
  void save(bool ask);
  bool file_name_dialog(int mode);
  void toggle_toolbar();
  void toggle_status_bar();
  void set_title_with(const std::string& name);
  bool bring_dialog_group(const char* main, std::initializer_list<const char*> children);
  void apply_client_size();

  MainView& view_;
  ShellServices services_;
  BlockLoaders loaders_;
  ShellState state_;
  std::unique_ptr<GuiWorkArea> area_;
  StatusPanes panes_;
  int screen_width_ = 1024;
  bool toolbar_shown_ = false;
  bool status_shown_ = false;
  bool save_at_end_ = true;
  ClientSize client_{0, 0};
};
