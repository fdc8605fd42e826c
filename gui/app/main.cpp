// dravowin: the windowed front end of the sort, merge and copy suite.
#include <QApplication>

#include "gui/qt/main_window.h"
#include "gui/qt/qt_services.h"
#include "gui/shell/main_menu.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QtScreen screen;
  MainWindow window(screen.width() <= 800);
  window.set_command_handler([&window](int id) {
    if (id == kCmdExit) window.close();
  });
  window.show();
  return app.exec();
}
