// The output side of a merge of runs (merge_output.cpp).
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"

struct SortContext;

// `bytes` of sort-work memory for the set-up of a merge; null after message
// 43 ("kzr23prg" `trace`).
void* merge_allocate(SortContext* ctx, uint64_t bytes, int trace);

// The record mover with its buffers, the per-output selection buffers and
// the output buffers. 0, or -1 after message 43 ("kzr23prg" 114 or 115).
int merge_output_prepare(SortContext* ctx);

// The start of a merge's next batch: the block emptied (status done). Once
// the output has ended, the record a mover still holds goes out into it and
// the result is true; when none was held, false: the caller ends its merge.
bool merge_batch_start(SortContext* ctx, RunBlockDescriptor* block);

// The end of the merge: messages 1065 and 1064 (data and index blocks
// written back), the removal of the work files (a failure sets the block's
// status -1), the phase-3 time.
void merge_output_finish(SortContext* ctx, RunBlockDescriptor* block);
