// Ctrl+Tab in a dialog of the parameter window (the key field, selection,
// summation, reconstruction and index dialogs): when the dialog is the
// active window the main window comes to the top, otherwise the dialog
// does. Ctrl+Shift+Tab keeps its usual meaning. The main window is the
// top of the dialog's chain of owners (dialog, parameter window, main
// window).
#pragma once

class QWidget;

void install_ctrl_tab(QWidget* dialog);
