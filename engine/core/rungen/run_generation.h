// Run generation by replacement selection (a tournament tree of losers over
// the slots of the sort area).
#pragma once

#include <cstdint>

struct SortContext;
struct RunBlockDescriptor;

// input_block_proc during run generation: the block comes back with status 0
// (consumed) or -1 (failure, reported).
RunBlockDescriptor* kzr1rton(SortContext* ctx, RunBlockDescriptor* block);

// Builds the tree over all slot_count slots from sort_area and writes the
// winner into the run block. 0.
int build_replacement_tree(SortContext* ctx);

// Writes the next m winners into the run (blocks handed on as they fill).
// 0 after m records, the number still missing when the tree ran empty
// first, -1 when a block could not be written or taken.
int64_t drain_replacement_tree(SortContext* ctx, uint64_t m);

// slot_count = next_run_count; builds the tree over the slots of the
// next-run list whose head the caller has put into sort_area, and writes the
// winner into the run block. 0.
int rebuild_tree_from_next_run(SortContext* ctx);

// Run length control of run generation for n slots and b records per work
// block: n - (b + 1 - b*b/n), in integer arithmetic, clamped to [1, n-1] (the
// unclamped value leaves that range when b is large against n).
uint32_t next_run_limit_for(uint64_t n, uint64_t records_per_block);
