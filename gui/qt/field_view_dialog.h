// The selection field view DMSELFDLG ("Record Selection Field - View"):
// Position and Length edits, the record contents view and OK, Cancel,
// Help; FieldViewPresenter holds its rules and PreviewPane its contents
// view. The selection dialog opens it modally over itself for the compared
// or comparing field (the work area's pick target, 20 or 21):
//   FieldViewDialog d(area, messages, help, selection_view, preview, selection_dialog);
//   run_modal(d, owner);   // modal over its owner alone (owned_windows.h)
#pragma once

#include <QDialog>
#include <memory>

#include "gui/preview/preview_pane.h"
#include "gui/qt/widget_view.h"
#include "gui/select/field_view.h"

class FieldViewDialog : public QDialog {
  Q_OBJECT

 public:
  FieldViewDialog(GuiWorkArea& area, Messages& messages, Help& help, View& selection, const PreviewInput& preview,
                  QWidget* parent);

 protected:
  void reject() override { presenter_.on_cancel(); }

 private:
  WidgetView view_;
  FieldViewPresenter presenter_;
  std::unique_ptr<PreviewPane> preview_;
};
