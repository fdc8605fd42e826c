// The parameter window's dialogs (param_dialogs.h). A new dialog adds one
// entry here:
//
//   d[kCmdRecordSelection] = [owner](ParamDialogContext& c) {
//     SelectionDialog dialog(c, owner);
//     return dialog.exec();
//   };
#include "gui/qt/param_dialogs.h"

#include "gui/param/param_ids.h"

ParamDialogs make_param_dialogs(QWidget* owner) {
  (void)owner;
  ParamDialogs d;
  return d;
}
