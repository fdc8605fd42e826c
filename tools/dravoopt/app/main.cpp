// dravoopt: the option setting tool. Shows the settings dialog over the
// machine store and exits with the dialog's end code: 0 when a start check
// failed, 1 after Cancel or the close box. It takes no command line of
// its own.
#include <QApplication>

#include "tools/dravoopt/qt/settings_dialog.h"
#include "tools/dravoopt/settings_presenter.h"
#include "tools/dravoopt/setup_store.h"
#include "widgets/classic_style.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  install_classic_style();
  SettingsDialog dialog;
  RegistrySetupStore store;
  QtMessageBoxes messages;
  SettingsPresenter presenter(dialog, store, messages);
  return dialog.run(presenter);
}
