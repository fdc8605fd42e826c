// The record reconstruction dialog DMRECONDLG ("Record Reconstruction
// Field"): a presenter over the view, the messages and the work area's
// current definition.
//
//   on_init                the type list ("ASCII(asc)" alone for Text
//                          input, else asc pdl zdl fbi ufb) and the code
//                          list (no "Decimal Number" for Text input), asc
//                          and "Character-string" selected; the stored
//                          entries (as many as the stored block counts);
//                          Delete and both Apply buttons off; the contents
//                          view on only when a preview loads into it
//   on_field_changed       field Apply on exactly when Position and Length
//                          hold text
//   on_value_changed       value Apply on exactly when Value and its Length
//                          hold text
//   on_list_changed        Delete on exactly when an entry is selected
//   on_apply_field         check_recon_field (443, 444, 424 with focus)
//   on_apply_value         check_recon_value (459, 450, 452, 453, 560 with
//                          focus; a list only takes the focus)
//                          Either Apply puts the entry before the first
//                          selected entry, or at the end, empties its edits
//                          and gives Position the focus.
//   on_delete              removes the selected entries (446 when none)
//   on_ok                  535 for filled edits of either entry; no entries:
//                          no reconstruction; more than 2794: 445, nothing
//                          stored and the dialog stays; an entry the builder
//                          refuses: its message, nothing stored and the
//                          dialog closes; else the entries and their block
//                          are stored
//   on_cancel              closes; the work area keeps what it holds
//
// Entries, value images and the block are sized from their contents: a long
// value is kept whole in its entry and cut to its length in the image.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gui/recon/recon_ids.h"
#include "gui/services/help.h"
#include "gui/services/messages.h"
#include "gui/text/labels.h"
#include "gui/view/view.h"
#include "gui/workarea/work_area.h"

extern const LabelEntry kReconLabels[];
extern const size_t kReconLabelCount;

std::vector<std::string> recon_type_texts(bool text_input);

struct ReconServices {
  Messages& messages;
  Help& help;
  // Shows the input's first records in the contents view; empty, or false
  // when nothing could be shown, leaves the view disabled.
  std::function<bool()> load_preview;
};

class ReconPresenter {
 public:
  ReconPresenter(View& view, GuiWorkArea& area, ReconServices services, bool text_input, uint64_t record_length);

  void on_init();
  void on_field_changed();
  void on_value_changed();
  void on_list_changed();
  void on_apply_field();
  void on_apply_value();
  void on_delete();
  void on_ok();
  void on_cancel() { view_.close(2); }
  void on_help() { services_.help.show_context(kHelpReconstruction); }

 private:
  // Shows a refused check's message and moves to its control; false then.
  bool accepted(int message, const MessageParams& params, int control);
  void insert(const std::string& entry);
  void release();

  View& view_;
  GuiWorkArea& area_;
  ReconServices services_;
  bool text_input_;
  uint64_t record_length_;
};
