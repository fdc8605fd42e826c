// Input and output control of a sort with files: kzr5ictl reads every input
// file through its plug-in and hands the buffers to the input phase, then
// runs the end of input (kzr7ieod, also the end of records the caller put);
// kzr5octl opens the outputs, hands every output
// buffer to the outputs' block writers and closes (and empties) the outputs.
#pragma once

struct SortContext;
struct RunBlockDescriptor;

// 0: all input is in the sort and the first output buffer is in
// SortContext.output_block; -1 failure (reported) or cancel.
int kzr5ictl(SortContext* ctx);

// End of input: the last buffer goes to the free list, the sort's end of
// input (kzr2eodc) runs, and the first output buffer is returned; null after
// a reported failure.
RunBlockDescriptor* kzr7ieod(SortContext* ctx, RunBlockDescriptor* block);

// 0: all output written and the outputs closed; -1 failure (reported) or
// cancel.
int kzr5octl(SortContext* ctx);
