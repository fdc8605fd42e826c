// The main window (main_window.h): builds menu 102 from the shell's menu
// table, sets each action's objectName to its command id, and forwards
// every triggered action to the command handler.
#include "gui/qt/main_window.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include "gui/qt/artwork.h"
#include "gui/shell/main_menu.h"

namespace {

// The menu text without its accelerator part (Qt shows the shortcut
// itself).
QString menu_text(int id, GuiLanguage lang) {
  QString t = QString::fromUtf8(label_text(kMainMenuLabels, kMainMenuLabelCount, id, lang));
  int tab = t.indexOf('\t');
  return tab < 0 ? t : t.left(tab);
}

}  // namespace

MainWindow::MainWindow(bool small_layout, QWidget* parent) : QMainWindow(parent), view_(this) {
  setObjectName("DMMainClass");
  setWindowTitle("Dravonix");
  setWindowIcon(program_icon());
  build_menu();
  const int w = small_layout ? 370 : 640;
  const int h = small_layout ? 200 : 340;
  background_ = new QLabel(this);
  background_->setObjectName("DMBKGRND");
  background_->setPixmap(draw_background(w, h));
  background_->setFixedSize(w, h);
  setCentralWidget(background_);
}

void MainWindow::build_menu() {
  GuiLanguage lang = gui_language();
  for (const MenuPopupDef& popup : kMainMenu) {
    QMenu* menu = menuBar()->addMenu(menu_text(popup.id, lang));
    menu->setObjectName(control_name(popup.id));
    for (size_t i = 0; i < popup.count; ++i) {
      const MenuItemDef& item = popup.items[i];
      if (item.separator_before) menu->addSeparator();
      QAction* action = menu->addAction(menu_text(item.id, lang));
      action->setObjectName(control_name(item.id));
      action->setCheckable(item.checkable);
      for (const AcceleratorDef& acc : kMainAccelerators) {
        if (acc.command == item.id) action->setShortcut(QKeySequence(QString::fromLatin1(acc.key)));
      }
      const int id = item.id;
      connect(action, &QAction::triggered, this, [this, id] { command(id); });
    }
  }
}

void MainWindow::command(int id) {
  if (on_command_) on_command_(id);
}
