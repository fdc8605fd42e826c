// A dialog of the parameter window that the main window re-activates:
// while a ListedDialog lives, the dialog stands in the shell's open
// dialogs (ShellState::open_dialogs) under its template name (its
// objectName), with what brings it to the top, so that Ctrl+Tab and the
// main window's minimize reach it. Every record and key dialog and every
// sub-dialog they open is listed for the time it runs:
//   ListedDialog listed(shell_state, &dialog);
//   run_modal(dialog, owner);
#pragma once

#include <QDialog>
#include <string>

#include "gui/shell/shell_state.h"

class ListedDialog {
 public:
  ListedDialog(ShellState& shell, QDialog* dialog) : shell_(shell), name_(dialog->objectName().toStdString()) {
    shell_.open_dialogs[name_] = [dialog] {
      dialog->raise();
      dialog->activateWindow();
    };
  }
  ~ListedDialog() { shell_.open_dialogs.erase(name_); }
  ListedDialog(const ListedDialog&) = delete;
  ListedDialog& operator=(const ListedDialog&) = delete;

 private:
  ShellState& shell_;
  std::string name_;
};
