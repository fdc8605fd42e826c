// Control ids of the record summation dialog (template DMSUMDLG), with the
// specified numbers, and its help context.
#pragma once

enum SummationControlId : int {
  kIdSumOk = 1,
  kIdSumCancel = 2,
  kIdSumPosition = 4300,   // edit "&Position:"
  kIdSumLength = 4301,     // edit "&Length:"
  kIdSumContents = 4302,   // read-only edit "&Contents:" (the record preview)
  kIdSumType = 4303,       // drop-down list, labelled by 4309 "&Type:"
  kIdSumApply = 4304,      // default button "Appl&y"
  kIdSumList = 4305,       // list "&Field List:" (multiple selection, not sorted)
  kIdSumHelp = 4306,       // "&Help"
  kIdSumDelete = 4307,     // "&Delete"
  kIdSumTypeLabel = 4309,  // static "&Type:"
  kIdSumCaption = 4390,    // "Record Summation Field" (our own number)
};

constexpr int kHelpSummation = 1012;
