// One slot of the sort area.
//
// The sort collects records in SortContext.slot_count slots laid end to
// end from SortContext.sort_area, each a link word and one SortRecord. The
// records never move while in memory: the in-memory sort reorders the
// array SortContext.slot_pointers, and run generation uses the same array
// as its tournament tree (node 0 the record written last, node i >= 1 the
// loser at node i, parent i / 2). The link word's meaning depends on the
// phase: nothing during the input phase; the next slot in input order
// before the in-memory sort; the slot's leaf node number in the
// replacement tree; the next slot of the next-run list.
//
// Slot size = 8 + sort_record_length (a multiple of 8 keeps the SortRecord
// word-aligned). Declarations only: no routine lives here.
#pragma once

#include <cstddef>
#include <cstdint>

struct SortSlot {
  union {
    SortSlot* next;  // next slot of a chain (input order, or the next-run list); null ends it
    uint64_t leaf;   // leaf node number of the replacement tree
  } link;
  uint8_t record[];  // the SortRecord, sort_record_length bytes
};
static_assert(sizeof(SortSlot) == 8, "SortSlot head is one link word");
