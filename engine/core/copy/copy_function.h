// The copy function: the records of the input files, in order, to the
// outputs, without keys and without sorting (copy_setup.cpp,
// copy_control.cpp, copy_records.cpp).
#pragma once

#include <cstdint>

struct SortContext;
struct RunBlockDescriptor;

// The copy's run set-up: work areas, routine slots, the shared input buffer
// and the output buffers. 0, or -1 after a reported failure.
int kzr1cprg(SortContext* ctx);

// The whole copy: outputs opened, every input read and written, outputs
// flushed and closed. 0, or -1 after a reported failure or a cancel
// (SortContext.cancel_requested; no message).
int kzr5cpcl(SortContext* ctx);

// Moves records one by one from an input buffer into an output buffer,
// through the input-side selection and reconstruction. `input` null
// continues SortContext.input_block; a given `output` is started empty, null
// continues SortContext.output_block. Result (CopyState): 0 the output
// buffer is full and the input still holds records; 1 the input is used up
// and the output has room; 2 both; -1 after a reported failure. The output
// buffer's end of data is set whenever the result is not -1.
int kzr4copy(SortContext* ctx, RunBlockDescriptor* input, RunBlockDescriptor* output);
