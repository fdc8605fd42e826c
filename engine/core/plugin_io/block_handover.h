// Buffer hand-overs between the input/output sides and the sort phases
// (block_handover.cpp); the end of input, kzr7ieod, is sort_control.h.
#pragma once

struct SortContext;
struct RunBlockDescriptor;

// A full input buffer to the input phase (input_block_proc). Returns the
// buffer to fill next (state 'r'), or null after a reported failure.
RunBlockDescriptor* kzr7itnm(SortContext* ctx, RunBlockDescriptor* block);

// The next output buffer from output_block_proc (record count 0: end of
// data), state 'w'; null after a reported failure.
RunBlockDescriptor* kzr7iblk(SortContext* ctx, RunBlockDescriptor* block);
