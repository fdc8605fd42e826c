// Loading a stored selection (selection_load.h): the keys Select and
// SelectCond of a storage file through the same block builder as the
// dialog's OK; on a refusal the three members are dropped together and the
// definition loads without a selection.
#include "gui/select/selection_load.h"

#include "gui/select/selection_block.h"
#include "gui/select/selection_text.h"
#include "gui/services/messages.h"
#include "gui/text/message_ids.h"
#include "gui/workarea/work_area.h"

namespace {

bool refuse(Definition& d, Messages& messages, int message) {
  d.selection_text.reset();
  d.selection_block.reset();
  d.select_cond_text.reset();
  if (message == kSelectionMalformed) {
    messages.show(kMsgSelectionNotRead, kSevFatal);
  } else {
    messages.show(message, message == kMsgGuiLogicalError ? kSevFatal : kSevWarning);
  }
  return false;
}

}  // namespace

bool load_selection_from_storage(GuiWorkArea& area, Messages& messages) {
  Definition& d = area.current;
  if (!d.selection_text) return false;
  if (!d.select_cond_text) return refuse(d, messages, kSelectionMalformed);
  const SelectionJoinMode mode = select_cond_mode(*d.select_cond_text);
  if (mode == kJoinNone) return refuse(d, messages, kSelectionMalformed);

  const SelectionJoin join = join_selection(d.selection_text->items, mode, *d.select_cond_text);
  if (join.message != 0) return refuse(d, messages, join.message);
  EngineBlock block;
  const int message = build_selection_block(join.text, mode, &block);
  if (message != 0) return refuse(d, messages, message);
  d.selection_block = std::move(block);
  return true;
}
