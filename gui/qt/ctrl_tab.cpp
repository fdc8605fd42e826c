// Ctrl+Tab between a dialog and the main window (ctrl_tab.h).
#include "gui/qt/ctrl_tab.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace {

// Adds a shortcut that swaps a dialog with the window at the end of its parent chain, looked up
// afresh at each press.
QWidget* main_window_of(QWidget* dialog) {
  QWidget* top = dialog->window();
  while (top->parentWidget()) top = top->parentWidget()->window();
  return top;
}

}  // namespace

void install_ctrl_tab(QWidget* dialog) {
  auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), dialog);
  key->setContext(Qt::WindowShortcut);
  // With the dialog as context object, the connection ends with it and the captured pointer is not
  // used afterwards.
  QObject::connect(key, &QShortcut::activated, dialog, [dialog] {
    QWidget* target = dialog->isActiveWindow() ? main_window_of(dialog) : dialog;
    target->raise();
    target->activateWindow();
  });
}
