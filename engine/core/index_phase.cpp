// End of input of a sort.
//
// When the last input record has been taken, kzr2eodc reports the input
// statistics and takes one of two ways:
//   - every record is still in the sort area: the slots are chained in
//     input order and sorted in memory (kzr2qsrt); the output buffers are
//     prepared and the output is given from memory (the in-core fillers or
//     kzr3ioot, chosen by the set-up);
//   - runs were written: run generation is closed (kzr2teod), all of its
//     memory is released, the run index is sorted by the first key of every
//     data block (kzr2idx1, kzr2idx2 when the entry pool overflowed), the
//     memory is released again and the merge is prepared (kzr23prg), whose
//     merge_get_record becomes the output_block_proc.
// Phase times (message 1056) are differences of clock_monotonic_ns: phase 1
// from the run set-up to here, phase 2 the index sort, phase 3 the merge.
//
// Routines:
//   kzr2eodc   end of input (above).
//   kzr2teod   end of run generation: drain the tree into the current run,
//              turn the waiting records of the next-run list into a last run
//              (one record: straight into a block of its own), give back an
//              empty run block, and collect every pending write (kzr0tep1).
#include <cstdint>
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/phase_time.h"
#include "engine/core/index_phase.h"
#include "engine/core/input_phase.h"
#include "engine/core/merge/merge_phase.h"
#include "engine/core/output/output_buffers.h"
#include "engine/core/rungen/inmemory_sort.h"
#include "engine/core/rungen/run_generation.h"
#include "engine/core/storage/area_prefault.h"
#include "engine/core/storage/storage_prep.h"
#include "engine/core/workfiles/run_index_raw.h"
#include "engine/core/workfiles/run_index_sort.h"
#include "engine/core/workfiles/runs_internal.h"
#include "engine/core/workfiles/work_blocks.h"
#include "engine/core/workfiles/work_files.h"
#include "engine/core/workfiles/work_io.h"

namespace {

void report_input_statistics(SortContext* ctx) {
  char count[24];
  if (ctx->input_by_caller) {
    msg_put(ctx, 0, msg_statistics(MSG_INPUT_COUNT_FOR), MSGLEVEL_FILE_STATS,
            "drvoput", runs_u64_text(ctx->input_count, count));
  } else if (ctx->attributes.record_form != RECORD_FORM_TEXT) {
    if (ctx->input_from_stdin) {
      uint64_t records = ctx->input_slots != nullptr ? ctx->input_slots[0] : ctx->input_count;
      msg_put(ctx, 0, msg_statistics(MSG_INPUT_COUNT_FOR), MSGLEVEL_FILE_STATS, "stdin", runs_u64_text(records, count));
    } else {
      uint64_t i = 0;
      for (FileGroup* group = ctx->input_groups; group != nullptr; group = group->next) {
        for (FileControlBlock* file = group->file; file != nullptr; file = file->next, ++i) {
          uint64_t records = ctx->input_slots != nullptr ? ctx->input_slots[i] : 0;
          const char* path = file->path != nullptr ? file->path : "";
          msg_put(ctx, 0, msg_statistics(MSG_INPUT_COUNT_FOR), MSGLEVEL_FILE_STATS,
                  path, runs_u64_text(records, count));
          msg_put(ctx, 0, msg_statistics(MSG_INPUT_BLOCKS_FOR), MSGLEVEL_DEBUG, path, runs_int_figure(file->blocks));
        }
      }
    }
  }
  msg_put(ctx, 0, msg_statistics(MSG_INPUT_COUNT), MSGLEVEL_SUMMARY, runs_u64_text(ctx->input_count, count));
  if (ctx->select_on) {
    msg_put(ctx, 0, msg_statistics(MSG_SELECT_DROPS), MSGLEVEL_SUMMARY, runs_u64_text(ctx->dropped_by_select, count));
  }
}

}  // namespace

void runs_release_sort_work(SortContext* ctx) {
  work_io_end(ctx);  // the blocks of any transfer still queued lie in that memory
  pool_free(ctx, POOL_SORT_WORK);
  ctx->free_work_blocks = nullptr;
  ctx->completed_blocks = nullptr;
  ctx->completed_blocks_last = nullptr;
  ctx->run_block = nullptr;
  ctx->index_block = nullptr;
  ctx->index_read_block = nullptr;
  ctx->next_run_list = nullptr;
  ctx->index_pool = nullptr;
  ctx->index_heap = nullptr;
  ctx->index_stamps = nullptr;
  ctx->index_scratch = nullptr;
  ctx->index_chain = nullptr;
  ctx->index_end = nullptr;
  ctx->free_index_entries = nullptr;
  ctx->free_index_count = 0;
  ctx->index_heap_count = 0;
  ctx->index_places = nullptr;
  ctx->free_index_places = nullptr;
}


