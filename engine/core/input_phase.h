// Input phase of a sort (input_phase.cpp).
//
// kzr1main is the input_block_proc from the run set-up until the first record
// that finds the sort area full: it turns every kept record of a block into a
// SortRecord in the next free slot. When the area is full it prepares the
// work files, builds the replacement tree and hands over to kzr1rton
// (run_generation.h). kzr2qsrt (inmemory_sort.h) sorts the slot pointers
// when the whole input stayed in memory.
#pragma once

struct SortContext;
struct RunBlockDescriptor;

// Takes the records of a full input block; returns the block with status 0
// (consumed) or -1 (failure, reported).
RunBlockDescriptor* kzr1main(SortContext* ctx, RunBlockDescriptor* block);

