// Control and menu ids of the parameter window (template DMPARAMDLG, menu
// 103), with the specified numbers.
#pragma once

enum ParamControlId : int {
  kIdParamOk = 1,             // "OK": check and run
  kIdParamCancel = 2,         // "Cancel": close the window
  kIdInputFiles = 4000,       // editable combo: input file names
  kIdOutputFile = 4001,       // editable combo: output file name
  kIdKeys = 4002,             // editable combo: key list
  kIdInputFormat = 4003,      // drop-down list: input file format
  kIdOutputFormat = 4004,     // drop-down list: output file format
  kIdRecordLength = 4005,     // edit: record length
  kIdViewInput = 4006,        // "&View...": choose input files
  kIdViewOutput = 4007,       // "Vi&ew...": choose the output file
  kIdViewKeys = 4008,         // "Vie&w...": key field dialog
  kIdKeyLabel = 4009,         // "&Key Field:"
  kIdRecordLengthScroll = 4010,
  kIdEndDefinition = 4011,    // command: end of the definition (sent, not a control)
};

enum ParamMenuId : int {
  kCmdRecordSelection = 2100,
  kCmdRecordReconstruction = 2101,
  kCmdRecordSummation = 2102,
  kCmdIndex = 2200,
  kCmdFunctionExplanation = 2300,
  // Popups of menu 103 (ids of our own): "&Record", "Inde&x", "&Help".
  kPopupParamRecord = 9201,
  kPopupParamIndex = 9202,
  kPopupParamHelp = 9203,
};
