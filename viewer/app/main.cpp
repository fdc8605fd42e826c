// paginor: the documentation viewer. Reads folian.ini from the program's
// own folder (in an installed tree from share/dravonix/docs beside bin/,
// documentation_folder), shows its document tree beside an HTML pane, and keeps the
// layout and the expanded folders in the user's registry store.
#include <QApplication>

#include "viewer/folian_config.h"
#include "viewer/qt/viewer_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::string folder = documentation_folder(QCoreApplication::applicationDirPath().toStdString() + "/");
  QtViewerMessages messages;
  QtDesktop desktop;
  RegistryMachineValues machine;
  ViewerWindow window(folder, messages, desktop, machine);
  window.start();
  window.place_on_screen();
  window.show();
  return app.exec();
}
