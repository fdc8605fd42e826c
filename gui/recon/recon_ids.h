// Control ids of the record reconstruction dialog (template DMRECONDLG),
// with the specified numbers, and its help context.
#pragma once

enum ReconControlId : int {
  kIdReconOk = 1,
  kIdReconCancel = 2,
  kIdReconPosition = 4200,      // edit: field position
  kIdReconLength = 4201,        // edit: field length
  kIdReconApplyField = 4202,    // default button "Appl&y": add the field entry
  kIdReconContents = 4203,      // read-only edit: the record preview
  kIdReconValue = 4204,         // edit "&Value:"
  kIdReconType = 4205,          // drop-down list "&Type:"
  kIdReconValueLength = 4206,   // edit "Len&gth:"
  kIdReconApplyValue = 4207,    // "&Apply": add the value entry
  kIdReconCode = 4208,          // drop-down list "C&ode:"
  kIdReconList = 4209,          // list "&Field List:" (multiple selection, unsorted)
  kIdReconHelp = 4210,          // "&Help"
  kIdReconDelete = 4211,        // "&Delete"
  // Texts without a control id of their own (our own numbers).
  kIdReconCaption = 4290,       // "Record Reconstruction Field"
  kIdReconFieldGroup = 4291,    // group of the input field
  kIdReconValueGroup = 4292,    // group of the self-defined value
};

constexpr int kHelpReconstruction = 1011;
