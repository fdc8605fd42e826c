// In-memory sort of the slots (inmemory_sort.cpp).
#pragma once

#include <cstdint>

struct SortContext;

// Sorts the n slots chained from sort_area into slot_pointers (ascending
// KeyImage); with slots_in_order set the chain is the slot order and the
// link words are not read (the flag is cleared). 0, or -1 on cancel or
// partition-stack overflow (reported).
int kzr2qsrt(SortContext* ctx, uint64_t n);
