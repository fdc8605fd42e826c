// The record selection dialog DMSELDLG ("Record Selection Field"): the
// compared field, the operator, the comparing field or the self-defined
// value, Apply, the combination radios with Set Up, and the field list;
// SelectionPresenter holds its rules. Set Up opens ExpressionDialog.
//
// The parameter window opens it modally over itself with its work area,
// whether its input format is Text, and its record length (0 unknown):
//   SelectionDialog d(area, messages, help, text_input, record_length, {}, param_window);
//   d.exec();
// key_options, when given, opens the key option dialog (Expand).
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>

#include "gui/qt/widget_view.h"
#include "gui/select/selection_dialog.h"

class SelectionDialog : public QDialog {
  Q_OBJECT

 public:
  SelectionDialog(GuiWorkArea& area, Messages& messages, Help& help, bool text_input, uint64_t record_length,
                  std::function<void()> key_options, QWidget* parent);

  SelectionPresenter& presenter() { return presenter_; }

 protected:
  void reject() override { presenter_.on_cancel(); }

 private:
  WidgetView view_;
  SelectionPresenter presenter_;
};
