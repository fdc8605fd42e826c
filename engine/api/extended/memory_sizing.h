// Memory and work-file sizing of an extended request (memory_sizing.cpp).
#pragma once

#include <cstdint>

struct SortContext;

// Sets SortContext.work_memory_size, SortContext.input_size_total (the
// estimated number of input records) and, for very large native inputs
// when DRAVO_TMPOPENMAX is not set, SortContext.work_open_max. Runs after
// the key table is built and every input file's status is known. 0, or -1
// after message 82 (result 237) when the estimated record count overflows.
int size_sort_memory(SortContext* ctx);
