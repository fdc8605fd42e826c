// The run index during the merge (merge_index.cpp): the sorted index as the
// chain of blocks the merge reads in index order, and the blocks the merge
// writes back.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"
#include "engine/context/run_index.h"

struct SortContext;

// The top block of the sorted index becomes the chain. 0 / -1.
int load_block_index(SortContext* ctx);
// The next block of the index in *loaded (state 'u'): 1; none left: 0;
// failure: -1.
int kzr0p3ar(SortContext* ctx, RunBlockDescriptor* spare, RunBlockDescriptor** loaded);
// A block written back by the merge (the spill block) enters the index and
// is written. 0 / -1.
int kzr0p3aw(SortContext* ctx, RunBlockDescriptor* block);
// Replaces a link entry of the chain by the entries of its index block,
// read with `buffer`. 0 / -1.
int kzr3ixix(SortContext* ctx, RunBlockDescriptor* buffer, RunIndexNode* link);
