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
// Slot size = 8 + sort_record_length, rounded up to a multiple of 8 so that
// every link word stays aligned (sort_slot_stride, storage_prep.h).
//
// The pointer array keeps 8 bytes of each record's KeyImage (a window chosen
// where the images differ, key_prefix.h) beside the slot pointer: a
// SortKeyEntry. The
// in-memory sort orders these entries and the replacement tree keeps one per
// node, so that most comparisons read the array alone and only ties look at
// the records. After the in-memory sort the same memory holds the plain
// sorted slot pointers (SortContext.slot_pointers).
// Declarations only: no routine lives here.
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

// One entry of the pointer array (SortContext.slot_keys): a slot and the
// key prefix of its record. Entries of prefixes taken from one window order
// like the records' KeyImages wherever the prefixes differ.
struct SortKeyEntry {
  uint64_t prefix;  // 8 KeyImage bytes as one unsigned number (key_prefix.h); order-preserving
  SortSlot* slot;   // the slot; null for an empty node of the replacement tree
};
static_assert(sizeof(SortKeyEntry) == 16, "SortKeyEntry is a prefix and a pointer");
