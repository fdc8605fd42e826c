// Loading a stored selection: the conditions split from the key Select and
// the combination of SelectCond, as the storage loader left them in the
// work area's current definition, joined and built into the selection
// block.
//
//   load_selection_from_storage
//       a BlockLoader (gui/storage/block_loaders.h). Without a SelectCond,
//       with one that names no combination, or with texts no dialog writes
//       (references outside C1..Cn, an expression that does not parse, a
//       missing type, an unclosed quote, doubled separators, both n and w):
//       message 706 (severity 5). A condition the block builder refuses
//       shows the builder's message (455, 456, 452, 459 at severity 4; 1057
//       at 5); an expansion too large for memory shows 445. After any
//       failure the conditions, the block and the SelectCond are dropped,
//       so the definition loads without a selection.
#pragma once

class Messages;
struct GuiWorkArea;

bool load_selection_from_storage(GuiWorkArea& area, Messages& messages);
