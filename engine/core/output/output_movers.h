// The output record movers with equal-key handling (output_movers.cpp):
// duplicate suppression, summation through the sum_records / format_sums
// slots, the first/last choice and the output order check.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"

struct SortContext;

// Mover of the merge phase (a move_output_record routine): takes one
// SortRecord into the output block, holding one back to compare it with
// the next. 0 taken, 1 block full (its end of data set; offer the same
// record again after writing the block), -1 failure (reported). With
// output_ended set and a record held, a call with record null flushes it.
int kzr3woot(SortContext* ctx, RunBlockDescriptor* block, uint8_t* record);

// output_block_proc of a sort that ended in memory: fills the block from
// the sorted slots (slot_pointers, output_position .. record_sequence).
// The block comes back with record count, current position and end of
// data set, status -1 after a failure; an empty block after the end.
RunBlockDescriptor* kzr3ioot(SortContext* ctx, RunBlockDescriptor* block);

// Checks once per run that the slots the equal-key handling will call are
// filled (sum_records with summation, format_sums for formatted text sums)
// and chooses the rebuild routines (output_rebuild_choose). The movers call
// it themselves at their first call; a set-up may call it earlier. 0, or
// -1 after message 17 (result 62) for an empty slot.
int output_movers_prepare(SortContext* ctx);
