// dravowin: the windowed front end of the sort, merge and copy suite.
//
//   dravowin [storage-file]
//
// Checks the installed version, then opens the main window; with a storage
// file, runs it (batch mode).
#include <QApplication>

#include "gui/qt/main_window.h"
#include "gui/qt/qt_services.h"
#include "gui/qt/term_signal.h"
#include "gui/shell/main_shell.h"
#include "gui/shell/startup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  QtMessageBoxPort box;
  StringTableMessages messages(box);
  if (!check_installed_version(messages)) return 0;
  std::string storage = command_line_storage(argc, argv, messages);

  SystemMemory memory;
  QtFileDialogs files;
  QtHelp help;
  QtScreen screen;
  MainWindow window(memory);
  box.set_owner(&window);
  files.set_owner(&window);
  MainShell shell(window, ShellServices{messages, files, help, screen});
  window.attach(&shell);
  // A termination request from here on closes the window (after start-up
  // when it comes earlier).
  install_term_signal_handler(&window, [&window] { window.close(0); });
  if (!shell.start(storage, false)) return 0;
  return app.exec();
}
