// The output side of a merge of runs, shared by the merge through the run
// index (merge_phase.cpp) and the merge of parts (part_merge.cpp).
//
// Routines:
//   merge_allocate        sort-work memory for a merge's set-up, message 43
//                         ("kzr23prg") when there is none.
//   merge_output_prepare  before the first record: the record mover (kzr3woot
//                         with summation, suppression or the order check,
//                         else the plain mover of the record form and its
//                         rebuilding writers) with its buffers, the buffers
//                         of per-output selection, and the output buffers.
//   merge_batch_start     at every batch: the block emptied; after the end of
//                         the output, the record still held.
//   merge_output_finish   after the last record: the phase-3 statistics, the
//                         removal of the work files, the phase-3 time.
#include "engine/core/merge/merge_output.h"

#include <cstdint>

#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/phase_time.h"
#include "engine/core/merge/merge_movers.h"
#include "engine/core/output/output_buffers.h"
#include "engine/core/output/output_movers.h"
#include "engine/core/output/output_record.h"
#include "engine/core/workfiles/runs_internal.h"
#include "engine/core/workfiles/work_files.h"

namespace {

uint64_t round_up8(uint64_t n) { return (n + 7) & ~uint64_t{7}; }

// The record mover and what it needs.
int choose_mover(SortContext* ctx) {
  const uint32_t length = ctx->sort_record_length;
  if (ctx->summation_mode == 1 || ctx->summation_mode == 2) {
    ctx->move_output_record = kzr3woot;
    if (ctx->summation_mode == 1 && ctx->attributes.record_form == RECORD_FORM_TEXT && ctx->text_field_mode == 243) {
      uint64_t table = (static_cast<uint64_t>(ctx->sum_field_max) + 1) * sizeof(FieldPtr);
      auto* tables = static_cast<uint8_t*>(merge_allocate(ctx, 2 * table, 114));
      if (tables == nullptr) return -1;
      ctx->sum_fields_kept = reinterpret_cast<FieldPtr*>(tables);
      ctx->sum_fields_other = reinterpret_cast<FieldPtr*>(tables + table);
    }
    uint64_t work = round_up8(ctx->sum_work_length);
    auto* area = static_cast<uint8_t*>(merge_allocate(ctx, work + length, 114));
    if (area == nullptr) return -1;
    ctx->sum_work_area = area;
    ctx->held_record = area + work;
    if (ctx->sum_ucs2_max_length != 0) {
      const uint64_t bytes = 2 * static_cast<uint64_t>(ctx->sum_ucs2_max_length);
      auto* narrow = static_cast<uint8_t*>(merge_allocate(ctx, bytes, 114));
      if (narrow == nullptr) return -1;
      ctx->sum_narrow_kept = narrow;
      ctx->sum_narrow_other = narrow + ctx->sum_ucs2_max_length;
    }
    return 0;
  }
  if (ctx->check_level_bit1 == 1) {
    ctx->move_output_record = kzr3woot;
    ctx->held_record = static_cast<uint8_t*>(merge_allocate(ctx, length, 114));
    return ctx->held_record != nullptr ? 0 : -1;
  }
  if (ctx->attributes.record_form == RECORD_FORM_FIXED) {
    ctx->move_output_record = move_record_fixed;
  } else if (ctx->attributes.record_form == RECORD_FORM_VARIABLE) {
    ctx->move_output_record = move_record_variable;
  } else {
    ctx->move_output_record = move_record_other;
  }
  return output_rebuild_choose(ctx);
}

// The selection buffers of per-output selection.
int prepare_output_selection(SortContext* ctx) {
  if (ctx->output_select_on != 1) return 0;
  if (ctx->attributes.record_form == RECORD_FORM_TEXT && ctx->text_field_mode == 243) {
    uint64_t bytes = (static_cast<uint64_t>(ctx->selection_field_max) + 1) * sizeof(FieldSpan);
    ctx->selection_spans = static_cast<FieldSpan*>(merge_allocate(ctx, bytes, 114));
    if (ctx->selection_spans == nullptr) return -1;
  }
  uint64_t operand = 2 * static_cast<uint64_t>(ctx->selection_buffer_length);
  auto* keys = static_cast<uint8_t*>(merge_allocate(ctx, 2 * operand, 114));
  if (keys == nullptr) return -1;
  ctx->select_key_buffer = keys;
  ctx->select_key_buffer2 = keys + operand;
  ctx->key_work_buffer = static_cast<uint8_t*>(merge_allocate(ctx, 2 * static_cast<uint64_t>(ctx->key_work_size), 114));
  return ctx->key_work_buffer != nullptr ? 0 : -1;
}

}  // namespace

void* merge_allocate(SortContext* ctx, uint64_t bytes, int trace) {
  void* area = pool_alloc(ctx, POOL_SORT_WORK, bytes);
  if (area == nullptr) runs_logic_error(ctx, "kzr23prg", trace);
  return area;
}

int merge_output_prepare(SortContext* ctx) {
  if (choose_mover(ctx) != 0) return -1;
  if (prepare_output_selection(ctx) != 0) return -1;
  return runs_prepare_output_buffers(ctx, "kzr23prg");
}

bool merge_batch_start(SortContext* ctx, RunBlockDescriptor* block) {
  block->record_count = 0;
  block->current = block->data_start;
  block->data_end = block->data_start;
  block->status = BLOCKSTAT_DONE;
  if (!ctx->output_ended || !ctx->record_held) return false;
  if (ctx->move_output_record(ctx, block, nullptr) < 0) block->status = BLOCKSTAT_FAILED;
  block->data_end = block->current;
  return true;
}

void merge_output_finish(SortContext* ctx, RunBlockDescriptor* block) {
  msg_put(ctx, 0, msg_statistics(MSG_PHASE3_DATA_BLOCKS), MSGLEVEL_DEBUG, runs_int_figure(ctx->merge_data_spills));
  msg_put(ctx, 0, msg_statistics(MSG_PHASE3_INDEX_BLOCKS), MSGLEVEL_DEBUG, runs_int_figure(ctx->merge_index_spills));
  if (remove_work_files(ctx) != 0) block->status = BLOCKSTAT_FAILED;
  ctx->work_files_in_use = 0;
  report_phase_time(ctx, 3, ctx->phase2_end_ns);
}

