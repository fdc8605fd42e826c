// Making room in the merge (merge_room.cpp): an empty buffer at the head of
// the active list when the lowest record in memory is higher than the next
// block of the index.
#pragma once

struct SortContext;

// Leaves an empty buffer at the head of the active list. 0 / -1.
int make_merge_room(SortContext* ctx);
