// WidgetView: the view interface over widgets found by objectName (see
// widget_view.h). Each operation tries the widget kinds it fits, in turn.
#include "gui/qt/widget_view.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>

// Lets callers that know only numeric ids and std::string drive Qt widgets and actions. The
// operations on a control look it up afresh through control() and cast the result to the kinds
// they support, so no control pointer is held between calls and a null or unsuitable result falls
// through without effect. Text crosses the boundary through qs() and us(). set_checked() and
// set_list() silence the control's signals while they change it; set_text() and select() do not,
// so handlers connected to the control can run inside those two calls.
WidgetView::WidgetView(QWidget* root, std::function<void(int)> closer) : root_(root), closer_(std::move(closer)) {}

QObject* WidgetView::control(int id) const {
  // root_ is a QPointer and turns null once the widget is destroyed, so a late call finds no
  // control instead of following a dangling pointer.
  if (!root_) return nullptr;
  // A menu item and a tool-bar button may share a command id: the menu
  // item is the control.
  if (QAction* action = root_->findChild<QAction*>(control_name(id))) return action;
  return root_->findChild<QObject*>(control_name(id));
}

std::string WidgetView::text(int id) {
  QObject* c = control(id);
  if (auto* e = qobject_cast<QLineEdit*>(c)) return us(e->text());
  if (auto* b = qobject_cast<QComboBox*>(c)) return us(b->currentText());
  // A list can hold rows and still have no current item, so the pointer is tested before its text
  // is read.
  if (auto* l = qobject_cast<QListWidget*>(c)) return l->currentItem() ? us(l->currentItem()->text()) : std::string();
  if (auto* p = qobject_cast<QPlainTextEdit*>(c)) return us(p->toPlainText());
  if (auto* a = qobject_cast<QAbstractButton*>(c)) return us(a->text());
  if (auto* t = qobject_cast<QLabel*>(c)) return us(t->text());
  if (auto* m = qobject_cast<QAction*>(c)) return us(m->text());
  return {};
}

void WidgetView::set_text(int id, const std::string& s) {
  QObject* c = control(id);
  if (auto* e = qobject_cast<QLineEdit*>(c)) {
    e->setText(qs(s));
  } else if (auto* b = qobject_cast<QComboBox*>(c)) {
    if (b->isEditable()) {
      b->setEditText(qs(s));
    } else {
      // A fixed drop-down can only show one of its items: findText() gives -1 for any other text,
      // and index -1 leaves nothing chosen.
      b->setCurrentIndex(b->findText(qs(s)));
    }
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(c)) {
    p->setPlainText(qs(s));
  } else if (auto* a = qobject_cast<QAbstractButton*>(c)) {
    a->setText(qs(s));
  } else if (auto* t = qobject_cast<QLabel*>(c)) {
    t->setText(qs(s));
  } else if (auto* m = qobject_cast<QAction*>(c)) {
    m->setText(qs(s));
  }
}

void WidgetView::enable(int id, bool on) {
  QObject* c = control(id);
  if (auto* w = qobject_cast<QWidget*>(c)) w->setEnabled(on);
  if (auto* m = qobject_cast<QAction*>(c)) m->setEnabled(on);
}

bool WidgetView::checked(int id) {
  QObject* c = control(id);
  if (auto* a = qobject_cast<QAbstractButton*>(c)) return a->isChecked();
  if (auto* m = qobject_cast<QAction*>(c)) return m->isChecked();
  return false;
}

void WidgetView::set_checked(int id, bool on) {
  QObject* c = control(id);
  if (auto* a = qobject_cast<QAbstractButton*>(c)) {
    // Keeps toggled() from reaching handlers, so a state set by the program is not taken for a
    // user's click.
    QSignalBlocker block(a);
    a->setChecked(on);
  }
  if (auto* m = qobject_cast<QAction*>(c)) {
    QSignalBlocker block(m);
    m->setChecked(on);
  }
}

