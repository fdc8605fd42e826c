// The record summation dialog DMSUMDLG ("Record Summation Field"): the
// Position and Length edits, the type list and Apply, the field list with
// Delete, the record contents view, and OK, Cancel, Help.
// SummationPresenter holds the rules.
//
// The parameter window opens it modally over itself with its work area,
// whether its input format is Text, and its record length (0 unknown):
//   SummationDialog d(area, messages, help, text_input, record_length, param_window);
//   d.exec();   // 1 OK, 2 Cancel
// The contents view is built by contents_view() and stays disabled until a
// record preview loads into it (SummationServices::load_preview).
#pragma once

#include <QDialog>
#include <cstdint>

#include "gui/qt/widget_view.h"
#include "gui/sum/summation_dialog.h"

class QPlainTextEdit;

class SummationDialog : public QDialog {
 public:
  SummationDialog(GuiWorkArea& area, Messages& messages, Help& help, bool text_input, uint64_t record_length,
                  QWidget* parent);

  SummationPresenter& presenter() { return presenter_; }

 protected:
  void reject() override { presenter_.on_cancel(); }

 private:
  // The record contents view, named by its id.
  QPlainTextEdit* contents_view();

  WidgetView view_;
  SummationPresenter presenter_;
};