int kzr2teod(SortContext* ctx) {
  uint64_t slots = ctx->slot_count;
  uint64_t waiting = ctx->next_run_count;
  uint64_t in_tree = slots > waiting + 1 ? slots - 1 - waiting : 0;
  int64_t missing = drain_replacement_tree(ctx, in_tree);
  if (missing < 0) return -1;
  if (missing > 0) return runs_logic_error(ctx, "kzr2teod", 45);
  if (ctx->run_block->record_count > 0) {
    if (write_run_block(ctx, ctx->run_block) != 0) return -1;
    ctx->run_block = kzr0gbf1(ctx);
    if (ctx->run_block == nullptr) return -1;
  }
  ctx->sort_area = ctx->next_run_list;
  if (waiting > 1) {
    ++ctx->run_count;
    rebuild_tree_from_next_run(ctx);
    missing = drain_replacement_tree(ctx, waiting - 1);
    if (missing < 0) return -1;
    if (missing > 0) return runs_logic_error(ctx, "kzr2teod", 45);
    if (ctx->run_block->record_count > 0 && write_run_block(ctx, ctx->run_block) != 0) return -1;
  } else if (waiting == 1) {
    ++ctx->run_count;
    RunBlockDescriptor* block = ctx->run_block;
    std::memcpy(block->data_start, ctx->next_run_list->record, ctx->sort_record_length);
    block->current = block->data_start;
    block->record_count = 1;
    if (write_run_block(ctx, block) != 0) return -1;
  }
  if (ctx->run_block->record_count == 0) release_work_block(ctx, ctx->run_block);
  ctx->run_block = nullptr;
  ctx->next_run_list = nullptr;
  ctx->next_run_count = 0;
  return kzr0tep1(ctx);
}

int kzr2eodc(SortContext* ctx) {
  area_prefault_end(ctx);  // no slot is filled any more
  if (ctx->attributes.record_form == RECORD_FORM_TEXT && !ctx->input_by_caller) {
    ctx->input_count = ctx->record_sequence + ctx->dropped_by_select;
  } else if (ctx->input_count != ctx->record_sequence + ctx->dropped_by_select) {
    return runs_logic_error(ctx, "kzr2eodc", 70);
  }
  report_input_statistics(ctx);
  // Each selection table carries the record length it needs, so the
  // output side's operand end never replaces the input side's.

  if (!ctx->runs_started) {
    report_phase_time(ctx, 1, ctx->setup_ns);
    msg_put(ctx, 0, msg_statistics(MSG_INCORE_SORT), MSGLEVEL_DEBUG);
    // The slots are chained in slot order. Writing that chain into the link
    // words would touch every slot once more only to have kzr2qsrt read it
    // back, so the chain is left implicit: kzr2qsrt takes the slots in
    // slot order.
    uint64_t used = ctx->slots_used;
    ctx->slots_in_order = 1;
    if (kzr2qsrt(ctx, used) != 0) return -1;
    msg_put(ctx, 0, msg_statistics(MSG_RUN_COUNT), MSGLEVEL_DEBUG, static_cast<unsigned>(ctx->run_count));
    return runs_prepare_output_buffers(ctx, "kzr2eodc");
  }
  if (ctx->runs_started != 1) return runs_logic_error(ctx, "kzr2eodc", 44);
  ++ctx->run_count;
  if (kzr2teod(ctx) != 0) return -1;
  msg_put(ctx, 0, msg_statistics(MSG_RUN_COUNT), MSGLEVEL_DEBUG, static_cast<unsigned>(ctx->run_count));
  ctx->phase1_end_ns = report_phase_time(ctx, 1, ctx->setup_ns);

  // Everything of run generation goes; a fresh pool of work blocks serves
  // the index sort.
  runs_release_sort_work(ctx);
  if (runs_allocate_work_pool(ctx, "kzr2eodc") != 0) return -1;
  if (runs_prepare_index_pool(ctx) != 0) return -1;
  if (kzr2idx1(ctx) != 0) return -1;
  if (ctx->index_overflowed && kzr2idx2(ctx) != 0) return -1;
  msg_put(ctx, 0, msg_statistics(MSG_PHASE2_BLOCKS), MSGLEVEL_DEBUG,
          runs_int_figure(ctx->index_overflow_writes + ctx->index_overflow_rewrites));
  ctx->phase2_end_ns = report_phase_time(ctx, 2, ctx->phase1_end_ns);

  runs_release_sort_work(ctx);
  ctx->output_block_proc = merge_get_record;
  return kzr23prg(ctx);
}
