// The Environment dialog DMENV: the memory size edit with its unit, the
// work-folder combo and OK, Cancel, Help; EnvironmentPresenter holds the
// rules.
#pragma once

#include <QDialog>
#include <string>

#include "gui/environment/environment_dialog.h"
#include "gui/qt/widget_view.h"

class EnvironmentDialog : public QDialog {
  Q_OBJECT

 public:
  EnvironmentDialog(Messages& messages, Help& help, GuiWorkArea& area, const std::string& history_path,
                    QWidget* parent);

 protected:
  void reject() override { presenter_.on_cancel(); }

 private:
  WidgetView view_;
  EnvironmentPresenter presenter_;
};
