// Installs the definition dialogs of the main window's Option menu:
// 1400 Environment (DMENV), 1401 Record (DMREC), 1402 Key (DMDEFKEY). Each
// runs modally over the shell's work area; the record dialog updates the
// field-form pane only while the status bar (menu item 1301) is checked.
#pragma once

#include "gui/qt/main_window.h"
#include "gui/services/help.h"
#include "gui/services/messages.h"
#include "gui/shell/main_shell.h"

void install_definition_dialogs(MainWindow& window, MainShell& shell, Messages& messages, Help& help);
