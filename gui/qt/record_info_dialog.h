// The record definition dialog DMREC ("Record Information"): the two field
// radios, the field-separator combo, the record-separator list and OK,
// Cancel, Help; RecordPresenter holds the rules.
#pragma once

#include <QDialog>
#include <string>

#include "gui/qt/widget_view.h"
#include "gui/record/record_dialog.h"

class RecordInfoDialog : public QDialog {
  Q_OBJECT

 public:
  RecordInfoDialog(Messages& messages, Help& help, GuiWorkArea& area, StatusPanes& panes, bool status_bar_shown,
                   const std::string& history_path, QWidget* parent);

 protected:
  void reject() override { presenter_.on_cancel(); }

 private:
  WidgetView view_;
  RecordPresenter presenter_;
};
