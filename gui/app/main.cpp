// dravowin: the windowed front end of the sort, merge and copy suite.
//
//   dravowin [storage-file]
//
// Checks the installed version, then opens the main window; with a storage
// file, runs it (batch mode).
#include <QApplication>

#include "gui/qt/definition_dialogs.h"
#include "gui/qt/main_window.h"
#include "gui/qt/param_window.h"
#include "gui/qt/qt_services.h"
#include "gui/qt/term_signal.h"
#include "gui/run/engine.h"
#include "gui/shell/main_shell.h"
#include "gui/shell/startup.h"
#include "widgets/classic_style.h"

int main(int argc, char** argv) {
  // The signal pipe is named in the environment while this is the only
  // thread (QApplication starts Qt's own).
  make_term_signal_pipe();
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  install_classic_style();
  install_qt_translations();
  QtMessageBoxPort box;
  StringTableMessages messages(box);
  if (!check_installed_version(messages)) return 0;
  std::string storage = command_line_storage(argc, argv, messages);

  SystemMemory memory;
  SystemClock clock;
  QtFileDialogs files;
  QtHelp help(messages);
  QtScreen screen;
  StubEngine engine;
  MainWindow window(memory);
  box.set_owner(&window);
  files.set_owner(&window);
  MainShell shell(window, ShellServices{messages, files, help, screen});
  window.attach(&shell);
  window.set_param_window_factory([&](int kind, std::function<void()> on_closed) -> ParamWindowPort* {
    auto* w = new ParamWindow(kind, std::move(on_closed),
                              ParamWindowDeps{window, &window, shell, ParamServices{messages, files, help, clock},
                                              engine});
    if (window.isVisible()) w->show();
    return w;
  });
  install_definition_dialogs(window, shell, messages, help);
  // A termination request from here on closes the window (after start-up
  // when it comes earlier).
  install_term_signal_handler(&window, [&window] { window.close(0); });
  if (!shell.start(storage, false)) return 0;
  // A termination request answered during start-up (inside a message box)
  // has destroyed the window already.
  int code = window.destroyed() ? 0 : app.exec();
  // A parameter window (and a run in it) ends while the shell it uses is
  // still there; a run cancelled at the close ends its engine request
  // here, so its work files go.
  for (ParamWindow* w : window.findChildren<ParamWindow*>()) delete w;
  return code;
}
