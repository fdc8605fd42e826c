// The loaders that turn a specification text of the work area's current
// definition into its engine block, one per text: selection (Select and
// SelectCond into selection_block), reconstruction (recon_block),
// summation (sum_block) and index keys (index_block). Each returns true
// when the block was built; on false it has shown its own message and left
// the block absent.
//
// default_block_loaders() names the loaders the program uses: each is the
// builder of the dialog that owns its syntax, so a block loaded from a
// storage file and one built by its dialog run alike. A test may put a
// loader of its own in a line.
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
