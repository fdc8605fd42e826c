// The COBOL index dialog and its Move dialog (cobol_index_dialog.h): the
// widgets in their layouts, each signal forwarded to one presenter step.
#include "gui/qt/cobol_index_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "gui/qt/ctrl_tab.h"
#include "gui/qt/owned_windows.h"
#include "gui/shell/shell_state.h"

namespace {

// Builds the two dialogs, passes their events to the presenters and runs them modally. In the
// index dialog the steps that may change the list go through act, which holds back the selection
// signals they cause. Move reaches the second dialog through a MoveDialogRunner, which hands back
// a target only when that dialog ends with 1. While a dialog runs, an OpenDialogEntry on the stack
// keeps it registered in the shell state, if there is one.
QString index_text(int id) {
  return QString::fromUtf8(label_text(kIndexDialogLabels, kIndexDialogLabelCount, id, gui_language()));
}
QString move_text(int id) {
  return QString::fromUtf8(label_text(kMoveDialogLabels, kMoveDialogLabelCount, id, gui_language()));
}

// While it lives, a dialog stands in the shell's open dialogs under its
// template name; the index dialog also marks the parameter window busy.
class OpenDialogEntry {
 public:
  // The stored callback keeps the bare dialog pointer, so the entry must be destroyed before the
  // dialog. Callers declare it after the dialog, which gives that order. A null shell makes the
  // entry do nothing.
  OpenDialogEntry(ShellState* shell, const char* name, QDialog* dialog, bool busy) : shell_(shell), name_(name) {
    if (shell_ == nullptr) return;
    shell_->open_dialogs[name_] = [dialog] {
      dialog->raise();
      dialog->activateWindow();
    };
    if (busy) {
      // The former value is kept and put back, so an entry made while the shell was already busy
      // does not clear the flag on its way out.
      was_busy_ = shell_->dialog_busy;
      shell_->dialog_busy = true;
      busy_ = true;
    }
  }
  ~OpenDialogEntry() {
    if (shell_ == nullptr) return;
    shell_->open_dialogs.erase(name_);
    if (busy_) shell_->dialog_busy = was_busy_;
  }
  // A copy would erase the name and restore the flag a second time, possibly while the dialog is
  // still open.
  OpenDialogEntry(const OpenDialogEntry&) = delete;
  OpenDialogEntry& operator=(const OpenDialogEntry&) = delete;

