// Merge phase of a sort through work files (merge_phase.cpp,
// merge_room.cpp, merge_index.cpp; the plain movers in merge_movers.h).
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"
#include "engine/context/run_index.h"

struct SortContext;

// Prepares the merge (mover, entry pool, output buffers, buffers, the first
// blocks). 0 / -1.
int kzr23prg(SortContext* ctx);
// output_block_proc of a sort through work files: fills the block with the
// next records (record count, current position, end of data); status -1
// on failure; a block with no records after the end ends the output.
RunBlockDescriptor* merge_get_record(SortContext* ctx, RunBlockDescriptor* block);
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
// Leaves an empty buffer at the head of the active list. 0 / -1.
int make_merge_room(SortContext* ctx);
// A loaded buffer's current list (one node per record) and free list.
void build_record_nodes(SortContext* ctx, RunBlockDescriptor* buffer);
