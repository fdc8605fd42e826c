// The Option menu's definition dialogs (definition_dialogs.h).
#include "gui/qt/definition_dialogs.h"

#include "gui/ids/main_menu.h"
#include "gui/qt/env_dialog.h"
#include "gui/qt/key_option_dialogs.h"
#include "gui/qt/owned_windows.h"
#include "gui/qt/record_info_dialog.h"

// Registers one handler per menu command; each builds its dialog on the stack when called, runs it
// modally and returns true whatever the result.
void install_definition_dialogs(MainWindow& window, MainShell& shell, Messages& messages, Help& help) {
  // The handlers copy these pointers, so the four objects must outlive them.
  MainWindow* w = &window;
  MainShell* s = &shell;
  Messages* m = &messages;
  Help* h = &help;
  window.set_dialog(kCmdEnvironment, [s, m, h](QWidget* owner) {
    EnvironmentDialog d(*m, *h, s->area(), s->state().history_path, owner);
    run_modal(d, owner);
    return true;
  });
  window.set_dialog(kCmdRecord, [w, s, m, h](QWidget* owner) {
    // The status bar item is read at each opening, so the dialog gets its state at that moment.
    RecordInfoDialog d(*m, *h, s->area(), s->panes(), w->checked(kCmdStatusBar), s->state().history_path, owner);
    run_modal(d, owner);
    return true;
  });
  window.set_dialog(kCmdKey, [s, h](QWidget* owner) {
    KeyItemAllDialog d(*h, s->area(), s->panes(), owner);
    run_modal(d, owner);
    return true;
  });
}