 private:
  ShellState* shell_;
  std::string name_;
  bool busy_ = false;
  bool was_busy_ = false;
};

QPushButton* button(const QString& text, int id, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(control_name(id));
  // Qt makes buttons in a dialog auto-default, so the focused one would take Enter; switching that
  // off leaves Enter to the button set as default.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// ---- DMICMOVE ----

MoveDialog::MoveDialog(Messages& messages, int current, int count, QWidget* parent)
    : QDialog(parent), view_(this, [this](int r) { done(r); }), presenter_(view_, messages, current, count) {
  setObjectName("DMICMOVE");
  setWindowTitle(move_text(kIdMoveCaption));
  auto* label = new QLabel(move_text(kIdMoveLabel), this);
  auto* edit = new QLineEdit(this);
  edit->setObjectName(control_name(kIdMoveTarget));
  // Limits the entry to four characters, so the largest number that can be typed is 9999; judging
  // the text is left to the presenter.
  edit->setMaxLength(4);
  edit->setFixedWidth(fontMetrics().horizontalAdvance("00000") + 16);
  label->setBuddy(edit);
  auto* ok = button(move_text(kIdMoveOk), kIdMoveOk, this);
  ok->setDefault(true);
  auto* cancel = button(move_text(kIdMoveCancel), kIdMoveCancel, this);
  connect(ok, &QPushButton::clicked, this, [this] { presenter_.on_ok(); });
  connect(cancel, &QPushButton::clicked, this, [this] { presenter_.on_cancel(); });

  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(edit);
  row->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* all = new QVBoxLayout(this);
  all->addLayout(row);
  all->addSpacing(6);
  all->addLayout(buttons);
  all->setSizeConstraint(QLayout::SetFixedSize);
  presenter_.on_init();
  // Follows on_init, so whatever the presenter put in the edit is selected and the first typed
  // character replaces it.
  edit->selectAll();
}

bool QtMoveRunner::run(int current, int count, int* target) {
  MoveDialog dialog(messages_, current, count, parent_);
  OpenDialogEntry entry(shell_, "DMICMOVE", &dialog, false);
  // Any result but 1 counts as not moved, and *target then keeps its old value.
  if (run_modal(dialog, parent_) != 1) return false;
  *target = dialog.target();
  return true;
}

// ---- DMIDXCOB ----

CobolIndexDialog::CobolIndexDialog(GuiWorkArea& area, Messages& messages, Help& help, QWidget* parent,
                                   MoveDialogRunner* mover, ShellState* shell)
    : QDialog(parent),
      view_(this, [this](int r) { done(r); }),
      own_mover_(messages, this, shell),
      presenter_(view_, messages, help, area, mover != nullptr ? *mover : own_mover_) {
  // own_mover_ stands before presenter_ in the class because the presenter may be given a
  // reference to it. It is built even when the caller supplies a mover.
  setObjectName("DMIDXCOB");
  install_ctrl_tab(this);
  setWindowTitle(index_text(kIdIndexCaption));

  auto* conditions = new QGroupBox(index_text(kIdIndexConditions), this);
  conditions->setObjectName(control_name(kIdIndexConditions));
  auto* keys = new QCheckBox(index_text(kIdIndexCompress), conditions);
  keys->setObjectName(control_name(kIdIndexCompress));
  auto* records = new QCheckBox(index_text(kIdRecordCompress), conditions);
  records->setObjectName(control_name(kIdRecordCompress));
  auto* switches = new QHBoxLayout(conditions);
  switches->addWidget(keys);
  switches->addSpacing(24);
  switches->addWidget(records);
  switches->addStretch(1);

  // Room for 44 digits in the dialog's font; the main key edit may grow wider but not narrower.
  const int edit_width = fontMetrics().horizontalAdvance(QString(44, QChar('0')));
  auto* main_label = new QLabel(index_text(kIdMainKeyLabel), this);
  auto* main_key = new QLineEdit(this);
  main_key->setObjectName(control_name(kIdMainKey));
  main_key->setMinimumWidth(edit_width);
  main_label->setBuddy(main_key);

  auto* list_label = new QLabel(index_text(kIdSubKeyListLabel), this);
  auto* list = new QListWidget(this);
  list->setObjectName(control_name(kIdSubKeyList));
  // Several sub keys can be selected at once, with Ctrl or Shift.
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The order of the rows carries meaning, since Move changes a sub key's place; sorting would
  // undo it.
  list->setSortingEnabled(false);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list->setMinimumHeight(fontMetrics().height() * 8);
  list_label->setBuddy(list);

  auto* add = button(index_text(kIdSubKeyAdd), kIdSubKeyAdd, this);
  auto* update = button(index_text(kIdSubKeyUpdate), kIdSubKeyUpdate, this);
  auto* remove = button(index_text(kIdSubKeyDelete), kIdSubKeyDelete, this);
  auto* move = button(index_text(kIdSubKeyMove), kIdSubKeyMove, this);
  auto* side = new QVBoxLayout;
  for (QPushButton* b : {add, update, remove, move}) side->addWidget(b);
  side->addStretch(1);

  auto* sub_label = new QLabel(index_text(kIdSubKeyLabel), this);
  auto* sub_key = new QLineEdit(this);
  sub_key->setObjectName(control_name(kIdSubKey));
  sub_label->setBuddy(sub_key);

  auto* ok = button(index_text(kIdIndexOk), kIdIndexOk, this);
  ok->setDefault(true);
  auto* cancel = button(index_text(kIdIndexCancel), kIdIndexCancel, this);
  auto* help_button = button(index_text(kIdIndexHelp), kIdIndexHelp, this);

  auto* grid = new QGridLayout;
  grid->addWidget(list_label, 0, 0);
  grid->addWidget(list, 1, 0);
  // Sits in row 1 beside the list, not beside the label in row 0, so the buttons start level with
  // the list's top edge.
  grid->addLayout(side, 1, 1);
  grid->setColumnStretch(0, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help_button);

  auto* all = new QVBoxLayout(this);
  all->addWidget(conditions);
  all->addSpacing(4);
  all->addWidget(main_label);
  all->addWidget(main_key);
  all->addSpacing(4);
  all->addLayout(grid);
  all->addSpacing(4);
  all->addWidget(sub_label);
  all->addWidget(sub_key);
  all->addSpacing(8);
  all->addLayout(buttons);

  connect(list, &QListWidget::itemSelectionChanged, this, [this] {
    // Passes on only selection changes made outside a presenter step. When Delete removes a
    // selected row, for instance, the list may signal a change while acting_ is still true, and
    // on_selection is not entered from within on_delete.
    if (!acting_) act([this] { presenter_.on_selection(); });
  });
  connect(add, &QPushButton::clicked, this, [this] { act([this] { presenter_.on_add(); }); });
  connect(update, &QPushButton::clicked, this, [this] { act([this] { presenter_.on_update(); }); });
  connect(remove, &QPushButton::clicked, this, [this] { act([this] { presenter_.on_delete(); }); });
  // With the built-in mover the Move dialog runs inside this step, so acting_ stays true until it
  // has closed and the presenter is done.
  connect(move, &QPushButton::clicked, this, [this] { act([this] { presenter_.on_move(); }); });
  connect(ok, &QPushButton::clicked, this, [this] { act([this] { presenter_.on_ok(); }); });
  // Cancel and Help are called directly, without act, so selection signals are not held back
  // during them.
  connect(cancel, &QPushButton::clicked, this, [this] { presenter_.on_cancel(); });
  connect(help_button, &QPushButton::clicked, this, [this] { presenter_.on_help(); });
  // Runs when the widgets exist and the signals are connected; act keeps any selection change made
  // while filling the list from coming back as the user's.
  act([this] { presenter_.on_init(); });
  main_key->setFocus(Qt::OtherFocusReason);
}

int open_index_dialog(QWidget* parent, GuiWorkArea& area, Messages& messages, Help& help, ShellState* shell) {
  CobolIndexDialog dialog(area, messages, help, parent, nullptr, shell);
  // Declared after the dialog so that it goes first: the name leaves open_dialogs and the busy
  // flag is restored before the dialog is destroyed.
  OpenDialogEntry entry(shell, "DMIDXCOB", &dialog, true);
  run_modal(dialog, parent);
  // The dialog's own result is dropped, so OK and Cancel look the same to the caller.
  return 1;
}
