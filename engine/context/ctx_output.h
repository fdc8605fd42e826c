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

struct SortContext;

// Room one SortRecord needs in an output block once rebuilt (bytes).
typedef uint64_t (*OutputRoomFn)(const SortContext* ctx, const uint8_t* record);
// Rebuilds one SortRecord at `out`; bytes it occupies, or -1 (a restore
// routine failed and reported it).
typedef int64_t (*OutputRebuildFn)(SortContext* ctx, uint8_t* out, const uint8_t* record);

struct OutputFields {
  uint8_t* held_record;         // one SortRecord held back by the equal-key movers (behind the summation work area)
  uint8_t record_held;          // 1 while held_record holds a record not yet written (merge: the group's
                                // first record has been copied aside)
  uint8_t output_ended;         // 1 once the last record has been handed out; later calls only flush or end
  uint8_t multiple_outputs;     // 1: an output group has a selection or reconstruction of its own
  uint32_t extra_output_count;  // output groups that need an I/O block of their own (reserved by the sizing)
  uint64_t output_position;     // in-memory output: index into slot_pointers of the next record to give out

  // --- Per-run choice of the record rebuild (output_rebuild_choose) ---
  OutputRoomFn output_room;     // room check of one record: output_room_fixed / _variable / _text
  OutputRebuildFn output_rebuild;  // rebuild of one record: output_rebuild_keys / _variable / _line / _whole_line

  // --- State of the equal-key movers between calls ---
  uint8_t movers_ready;         // 1 once output_movers_prepare has checked the slots and chosen the rebuild
  uint8_t format_held_sums;     // 1: held text lines get their summed fields formatted (format_sums) before
                                // they are written (text, not the whole line as key, formats given, summation)
  uint8_t held_finished;        // 1: the held record's sums have been formatted (format_sums runs once per record)
  uint8_t sum_just_stopped;     // 1: summation stopped while the held record was held; it is formatted once more
  uint8_t held_ready;           // 1: the held record has been compared with the next record and finished, but the
                                // block had no room for it; it is written before that record without a new comparison
};
