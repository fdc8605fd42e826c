// Input-side selection in front of the input phase and run generation.
//
// Both kzr1main and kzr1rton ask the input-side selector about each record
// before it is put. The record number of the input the block came from
// (its FileControlBlock's record counter) is incremented before every call,
// so the first record of an input is number 1. A dropped record is stepped
// over by the byte count the selector answers and counted.
#pragma once

#include <cstdint>

#include "engine/context/sort_context.h"

// Drops records at *cur until the selector keeps one. Answers 0 when the
// record at *cur is kept, 1 when the block's data ended while dropping, -1
// when the selector failed (it reported why). The drops are added to
// SortContext.dropped_by_select in every case.
inline int select_next_input_record(SortContext* ctx, RunBlockDescriptor* block, const uint8_t** cur,
                                    const uint8_t* end) {
  FileControlBlock* file = block->input_file;
  const uint32_t highest = ctx->input_groups != nullptr ? ctx->input_groups->selection_field_max : 0;
  uint64_t drops = 0;
  int answer;
  for (;;) {
    uint64_t number = file != nullptr ? ++file->record_counter : 0;
    int64_t step = ctx->select_input(ctx, *cur, ctx->selection_table, highest, number);
    if (step == 0) {
      answer = 0;
      break;
    }
    if (step < 0) {
      answer = -1;
      break;
    }
    drops++;
    block->record_count--;
    *cur += step;
    if (*cur >= end) {
      answer = 1;
      break;
    }
  }
  ctx->dropped_by_select += drops;
  return answer;
}
