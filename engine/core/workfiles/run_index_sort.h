// Sorting the run index at the end of input (run_index_sort.cpp).
#pragma once

struct SortContext;

// Sorts the raw index; writes the sorted index unless the entry pool
// overflowed (SortContext.index_overflowed). 0 / -1.
int kzr2idx1(SortContext* ctx);
// Writes the sorted index after an overflow. 0 / -1.
int kzr2idx2(SortContext* ctx);
