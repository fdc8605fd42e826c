// The parameter window's dialogs (param_dialogs.h). A new dialog adds one
// entry here:
//
//   d[kCmdRecordSelection] = [owner](ParamDialogContext& c) {
//     SelectionDialog dialog(c, owner);
//     return run_modal(dialog, owner);   // modal over the parameter window
//   };
#include "gui/qt/param_dialogs.h"

#include <QDialog>
#include <QPointer>
#include <string>

#include "gui/ids/param_ids.h"
#include "gui/keys/key_options.h"
#include "gui/qt/cobol_index_dialog.h"
#include "gui/qt/key_field_dialog.h"
#include "gui/qt/key_option_dialogs.h"
#include "gui/qt/owned_windows.h"
#include "gui/qt/reconstruction_dialog.h"
#include "gui/qt/selection_dialog.h"
#include "gui/qt/summation_dialog.h"
#include "gui/shell/shell_state.h"
#include "gui/workarea/name_tables.h"

namespace {

// Help buttons do nothing when the parameter window has no help service.
class NoHelp : public Help {
 public:
  void show_context(int) override {}
  void close_all() override {}
};

// While it lives, a dialog stands in the shell's open dialogs under its
// template name, so Ctrl+Tab and the main window's minimize reach it.
class Listed {
 public:
  Listed(ShellState& shell, QDialog* dialog) : shell_(shell), name_(dialog->objectName().toStdString()) {
    shell_.open_dialogs[name_] = [dialog] {
      dialog->raise();
      dialog->activateWindow();
    };
  }
  ~Listed() { shell_.open_dialogs.erase(name_); }
  Listed(const Listed&) = delete;
  Listed& operator=(const Listed&) = delete;

 private:
  ShellState& shell_;
  std::string name_;
};

int run_selection(QWidget* owner, ParamDialogContext& c) {
  NoHelp no_help;
  Help& help = c.help ? *c.help : no_help;
  QPointer<QDialog> current;
  // Expand: the key option dialog over the selection dialog, with the
  // option boxes for text input and the collating group only otherwise.
  auto key_options = [&c, &help, &current] {
    const int mode = c.area.run_input_format_code == kFmtText ? kFieldOptionsFull : kFieldOptionsCollating;
    FieldOptionDialog options(help, c.area, mode, current);
    Listed listed(c.shell, &options);
    run_modal(options, current);
  };
  SelectionDialog dialog(c.area, c.messages, help, c.input_is_text, static_cast<uint64_t>(c.record_length),
                         key_options, owner);
  current = &dialog;
  Listed listed(c.shell, &dialog);
  return run_modal(dialog, owner);
}

// A record dialog over the work area with the window's input kind and
// record length.
template <typename Dialog>
int run_record_dialog(QWidget* owner, ParamDialogContext& c) {
  NoHelp no_help;
  Dialog dialog(c.area, c.messages, c.help ? *c.help : no_help, c.input_is_text,
                static_cast<uint64_t>(c.record_length), owner);
  Listed listed(c.shell, &dialog);
  return run_modal(dialog, owner);
}

}  // namespace

ParamDialogs make_param_dialogs(QWidget* owner) {
  ParamDialogs d;
  d[kIdViewKeys] = [owner](ParamDialogContext& c) {
    return open_key_field_dialog(owner, c.param, c.area, c.shell, c.messages, c.help) ? 1 : -1;
  };
  d[kCmdRecordSelection] = [owner](ParamDialogContext& c) { return run_selection(owner, c); };
  d[kCmdRecordReconstruction] = [owner](ParamDialogContext& c) {
    return run_record_dialog<ReconstructionDialog>(owner, c);
  };
  d[kCmdRecordSummation] = [owner](ParamDialogContext& c) { return run_record_dialog<SummationDialog>(owner, c); };
  d[kCmdIndex] = [owner](ParamDialogContext& c) {
    NoHelp no_help;
    return open_index_dialog(owner, c.area, c.messages, c.help ? *c.help : no_help, &c.shell);
  };
  return d;
}
