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
#include "gui/qt/listed_dialog.h"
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

int run_selection(QWidget* owner, ParamDialogContext& c) {
  NoHelp no_help;
  Help& help = c.help ? *c.help : no_help;
  QPointer<QDialog> current;
  // Expand: the key option dialog over the selection dialog, with the
  // option boxes for text input and the collating group only otherwise.
  auto key_options = [&c, &help, &current] {
    const int mode = c.area.run_input_format_code == kFmtText ? kFieldOptionsFull : kFieldOptionsCollating;
    FieldOptionDialog options(help, c.area, mode, current);
    ListedDialog listed(c.shell, &options);
    run_modal(options, current);
  };
  // The field view and the expression dialog are listed while they run,
  // as the key option dialog is.
  auto run_sub = [&c](QDialog& sub, QWidget* over) {
    ListedDialog listed(c.shell, &sub);
    run_modal(sub, over);
  };
  SelectionDialog dialog(c.area, c.messages, help, c.input_is_text, static_cast<uint64_t>(c.record_length),
                         key_options, owner, run_sub);
  current = &dialog;
  ListedDialog listed(c.shell, &dialog);
  return run_modal(dialog, owner);
}

// A record dialog over the work area with the window's input kind and
// record length.
template <typename Dialog>
int run_record_dialog(QWidget* owner, ParamDialogContext& c) {
  NoHelp no_help;
  Dialog dialog(c.area, c.messages, c.help ? *c.help : no_help, c.input_is_text,
                static_cast<uint64_t>(c.record_length), owner);
  ListedDialog listed(c.shell, &dialog);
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
