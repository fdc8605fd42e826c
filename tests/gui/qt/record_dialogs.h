// The record and index dialogs of a parameter window, for the widget tests
// that go through each of them in turn: the command that opens each, its
// name and buttons, a parameter window where every one of them opens, and
// the opening itself.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <vector>

#include "dialog_driver.h"
#include "gui/cobolindex/index_dialog.h"
#include "gui/ids/param_ids.h"
#include "gui/keys/key_dialog_ids.h"
#include "gui/recon/recon_ids.h"
#include "gui/select/select_ids.h"
#include "gui/sum/sum_ids.h"
#include "gui/workarea/name_tables.h"
#include "param_fixture.h"

// One dialog a parameter window opens over itself.
struct RecordDialog {
  int command;       // the parameter window's command that opens it (kIdViewKeys: its View... button)
  const char* name;  // the dialog's object name
  int cancel;        // its Cancel button
  int expand;        // its button that opens a key option dialog (0: none)
};

inline const std::vector<RecordDialog>& record_dialogs() {
  static const std::vector<RecordDialog> dialogs{
      {kIdViewKeys, "DMKEYFLD", kIdKeyFieldCancel, kIdKeyExpand},
      {kCmdRecordSelection, "DMSELDLG", kIdSelCancel, kIdSelExpand},
      {kCmdRecordReconstruction, "DMRECONDLG", kIdReconCancel, 0},
      {kCmdRecordSummation, "DMSUMDLG", kIdSumCancel, 0},
      {kCmdIndex, "DMIDXCOB", kIdIndexCancel, 0},
  };
  return dialogs;
}

// Gives the parameter window what each dialog needs to open: a record
// length, and an indexed output for the Index dialog.
inline void ready_for_record_dialogs(QWidget* param) {
  child<QLineEdit>(param, kIdRecordLength)->setText("80");
  child<QComboBox>(param, kIdOutputFormat)->setCurrentIndex(kOutputIndexedEntry);
}

// Opens the dialog from the world's parameter window (a when_up handler
// set before deals with it).
inline void open_record_dialog(ParamWorld& world, const RecordDialog& dialog) {
  if (dialog.command == kIdViewKeys) {
    click(world.param(), kIdViewKeys);
  } else {
    world.trigger(dialog.command);
  }
}
