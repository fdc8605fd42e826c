// Input phase of a sort: records into the slots of the sort area.
//
// Routine:
//   kzr1main - the input_block_proc from the sort run set-up until the first
//              record that finds the sort area full. For each record of a
//              full input block it lets the input-side selection drop
//              records, has put_record turn the record into a SortRecord in
//              the next free slot, and folds the record's top KeyImage bytes
//              into key_top_diff (key_prefix.h: which image bytes vary, so
//              that the sorts compare the right 8 bytes first). While the
//              input fits nothing is written anywhere. The first record that
//              finds every slot taken switches the sort to run generation:
//              prepare_work (work buffers, first work files, first index
//              block), kzr0gbf1 (the first run block), the prefix window of
//              run generation, build_replacement_tree over the full area;
//              then kzr1rton replaces kzr1main as the input_block_proc and
//              takes the rest of the block. Where the request's run set-up
//              chose another switch (runs_start_proc: run generation
//              divided into parts on the helpers, run_parts.h), that one
//              takes the block instead.
//
// A block that fills the last slot exactly ends with status 0 and no switch:
// the switch happens at the first record that finds no slot, in whatever
// block that record comes, so an input of exactly slot_count records never
// touches a work file. The slot position (slots_used, next_slot) is saved in
// the context whenever kzr1main returns, so the next block continues where
// the last one stopped.
#include "engine/core/input_phase.h"

#include "engine/context/sort_context.h"
#include "engine/core/input/input_select.h"
#include "engine/core/input/long_record.h"
#include "engine/core/rungen/key_prefix.h"
#include "engine/core/rungen/run_generation.h"
#include "engine/core/storage/area_prefault.h"
#include "engine/core/storage/storage_prep.h"
#include "engine/core/workfiles/run_index_raw.h"
#include "engine/core/workfiles/work_blocks.h"
#include "engine/core/workfiles/work_files.h"

namespace {

constexpr int32_t kStatusDone = 0;
constexpr int32_t kStatusFailed = -1;

// The area is full and records remain: start writing runs and hand the rest
// of the block to run generation.
RunBlockDescriptor* start_run_generation(SortContext* ctx, RunBlockDescriptor* block) {
  area_prefault_end(ctx);  // every slot is filled
  if (prepare_work(ctx) != 0) {
    block->status = kStatusFailed;
    return block;
  }
  RunBlockDescriptor* run = kzr0gbf1(ctx);
  if (run == nullptr) {
    block->status = kStatusFailed;
    return block;
  }
  ctx->run_block = run;
  // The prefix window of run generation: where the records now in the area
  // differ (key_prefix.h); the first record's bytes above it are the middle
  // class.
  key_prefix_window(ctx, key_top_highest_varying(ctx));
  key_prefix_set_above(ctx, ctx->sort_area->record);
  build_replacement_tree(ctx);
  ctx->runs_started = 1;
  ctx->input_block_proc = kzr1rton;
  return kzr1rton(ctx, block);
}

}  // namespace

RunBlockDescriptor* kzr1main(SortContext* ctx, RunBlockDescriptor* block) {
  block->status = kStatusDone;
  const uint8_t* cur = block->current;
  const uint8_t* const end = block->data_end;
  const uint64_t stride = sort_slot_stride(ctx);
  const KeyTopShape shape = key_top_shape(ctx->key_image_length);
  const PutRecordFn put = ctx->put_record;
  const bool select = ctx->select_on == 1;
  const uint32_t count = ctx->slot_count;
  uint32_t used = ctx->slots_used;
  const uint32_t used_before = used;
  auto* slot = reinterpret_cast<uint8_t*>(ctx->next_slot);
  int32_t status = kStatusDone;
  // The first records: pool memory arrives untouched, so its pages are
  // faulted in ahead of them from now on (a caller's area was cleared).
  if (used == 0 && ctx->header.heap != nullptr) area_prefault_start(ctx);

  while (cur < end && used < count) {
    if (select) {
      int kept = select_next_input_record(ctx, block, &cur, end);
      if (kept < 0) {
        report_long_record(ctx, block->input_file, 0);
        status = kStatusFailed;
        break;
      }
      if (kept > 0) break;  // the rest of the block was dropped
    }
    uint8_t* record = reinterpret_cast<SortSlot*>(slot)->record;
    int64_t step = put(ctx, cur, record);
    if (step < 0) {
      report_long_record(ctx, block->input_file, select ? 0 : used - used_before + 1);
      status = kStatusFailed;
      break;
    }
    key_top_track(ctx, record, shape);
    block->record_count--;
    cur += step;
    used++;
    slot += stride;
  }

  // Selection numbers every record it looks at; without it the records
  // put are counted here, so that a record refused later is named by its
  // number (long_record.h).
  if (!select && block->input_file != nullptr) block->input_file->record_counter += used - used_before;
  ctx->slots_used = used;
  ctx->next_slot = reinterpret_cast<SortSlot*>(slot);
  area_prefault_progress(ctx);
  block->current = const_cast<uint8_t*>(cur);
  block->status = status;
  if (status == kStatusDone && cur < end && used == count) {
    if (ctx->runs_start_proc != nullptr) {
      RunBlockDescriptor* taken = ctx->runs_start_proc(ctx, block);
      if (ctx->runs_start_proc != nullptr) return taken;
      // (the switch declined, the block untouched: the run is made as on one processor)
    }
    return start_run_generation(ctx, block);
  }
  return block;
}
