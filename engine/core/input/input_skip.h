// The leading records a caller asked to skip (per-input values), stepped
// over in the buffers the sort, copy and merge drivers read. Shared by
// sort_control.cpp, copy_control.cpp and presorted_drivers.cpp.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"

struct SortContext;

// Records in a buffer just read: text records counted by their separators,
// searched in steps of `unit` bytes (line_search), the others as the
// plug-in counted them (RunBlockDescriptor.record_count).
uint64_t records_in_buffer(const SortContext* ctx, const RunBlockDescriptor* block, uint32_t unit);

// Steps over the file's records still to skip (FileControlBlock.skip_records)
// in a buffer of `records` records. When the buffer holds no more than are
// left to skip it is dropped whole: the count left is lowered, *first is
// not touched, and 0 comes back. Otherwise nothing is left to skip, *first
// becomes the start of the first record kept, and the records kept come
// back (never 0).
uint64_t skip_leading_records(const SortContext* ctx, FileControlBlock* file, const RunBlockDescriptor* block,
                              uint64_t records, uint32_t unit, uint8_t** first);
