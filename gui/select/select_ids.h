// Control ids of the record selection dialog (template DMSELDLG) and of
// its expression dialog (DMSELSDLG), with the specified numbers.
#pragma once

enum SelectControlId : int {
  kIdSelOk = 1,
  kIdSelCancel = 2,
  kIdSelFieldPair = 4100,          // radio "A pair of Compared Field and Comparing Field (&B)"
  kIdSelFieldValue = 4101,         // radio "A pair of Compared Field and &Self-defined Value"
  kIdSelComparedPosition = 4102,   // edit "&Position:"
  kIdSelComparedLength = 4103,     // edit "&Length:"
  kIdSelComparedType = 4104,       // drop-down list "&Type:"
  kIdSelOperator = 4105,           // drop-down list "Co&mparison Operator:"
  kIdSelComparingPosition = 4106,  // edit "Positio&n:"
  kIdSelComparingLength = 4107,    // edit "Len&gth:"
  kIdSelComparingType = 4108,      // drop-down list "Typ&e:"
  kIdSelValue = 4109,              // edit "&Value:"
  kIdSelCode = 4110,               // drop-down list "&Code:"
  kIdSelApply = 4111,              // "Appl&y"
  kIdSelOr = 4112,                 // radio "O&R for All"
  kIdSelAnd = 4113,                // radio "&AND for All"
  kIdSelOther = 4114,              // radio "&Other"
  kIdSelSetUp = 4115,              // "Set &Up..."
  kIdSelList = 4116,               // list "&Field List:" (also the expression dialog's list)
  kIdSelHelp = 4117,               // "&Help"
  kIdSelDelete = 4118,             // "&Delete"
  kIdSelExpand = 4121,             // "E&xpand..."
  kIdSelExpression = 4122,         // expression dialog: edit "&Logical Expression:"
  kIdSelViewCompared = 4124,       // "V&iew..." (field view, disabled until the record preview exists)
  kIdSelViewComparing = 4125,      // "Vie&w..."
};

// Help contexts.
constexpr int kHelpSelection = 1008;
constexpr int kHelpSelectionExpression = 1010;
