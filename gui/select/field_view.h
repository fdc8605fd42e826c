// The selection field view DMSELFDLG ("Record Selection Field - View"): the
// first records of the input in a contents view (gui/preview/), where a
// mouse drag fills the Position and Length edits, and OK hands both to
// the compared or the comparing field of the selection dialog.
//
// FieldViewPresenter
//   on_ok     Position, then Length, checked as numeric edits (423 naming
//             "Position" or "Length"; the offending text selected and
//             focused); the digits go into the selection dialog's compared
//             Position and Length (4102, 4103) when the target is the
//             compared field, else the comparing ones (4106, 4107); closes
//             with 1.
//   on_cancel closes with 2; nothing is written.
//   on_help   help context 1009.
// The contents view opens as every record preview does, with the picking
// kind of this dialog (field_picking.h: 4128/4129 while the work area's
// pick target is 20 or 21), set by the selection dialog's View buttons.
#pragma once

#include <cstdint>

#include "gui/services/help.h"
#include "gui/services/messages.h"
#include "gui/text/labels.h"
#include "gui/view/view.h"

enum FieldViewControlId : int {
  kIdFieldViewOk = 1,
  kIdFieldViewCancel = 2,
  kIdFieldViewHelp = 4117,       // "&Help"
  kIdFieldViewContents = 4123,   // "&Contents:" (the record preview)
  kIdFieldViewPosition = 4128,   // "&Position:"
  kIdFieldViewLength = 4129,     // "&Length:"
  kIdFieldViewCaption = 4189,    // "Record Selection Field - View" (our own number)
};

constexpr int kHelpSelectionFieldView = 1009;

extern const LabelEntry kFieldViewLabels[];
extern const size_t kFieldViewLabelCount;

class FieldViewPresenter {
 public:
  // selection: the selection dialog's controls; target: 20 compared field,
  // 21 comparing field.
  FieldViewPresenter(View& view, Messages& messages, Help& help, View& selection, uint32_t target)
      : view_(view), messages_(messages), help_(help), selection_(selection), target_(target) {}

  void on_ok();
  void on_cancel() { view_.close(2); }
  void on_help() { help_.show_context(kHelpSelectionFieldView); }

 private:
  View& view_;
  Messages& messages_;
  Help& help_;
  View& selection_;
  uint32_t target_;
};
