// The record selection dialog DMSELDLG ("Record Selection Field"): the
// compared field, the operator, the comparing field or the self-defined
// value, Apply, the combination radios with Set Up, and the field list;
// SelectionPresenter holds its rules. Set Up opens ExpressionDialog.
//
// The parameter window opens it modally over itself with its work area,
// whether its input format is Text, and its record length (0 unknown):
//   SelectionDialog d(area, messages, help, text_input, record_length, {}, param_window);
//   run_modal(d, owner);   // modal over its owner alone (owned_windows.h)
// key_options, when given, opens the key option dialog (Expand); run_sub,
// when given, runs the field view and expression sub-dialogs modally over
// this dialog (the parameter window lists them among its open dialogs
// meanwhile, as its other dialogs), else run_modal does. The View
// buttons open the selection field view (gui/qt/field_view_dialog.h) over
// the record preview of the parameter window's input: its input combo,
// input format and record length, read from the parent's controls (the
// parameter window), unless set_preview_input names the input.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>

#include "gui/preview/preview_pane.h"
#include "gui/qt/widget_view.h"
#include "gui/select/selection_dialog.h"

class SelectionDialog : public QDialog {
  Q_OBJECT

 public:
  using SubDialogRunner = std::function<void(QDialog& sub, QWidget* over)>;
  SelectionDialog(GuiWorkArea& area, Messages& messages, Help& help, bool text_input, uint64_t record_length,
                  std::function<void()> key_options, QWidget* parent, SubDialogRunner run_sub = {});

  SelectionPresenter& presenter() { return presenter_; }
  void set_preview_input(const PreviewInput& input) { preview_input_ = input; }

 protected:
  void reject() override { presenter_.on_cancel(); }

 private:
  void run_sub_dialog(QDialog& sub);

  WidgetView view_;
  SubDialogRunner run_sub_;
  PreviewInput preview_input_;
  SelectionPresenter presenter_;
};
