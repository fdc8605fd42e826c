// The About box DMVERSION ("About Dravonix"): icon, product title,
// version, two lines, and the memory figures filled by AboutPresenter.
#pragma once

#include <QDialog>

#include "gui/qt/widget_view.h"
#include "gui/services/system_services.h"
#include "gui/shell/about.h"

class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  AboutDialog(Memory& memory, QWidget* parent);

 protected:
  // Closing the box ends it as OK does.
  void reject() override { presenter_.on_ok(); }

 private:
  WidgetView view_;
  AboutPresenter presenter_;
};
