// The parameter window's dialogs (param_dialogs.h). A new dialog adds one
// entry here:
//
//   d[kCmdRecordSelection] = [owner](ParamDialogContext& c) {
//     SelectionDialog dialog(c, owner);
//     return dialog.exec();
//   };
#include "gui/qt/param_dialogs.h"

#include "gui/param/param_ids.h"
#include "gui/qt/key_field_dialog.h"

ParamDialogs make_param_dialogs(QWidget* owner) {
  ParamDialogs d;
  d[kIdViewKeys] = [owner](ParamDialogContext& c) {
    return open_key_field_dialog(owner, c.param, c.area, c.shell, c.messages, c.help) ? 1 : -1;
  };
  return d;
}
