// Control ids of the option tool's settings dialog. Each is the
// objectName of its widget, written as the decimal number.
#pragma once

enum SettingsControlId {
  kIdOk = 1,             // default push button "OK"
  kIdCancel = 2,         // push button "Cancel"
  kIdGroup = 102,        // group box "DRAVO environment"
  kIdSumOver = 401,      // drop-down list: DRAVO_SUMOVER
  kIdSumShort = 402,     // drop-down list: DRAVO_SUMSHRT
  kIdSumField = 403,     // drop-down list: DRAVO_SUMFILD
  kIdZeroCond = 404,     // drop-down list: DRAVO_ZEROCOND
};

// End codes of the dialog, which are the program's exit codes.
enum SettingsEndCode {
  kEndChecksFailed = 0,  // a start check failed (its message was shown)
  kEndCancelled = 1,     // Cancel, Escape or the close box
};
