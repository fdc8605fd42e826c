// The loaders that turn a specification text of the work area's current
// definition into its engine block, one per text: selection (Select and
// SelectCond into selection_block), reconstruction (recon_block),
// summation (sum_block) and index keys (index_block). Each returns true
// when the block was built; on false it has shown its own message and left
// the block absent.
//
// default_block_loaders() names the loaders the program uses. Until the
// dialog that owns a syntax provides its builder, keep_text_loader stands
// in: it marks the block present with the item count, so the text is kept
// and saved back unchanged.
#pragma once

struct GuiWorkArea;
class Messages;

using BlockLoader = bool (*)(GuiWorkArea& area, Messages& messages);

struct BlockLoaders {
  BlockLoader selection;
  BlockLoader reconstruction;
  BlockLoader summation;
  BlockLoader index;
};

BlockLoaders default_block_loaders();

bool keep_selection_text(GuiWorkArea& area, Messages& messages);
bool keep_recon_text(GuiWorkArea& area, Messages& messages);
bool keep_sum_text(GuiWorkArea& area, Messages& messages);
bool keep_index_text(GuiWorkArea& area, Messages& messages);
