// The key field dialog DMKEYFLD ("Key Field"): position and length edits,
// the type list, the order radios, Expand and Apply, the field list with
// Delete, the record contents view, and OK, Cancel, Help. KeyFieldPresenter
// holds the rules.
//
//   open_key_field_dialog(owner, param, area, state, messages, help)
//       what the parameter window's "Vie&w..." button beside the key combo
//       does: hands the dialog the key text, record length and input format
//       of the parameter window's controls, runs it modally (listed in the
//       shell's open dialogs as DMKEYFLD, its option dialog as DMHIFLD or
//       DMHIFLDB, while they are open) and lets its OK write the key combo.
//       Returns true when the dialog ran (also when a malformed key text
//       closed it at once after its message). The contents view shows the
//       first records of the input named by the parameter window's input
//       combo, format and record length; dragging over it fills the
//       position and length edits (gui/preview/). Without a help service the
//       Help buttons do nothing. The parameter window's button 4008 runs it
//       (gui/qt/param_dialogs.cpp).
#pragma once

#include <QDialog>
#include <string>

#include <memory>

#include "gui/keys/key_field.h"
#include "gui/preview/preview_pane.h"
#include "gui/qt/widget_view.h"
#include "gui/shell/shell_state.h"

class KeyFieldDialog : public QDialog {
  Q_OBJECT

 public:
  // preview: the input whose first records the contents view shows
  // (nothing shows without a name, format and record length).
  KeyFieldDialog(Messages& messages, Help& help, GuiWorkArea& area, KeyFieldHost& host, const std::string& key_text,
                 QWidget* parent, const PreviewInput& preview = {});
  // false when the key text was refused: the dialog is not to be run.
  bool ready() const { return ready_; }

 protected:
  void reject() override { presenter_.on_cancel(); }

 private:
  WidgetView view_;
  KeyFieldPresenter presenter_;
  std::unique_ptr<PreviewPane> preview_;
  bool ready_ = false;
};

bool open_key_field_dialog(QWidget* owner, View& param, GuiWorkArea& area, ShellState& state, Messages& messages,
                           Help* help);
