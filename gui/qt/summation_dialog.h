// The record summation dialog DMSUMDLG ("Record Summation Field"): the
// Position and Length edits, the type list and Apply, the field list with
// Delete, the record contents view, and OK, Cancel, Help.
// SummationPresenter holds the rules.
//
// The parameter window opens it modally over itself with its work area,
// whether its input format is Text, and its record length (0 unknown):
//   SummationDialog d(area, messages, help, text_input, record_length, param_window);
//   run_modal(d, param_window);   // 1 OK, 2 Cancel
// The contents view shows the first records of the parameter window's
// input (its input combo, input format and record length, read from the
// parent's controls) and a mouse drag over it fills Position and Length
// (gui/preview/); without a preview it stays disabled.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

#include "gui/preview/preview_pane.h"
#include "gui/qt/widget_view.h"
#include "gui/sum/summation_dialog.h"


class SummationDialog : public QDialog {
 public:
  SummationDialog(GuiWorkArea& area, Messages& messages, Help& help, bool text_input, uint64_t record_length,
                  QWidget* parent);

  SummationPresenter& presenter() { return presenter_; }

 protected:
  void reject() override { presenter_.on_cancel(); }

 private:
  WidgetView view_;
  PreviewInput preview_input_;
  SummationPresenter presenter_;
  std::unique_ptr<PreviewPane> preview_;
};
