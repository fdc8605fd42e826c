// The COBOL index dialog DMIDXCOB ("Index") and its Move dialog DMICMOVE,
// over IndexDialogPresenter and MovePresenter (gui/cobolindex/
// index_dialog.h). The widgets only forward their events; every rule is the
// presenters'. (No signals or slots of their own: the classes need no moc.)
//
//   CobolIndexDialog   the compression switches, the main key edit, the sub
//                      key list with Add, Update, Delete and Move, the sub
//                      key edit, OK, Cancel and Help.
//   MoveDialog         "Move to:" with OK and Cancel.
//   QtMoveRunner       runs MoveDialog modally for the index dialog.
//   open_index_dialog  runs the index dialog modally over the work area (the
//                      parameter window's Index command); 1 after it ran.
//                      With the shell's state given, the dialog (and its
//                      Move dialog) stands in open_dialogs under its
//                      template name while it is open, so Ctrl+Tab and the
//                      main window's minimize bring it to the top, and
//                      dialog_busy is set meanwhile.
#pragma once

#include <QDialog>

#include "gui/cobolindex/index_dialog.h"
#include "gui/qt/widget_view.h"

class MoveDialog : public QDialog {
 public:
  MoveDialog(Messages& messages, int current, int count, QWidget* parent);
  int target() const { return presenter_.target(); }

 protected:
  void reject() override { presenter_.on_cancel(); }

 private:
  WidgetView view_;
  MovePresenter presenter_;
};

struct ShellState;

class QtMoveRunner : public MoveDialogRunner {
 public:
  QtMoveRunner(Messages& messages, QWidget* parent, ShellState* shell = nullptr)
      : messages_(messages), parent_(parent), shell_(shell) {}
  bool run(int current, int count, int* target) override;

 private:
  Messages& messages_;
  QWidget* parent_;
  ShellState* shell_;
};

class CobolIndexDialog : public QDialog {
 public:
  // mover: how Move asks for the new place (nullptr: the Move dialog).
  CobolIndexDialog(GuiWorkArea& area, Messages& messages, Help& help, QWidget* parent,
                   MoveDialogRunner* mover = nullptr, ShellState* shell = nullptr);

 protected:
  void reject() override { presenter_.on_cancel(); }

 private:
  // Runs a presenter step; the list's selection signals it causes are not
  // the user's and are not passed on.
  template <typename Step>
  void act(Step step) {
    acting_ = true;
    step();
    acting_ = false;
  }

  WidgetView view_;
  QtMoveRunner own_mover_;
  IndexDialogPresenter presenter_;
  bool acting_ = false;
};

int open_index_dialog(QWidget* parent, GuiWorkArea& area, Messages& messages, Help& help,
                      ShellState* shell = nullptr);
