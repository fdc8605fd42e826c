// Record nodes of a merge buffer (merge of the runs).
//
// Every merge buffer is a RunBlockDescriptor, a work block of
// SortContext.run_geometry.block_bytes data bytes and a record-node area with one
// node per record place (SortContext.run_geometry.records_per_block nodes; the
// descriptor's node_area, first_node, free_node and last_node point into
// it). The current list of a buffer holds, in ascending key order, the
// records not yet given out (first node = current record, last node =
// highest record); the free list holds the free record places. The
// tournament moves buffer addresses and the lists move node pointers;
// records are copied between buffers only when one buffer is emptied into
// the others or records are written back.
//
// Declarations only: no routine lives here.
#pragma once

#include <cstdint>

struct RecordNode {
  RecordNode* next;  // next node of the current list (ascending) or of the free list; null ends it
  RecordNode* prev;  // previous node of the current list; null for the first
  uint8_t* record;   // the record place: a SortRecord inside the buffer's data area
};
static_assert(sizeof(RecordNode) == 24, "RecordNode 64-bit layout");

struct RunBlockDescriptor;

// One record chosen for writing back when the merge makes room: the node
// taken off the end of its buffer's current list, and that buffer. The
// picks of one write-back lie in the spill block's node area.
struct MergePick {
  RecordNode* node;            // the detached node (its record place still holds the record)
  RunBlockDescriptor* buffer;  // the buffer the node belongs to
};
static_assert(sizeof(MergePick) == 16, "MergePick 64-bit layout");
static_assert(sizeof(MergePick) <= sizeof(RecordNode) && alignof(MergePick) <= alignof(RecordNode),
              "a buffer's node area holds a pick per record place");
