// The record summation dialog DMSUMDLG ("Record Summation Field"): a
// presenter over the view, the messages and the work area's current
// definition.
//
//   on_init          the type list ("ASCII(asc)" alone for Text input, else
//                    pdl, zdl, fbi and ufb with pdl selected), the stored
//                    items (as many as the stored block counts), Delete and
//                    Apply off, the contents view on only when a preview
//                    loads into it
//   on_edit_changed  Apply on exactly when Position and Length hold text
//   on_list_changed  Delete on exactly when an entry is selected
//   on_apply         the field's checks (check_summation_entry: 443, 444,
//                    424 with its focus); the item goes before the first
//                    selected entry, or to the end; the edits are emptied
//                    and Position takes the focus
//   on_delete        removes the selected entries (446 when none)
//   on_ok            535 for a filled Position and Length; no entries: no
//                    summation; more than 4096: 445 and the dialog stays;
//                    else the items and their block are stored
//   on_cancel        closes; the work area keeps what it holds
//
// The stored items are sized from their texts: a position typed as a run
// of zeros is kept whole ("0000000000000.16pdl").
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gui/services/help.h"
#include "gui/services/messages.h"
#include "gui/sum/sum_ids.h"
#include "gui/text/labels.h"
#include "gui/view/view.h"
#include "gui/workarea/work_area.h"

extern const LabelEntry kSummationLabels[];
extern const size_t kSummationLabelCount;

// Most fields the dialog stores.
constexpr size_t kMostSummationFields = 4096;

// The type list of the dialog.
std::vector<std::string> summation_type_texts(bool text_input);

struct SummationServices {
  Messages& messages;
  Help& help;
  // Shows the input's first records in the contents view; empty, or false
  // when nothing could be shown, leaves the view disabled.
  std::function<bool()> load_preview;
};

class SummationPresenter {
 public:
  SummationPresenter(View& view, GuiWorkArea& area, SummationServices services, bool text_input,
                     uint64_t record_length);

  void on_init();
  void on_edit_changed();
  void on_list_changed();
  void on_apply();
  void on_delete();
  void on_ok();
  void on_cancel() { view_.close(2); }
  void on_help() { services_.help.show_context(kHelpSummation); }

 private:
  // Row of kSummationTypes for the type list's selection.
  int type_row();

  View& view_;
  GuiWorkArea& area_;
  SummationServices services_;
  bool text_input_;
  uint64_t record_length_;
};
