// Merge phase of a sort through work files (merge_phase.cpp). The run
// index it reads is merge_index.h, the making of room merge_room.h, the
// plain movers merge_movers.h.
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
// A loaded buffer's current list (one node per record) and free list.
void build_record_nodes(SortContext* ctx, RunBlockDescriptor* buffer);
