// The two key option dialogs' windows; the presenters of
// gui/keys/key_options.h hold the rules.
//   KeyItemAllDialog   DMDEFKEY "Key Item for All": the equal-key, order,
//                      option and collating groups and the note that all but
//                      the equal-key group apply only without key fields.
//   FieldOptionDialog  DMHIFLD (the four option boxes and the collating
//                      group) or DMHIFLDB (the collating group only) "Key
//                      Option for Order".
#pragma once

#include <QDialog>

#include "gui/keys/key_options.h"
#include "gui/qt/widget_view.h"

class KeyItemAllDialog : public QDialog {
  Q_OBJECT

 public:
  KeyItemAllDialog(Help& help, GuiWorkArea& area, StatusPanes& panes, QWidget* parent);

 protected:
  void reject() override { presenter_.on_cancel(); }

 private:
  WidgetView view_;
  DefaultKeyPresenter presenter_;
};

class FieldOptionDialog : public QDialog {
  Q_OBJECT

 public:
  FieldOptionDialog(Help& help, GuiWorkArea& area, int mode, QWidget* parent);

 protected:
  void reject() override { presenter_.on_cancel(); }

 private:
  WidgetView view_;
  FieldOptionPresenter presenter_;
};
