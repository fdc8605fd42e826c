// The merge of the runs of a run generation divided into parts
// (part_merge.cpp): the parts one after the other, each part's runs merged
// in groups on the helpers and the groups merged on the request's thread.
#pragma once

#include "dravonix/dvxplugin.h"

struct SortContext;

// Whether the merge of parts takes the runs made in parts: false when their
// buffers would take more memory than the merge through the run index
// would (that merge then takes them), or there are no lists of them.
bool part_merge_wanted(SortContext* ctx);

// Prepares the merge of parts after the end of input (instead of the index
// sort and kzr23prg): the record mover and output buffers, the runs'
// buffers, the first part's groups. 0, or -1 after a failure (reported).
// REQUIRES: part_merge_wanted.
int part_merge_prepare(SortContext* ctx);

// output_block_proc of the merge of parts: fills the block with the next
// records as merge_get_record does; after the last record the statistics,
// the removal of the work files and the phase-3 time, then an empty block.
RunBlockDescriptor* part_merge_get_record(SortContext* ctx, RunBlockDescriptor* block);

// Every group's job back and the merge's memory freed. Safe to call when
// there is none, and repeatedly.
void part_merge_end(SortContext* ctx);