void WidgetView::show(int id, bool on) {
  QObject* c = control(id);
  if (auto* w = qobject_cast<QWidget*>(c)) w->setVisible(on);
  if (auto* m = qobject_cast<QAction*>(c)) m->setVisible(on);
}

std::vector<std::string> WidgetView::list_items(int id) {
  std::vector<std::string> items;
  QObject* c = control(id);
  if (auto* b = qobject_cast<QComboBox*>(c)) {
    for (int i = 0; i < b->count(); ++i) items.push_back(us(b->itemText(i)));
  } else if (auto* l = qobject_cast<QListWidget*>(c)) {
    for (int i = 0; i < l->count(); ++i) items.push_back(us(l->item(i)->text()));
  }
  return items;
}

void WidgetView::set_list(int id, const std::vector<std::string>& items) {
  QObject* c = control(id);
  if (auto* b = qobject_cast<QComboBox*>(c)) {
    QSignalBlocker block(b);
    // The typed text has to be read before clear(), which empties the edit field along with the
    // items.
    QString keep = b->isEditable() ? b->currentText() : QString();
    b->clear();
    for (const std::string& s : items) b->addItem(qs(s));
    if (b->isEditable()) {
      // The first item added to an empty combo box becomes current and fills the edit. Index -1
      // undoes this and clears the edit, so it must come before the kept text is put back.
      b->setCurrentIndex(-1);
      b->setEditText(keep);
    } else {
      // A refilled drop-down has no choice until the caller makes one with select().
      b->setCurrentIndex(-1);
    }
  } else if (auto* l = qobject_cast<QListWidget*>(c)) {
    // The old selection disappears without a signal, so the caller must itself update whatever
    // depends on it.
    QSignalBlocker block(l);
    l->clear();
    for (const std::string& s : items) l->addItem(qs(s));
  }
}

std::vector<int> WidgetView::selected(int id) {
  std::vector<int> rows;
  QObject* c = control(id);
  if (auto* b = qobject_cast<QComboBox*>(c)) {
    // In an editable box the index can outlast the text: with "abc" current and "abcd" typed, no
    // row is reported.
    if (b->currentIndex() >= 0 && (!b->isEditable() || b->itemText(b->currentIndex()) == b->currentText())) {
      rows.push_back(b->currentIndex());
    }
  } else if (auto* l = qobject_cast<QListWidget*>(c)) {
    for (int i = 0; i < l->count(); ++i) {
      if (l->item(i)->isSelected()) rows.push_back(i);
    }
  }
  return rows;
}

void WidgetView::select(int id, const std::vector<int>& rows) {
  QObject* c = control(id);
  if (auto* b = qobject_cast<QComboBox*>(c)) {
    // A combo box holds one choice, so rows after the first are ignored.
    b->setCurrentIndex(rows.empty() ? -1 : rows.front());
  } else if (auto* l = qobject_cast<QListWidget*>(c)) {
    l->clearSelection();
    for (int r : rows) {
      if (r >= 0 && r < l->count()) l->item(r)->setSelected(true);
    }
    if (!rows.empty() && rows.front() >= 0 && rows.front() < l->count()) {
      // NoUpdate moves the current row without touching the selection just built from all the
      // rows.
      l->setCurrentRow(rows.front(), QItemSelectionModel::NoUpdate);
    }
  }
}

void WidgetView::focus(int id) {
  if (auto* w = qobject_cast<QWidget*>(control(id))) w->setFocus(Qt::OtherFocusReason);
}

void WidgetView::select_all(int id) {
  QObject* c = control(id);
  if (auto* e = qobject_cast<QLineEdit*>(c)) e->selectAll();
  if (auto* b = qobject_cast<QComboBox*>(c)) {
    // lineEdit() is null for a combo box that is not editable.
    if (b->lineEdit()) b->lineEdit()->selectAll();
  }
}

void WidgetView::set_title(const std::string& s) {
  if (root_) root_->setWindowTitle(qs(s));
}

void WidgetView::close(int result) {
  // Without a closer the root is closed directly and the result is dropped.
  if (closer_) {
    closer_(result);
  } else if (root_) {
    root_->close();
  }
}
