// SortContext concern: output records and outputs.
//
// Owner: the output side of the sort and the merges: the in-core fillers,
// the equal-key movers (kzr3ioot, kzr3woot) that hold one record back, and
// the output writing with divided and multiple outputs. Each output
// FileGroup carries its own writer, record number and drop count (public
// FileGroup); here are the request-wide parts.
//
// Declarations only: no routine lives here.
#pragma once

#include <cstdint>

struct OutputFields {
  uint8_t* held_record;         // one SortRecord held back by the equal-key movers (behind the summation work area)
  uint8_t record_held;          // 1 while held_record holds a record not yet written (merge: the group's
                                // first record has been copied aside)
  uint8_t output_ended;         // 1 once the last record has been handed out; later calls only flush or end
  uint8_t multiple_outputs;     // 1: an output group has a selection or reconstruction of its own
  uint32_t extra_output_count;  // output groups that need an I/O block of their own (reserved by the sizing)
  uint64_t output_position;     // in-memory output: index into slot_pointers of the next record to give out
};
