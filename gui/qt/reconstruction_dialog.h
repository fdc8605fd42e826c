// The record reconstruction dialog DMRECONDLG ("Record Reconstruction
// Field"): the input field's Position and Length with their Apply, the
// self-defined value with its type, length and code and their Apply, the
// field list with Delete, the record contents view, and OK, Cancel, Help.
// ReconPresenter holds the rules.
//
// The parameter window opens it modally over itself with its work area,
// whether its input format is Text, and its record length (0 unknown):
//   ReconstructionDialog d(area, messages, help, text_input, record_length, param_window);
//   d.exec();   // 1 OK (also after a refused build), 2 Cancel
// The contents view is built by contents_view() and stays disabled until a
// record preview loads into it (ReconServices::load_preview).
#pragma once

#include <QDialog>
#include <cstdint>

#include "gui/qt/widget_view.h"
#include "gui/recon/recon_dialog.h"

class QPlainTextEdit;

class ReconstructionDialog : public QDialog {
 public:
  ReconstructionDialog(GuiWorkArea& area, Messages& messages, Help& help, bool text_input, uint64_t record_length,
                       QWidget* parent);

  ReconPresenter& presenter() { return presenter_; }

 protected:
  void reject() override { presenter_.on_cancel(); }

 private:
  // The record contents view, named by its id.
  QPlainTextEdit* contents_view();

  WidgetView view_;
  ReconPresenter presenter_;
};
