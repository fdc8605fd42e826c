// Buffer hand-overs between the input/output sides and the sort phases.
#pragma once

struct SortContext;
struct RunBlockDescriptor;

// A full input buffer to the input phase (input_block_proc). Returns the
// buffer to fill next (state 'r'), or null after a reported failure.
RunBlockDescriptor* kzr7itnm(SortContext* ctx, RunBlockDescriptor* block);

// End of input: the last buffer goes to the free list, the sort's end of
// input (kzr2eodc) runs, and the first output buffer is returned; null after
// a reported failure.
RunBlockDescriptor* kzr7ieod(SortContext* ctx, RunBlockDescriptor* block);

// The next output buffer from output_block_proc (record count 0: end of
// data), state 'w'; null after a reported failure.
RunBlockDescriptor* kzr7iblk(SortContext* ctx, RunBlockDescriptor* block);
