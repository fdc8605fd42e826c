// The plain record movers of the merge of runs (merge_movers.cpp): used as
// move_output_record when no equal-key handling and no order check are
// needed.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"

struct SortContext;

// Each rebuilds the output record of one SortRecord at the block's current
// position, advances it and counts the record: 0. When the block has no
// room, its end of data is set to the current position: 1 (offer the same
// record again). -1 when a restore routine failed (reported). A call with
// no record (the end of the merge) does nothing: 0.
int move_record_fixed(SortContext* ctx, RunBlockDescriptor* block, uint8_t* record);
int move_record_variable(SortContext* ctx, RunBlockDescriptor* block, uint8_t* record);
int move_record_other(SortContext* ctx, RunBlockDescriptor* block, uint8_t* record);
