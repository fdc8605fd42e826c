// The expression dialog DMSELSDLG ("Record Selection Field - Field
// Combination"): the conditions as C1..Cn, the logical expression edit and
// the example box; ExpressionPresenter holds its rules.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "gui/qt/widget_view.h"
#include "gui/select/selection_dialog.h"

class ExpressionDialog : public QDialog {
  Q_OBJECT

 public:
  ExpressionDialog(Messages& messages, Help& help, const std::vector<std::string>& conditions, std::string* pending,
                   QWidget* parent);

 protected:
  void reject() override { presenter_.on_cancel(); }

 private:
  WidgetView view_;
  ExpressionPresenter presenter_;
};
