// The dialogs the parameter window opens from its menu and its key View
// button, by command: 4008 key field, 2100 record selection, 2101 record
// reconstruction, 2102 record summation, 2200 index. Each runs modally over
// the work area (ParamDialogContext) with the parameter window as owner and
// returns its result (1 OK, 2 Cancel, negative when it could not start).
// A command with no dialog here shows message 500 naming the dialog.
#pragma once

#include <QWidget>

#include "gui/param/param_presenter.h"

ParamDialogs make_param_dialogs(QWidget* owner);
