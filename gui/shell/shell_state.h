// The process-wide state of the shell (one instance, owned by MainShell;
// other windows read and write the members named here).
#pragma once

#include <functional>
#include <map>
#include <string>

#include "gui/profile/profile.h"

// The file command in progress.
enum PendingCommand : int { kPendingNone = 0, kPendingRun = 1, kPendingOpen = 2, kPendingSave = 3, kPendingSaveAs = 4 };

class ParamWindowPort;
class ExecutionPort;

struct ShellState {
  int process_kind = 0;              // 0 none, 1 Sort, 2 Merge, 3 Copy
  int pending_command = kPendingNone;
  ProfileState profile;              // profile_section and profile_path
  std::string history_path;          // the history file
  std::string storage_path;          // the current storage file
  bool storage_pending = false;      // run or open storage_path without asking for a file
  bool batch_mode = false;           // a storage file was named on the command line
  bool started_hidden = false;
  bool dialog_busy = false;          // a record or index dialog of the parameter window is open
  bool file_dialog_open = false;
  bool browse_dialog_open = false;   // the parameter window's browse dialog is up
  bool history_resumed = false;      // the definition was resumed from the history file
  bool params_hidden_by_minimize = false;
  ParamWindowPort* param = nullptr;  // the open parameter window
  ExecutionPort* execution = nullptr;  // the open run dialog
  int modal_dialog = 0;              // command of the running menu dialog, 0 when none
  // The open dialogs of the parameter window that Ctrl+Tab and the main
  // window's minimize bring to the top, by template name ("DMKEYFLD",
  // "DMHIFLD", "DMHIFLDB", "DMRECONDLG", "DMSELDLG", "DMSELFDLG",
  // "DMSELSDLG", "DMSUMDLG", "DMIDXCOB", "DMICMOVE"): each dialog puts
  // itself here while it is open, with what brings it to the top.
  std::map<std::string, std::function<void()>> open_dialogs;

  // Every command leaves the profile at section Dravomat of the history file.
  void reset_profile() {
    profile.section = kSectionDravomat;
    profile.path = history_path;
  }
};
