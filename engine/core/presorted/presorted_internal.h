// Pieces the drivers of the merge of pre-sorted inputs share
// (presorted_drivers.cpp, presorted_caller.cpp). Internal to them.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"

struct SortContext;

// Lines of message 43 "Logical error occurred at Dravonix.(%s-%d)" that
// every driver can give, with its own name.
constexpr int kMergeLineNoFreeBlock = 61;    // no free block left for an input
constexpr int kMergeLineEmptyTooSoon = 62;   // an empty output block while input is wanted

// Length of the text line at `line` up to and including its record
// separator, searched no further than `end` (the rest when none is found)
// in the code set's character units (line_search).
uint64_t merge_line_length(const SortContext* ctx, const uint8_t* line, const uint8_t* end);

// The next free block (state 'i', emptied, input_ended 0), or null.
RunBlockDescriptor* merge_take_free_block(SortContext* ctx);

// A delivered output block to every output group's write_block, with the
// output side's selection bound in place; adds its records to
// SortContext.output_count. 0, or -1 after a reported failure.
int merge_write_delivered(SortContext* ctx, RunBlockDescriptor* block);

// Message 1056 with phase 4 and the time since the merge's set-up.
void merge_report_end_time(SortContext* ctx);

// The end of a merge into files: state 5, every group's flush (write_block
// with 0 bytes, on `last`), message 1056, then standard output or every
// group's current file closed and the listed files not reached emptied
// (those that exist). 1, or -1 after a reported failure.
int merge_finish_files(SortContext* ctx, RunBlockDescriptor* last);
