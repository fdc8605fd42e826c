// The sort run set-up: everything a record loop needs, allocated once.
//
// Routine:
//   kzr1sprg - runs once per sort request, right after storage preparation
//              (kzr7spre, storage_prep.cpp) has sized the buffers. It
//              reports the elapsed time of phase 0, chooses the field
//              splitters of split text, allocates the field tables, the
//              held-record and selection key buffers, the record and key
//              work buffers and the partition stack of the in-memory sort,
//              works out the number of sort slots n, allocates the sort area
//              (n slots) and its pointer array (n SortKeyEntry), chooses the
//              put routine, the summation and formatting routines (sum_records,
//              format_sums) and the selectors (select_input, select_output)
//              by record form and field mode, and stores kzr1main as the
//              input_block_proc. When runs may be written it also checks that
//              a work block holds a record and two index entries, and that the
//              merge will find its buffers in the memory that is left.
//
// Memory per slot on 64 bits: the slot stride in the sort area (8-byte link
// word + SortRecord, rounded up to 8) and one 16-byte SortKeyEntry. With b
// records per work block the run ends when the next-run list reaches
// next_run_limit = n - (b + 1 - b*b/n), clamped to [1, n-1]: n = 1000 gives
// 989 with b = 10 and 909 with b = 100.
#include "engine/core/sort_setup.h"

#include <cstddef>
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "engine/context/request_codes.h"
#include "engine/context/run_index.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/phase_time.h"
#include "engine/core/input/field_split.h"
#include "engine/core/input/put_record.h"
#include "engine/core/input_phase.h"
#include "engine/core/rungen/run_generation.h"
#include "engine/core/rungen/run_parts.h"
#include "engine/core/storage/storage_prep.h"
#include "engine/records/select.h"
#include "engine/records/sum.h"

namespace {

constexpr uint64_t kDescriptor = sizeof(RunBlockDescriptor);
constexpr uint32_t kPartitionFrames = 32;

inline uint64_t pad4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }
inline uint64_t max64(uint64_t a, uint64_t b) { return a > b ? a : b; }

template <typename T>
T* take(SortContext* ctx, uint64_t bytes) {
  return static_cast<T*>(pool_alloc(ctx, POOL_SORT_WORK, bytes));
}

// Field tables of split text (pool 4).
int allocate_split_tables(SortContext* ctx) {
  choose_field_splitters(ctx, SPLIT_RULE_SORT);
  if (ctx->summation_mode == SUMMODE_SUM) {
    uint64_t bytes = (uint64_t{ctx->sum_field_max} + 1) * sizeof(FieldPtr);
    ctx->sum_fields_kept = take<FieldPtr>(ctx, bytes);
    ctx->sum_fields_other = take<FieldPtr>(ctx, bytes);
    if (ctx->sum_fields_kept == nullptr || ctx->sum_fields_other == nullptr) return -1;
  }
  if (ctx->select_on == 1 || ctx->output_select_on == 1) {
    ctx->selection_spans = take<FieldSpan>(ctx, (uint64_t{ctx->selection_field_max} + 1) * sizeof(FieldSpan));
    if (ctx->selection_spans == nullptr) return -1;
  }
  if (ctx->reconstruct_on == 1) {
    ctx->reconstruction_spans = take<FieldSpan>(ctx, uint64_t{ctx->reconstruction_field_count} * sizeof(FieldSpan));
    if (ctx->reconstruction_spans == nullptr) return -1;
  }
  ctx->key_spans = take<FieldSpan>(ctx, (uint64_t{ctx->key_field_max} + 1) * sizeof(FieldSpan));
  if (ctx->key_spans == nullptr) return -1;
  if (ctx->reconstruct_on != 1 && ctx->keys_given != 1) {
    ctx->key_spans[0].offset = 0;
    ctx->key_spans[0].length = ctx->record_length != 0 ? ctx->record_length - 1 : 0;
  }
  return 0;
}

// Summation buffers, held record and the selectors' key buffers (pool 4).
int allocate_record_buffers(SortContext* ctx) {
  const uint64_t s = ctx->sort_record_length;
  const uint64_t operand = ctx->selection_buffer_length;
  if (ctx->summation_mode == SUMMODE_SUM && allocate_sum_buffers(ctx, ctx->sum_work_length) != 0) return -1;
  const bool hold = ctx->summation_mode == SUMMODE_SUM || ctx->summation_mode == SUMMODE_SUPPRESS ||
                    ctx->check_level_bit1 == 1;
  if (ctx->select_on != 1) {
    if (hold) {
      ctx->held_record = take<uint8_t>(ctx, s);
      if (ctx->held_record == nullptr) return -1;
    }
  } else if (hold) {
    // Held records are needed on output only and selection keys on input
    // only, so one buffer serves both.
    auto* shared = take<uint8_t>(ctx, max64(4 * operand, s));
    if (shared == nullptr) return -1;
    ctx->held_record = shared;
    ctx->select_key_buffer = shared;
    ctx->select_key_buffer2 = shared + 2 * operand;
  } else {
    ctx->select_key_buffer = take<uint8_t>(ctx, 4 * operand);
    if (ctx->select_key_buffer == nullptr) return -1;
    ctx->select_key_buffer2 = ctx->select_key_buffer + 2 * operand;
  }
  if (ctx->output_select_on == 1 &&
      (ctx->select_key_buffer == nullptr || ctx->select_key_buffer == ctx->held_record)) {
    // The output-side selector runs while a record is held.
    ctx->select_key_buffer = take<uint8_t>(ctx, 4 * operand);
    if (ctx->select_key_buffer == nullptr) return -1;
    ctx->select_key_buffer2 = ctx->select_key_buffer + 2 * operand;
  }

  // The variable put routine copies and zero-fills up to the input record
  // length + 4 here, the rebuilding ones write the output record: room for
  // the larger of the two.
  uint64_t work = max64(ctx->output_record_length, ctx->record_length);
  if (ctx->attributes.record_form == RECORD_FORM_VARIABLE) work += 4;
  ctx->record_work_buffer = take<uint8_t>(ctx, pad4(work));
  ctx->key_work_size = static_cast<uint32_t>(max64(ctx->key_image_length, operand));
  ctx->key_work_buffer = take<uint8_t>(ctx, 2 * uint64_t{ctx->key_work_size});
  ctx->partition_stack = take<QuicksortFrame>(ctx, kPartitionFrames * sizeof(QuicksortFrame));
  if (ctx->record_work_buffer == nullptr || ctx->key_work_buffer == nullptr || ctx->partition_stack == nullptr)
    return -1;
  ctx->partition_stack_end = ctx->partition_stack + kPartitionFrames;
  return 0;
}

// n, the number of slots; 0 after message 23.
uint64_t slot_count_for(SortContext* ctx) {
  if (ctx->whole_input_in_memory == 1) return ctx->input_size_total;
  const int64_t free_bytes = static_cast<int64_t>(ctx->work_memory_size) - static_cast<int64_t>(pool_used(ctx)) -
                             static_cast<int64_t>((uint64_t{ctx->block_size} + kDescriptor) * ctx->extra_output_count) -
                             static_cast<int64_t>((uint64_t{ctx->work_block_size} + kDescriptor) * ctx->work_block_count);
  const int64_t per_slot = static_cast<int64_t>(sort_slot_stride(ctx) + sizeof(SortKeyEntry));
  int64_t n = free_bytes / per_slot;
  if (n > 0xFFFFFFFFll) n = 0xFFFFFFFFll;
  if (n < 2) {
    msg_put(ctx, RC_NO_WORK_AREA, MSG_NO_WORK_AREA, MSGLEVEL_ERROR);
    return 0;
  }
  return static_cast<uint64_t>(n);
}

// The summation and selection routines of the run, by record form and
// field mode (text lines without numbered fields count as fields at byte
// positions).
void choose_record_operations(SortContext* ctx) {
  if (ctx->summation_mode == SUMMODE_SUM) choose_sum_routines(ctx);
  if (ctx->select_on == 1 || ctx->output_select_on == 1) choose_selectors(ctx);
}

// Memory the merge phase will need for its buffers (step 14 of the set-up).
uint64_t merge_reserve(const SortContext* ctx) {
  const uint64_t s = ctx->sort_record_length;
  const uint64_t node =
      ctx->index_node_size != 0 ? ctx->index_node_size : run_index_node_bytes(ctx->index_entry_size);
  const uint64_t m = max64(ctx->block_records, ctx->block_size) + kDescriptor;
  uint64_t need = (uint64_t{ctx->index_entries_per_block} + 6) * node +
                  4 * (uint64_t{ctx->work_block_size} + sizeof(RecordNode) * ctx->records_per_work_block + kDescriptor) +
                  8 + m * ctx->io_buffer_count + m * ctx->extra_output_count;
  if (ctx->summation_mode == SUMMODE_SUM || ctx->summation_mode == SUMMODE_SUPPRESS) {
    need += ctx->sum_work_length + s;
  } else if (ctx->check_level_bit1 == 1) {
    need += s;
  }
  if (ctx->output_select_on == 1)
    need += sizeof(FieldSpan) * (uint64_t{ctx->selection_field_max} + 1) + 4 * uint64_t{ctx->selection_buffer_length};
  return need;
}

// The runs' blocks as the set-up sizes them: the work block. (Run
// generation divided into parts replaces the value with its smaller
// blocks; these fields stay the set-up's.)
RunGeometry setup_geometry(const SortContext* ctx) {
  return RunGeometry{ctx->work_block_size, ctx->records_per_work_block, ctx->index_entries_per_block};
}

}  // namespace


int kzr1sprg(SortContext* ctx) {
  ctx->setup_ns = report_phase_time(ctx, 0, ctx->start_ns);

  const PutRecordFn put = choose_put_record(ctx);
  if (put == nullptr || ctx->sort_record_length == 0 || ctx->key_image_length == 0) {
    msg_put(ctx, RC_NOT_SUPPORTED, MSG_NOT_SUPPORTED, MSGLEVEL_ERROR);
    return -1;
  }

  if (ctx->attributes.record_form == RECORD_FORM_TEXT && ctx->text_field_mode == FIELDMODE_SPLIT) {
    if (allocate_split_tables(ctx) != 0) return -1;
  }
  if (allocate_record_buffers(ctx) != 0) return -1;

  const uint64_t n = slot_count_for(ctx);
  if (n == 0) return -1;
  const uint64_t per_block = ctx->sort_record_length != 0 ? ctx->work_block_size / ctx->sort_record_length : 0;
  ctx->slot_count = static_cast<uint32_t>(n);
  ctx->next_run_limit = next_run_limit_for(n, per_block);

  ctx->runs_started = 0;
  ctx->slot_keys = take<SortKeyEntry>(ctx, n * sizeof(SortKeyEntry));
  if (ctx->slot_keys == nullptr) return -1;
  ctx->slot_pointers = reinterpret_cast<SortSlot**>(ctx->slot_keys);
  const uint64_t area_bytes = n * sort_slot_stride(ctx);
  ctx->sort_area = take<SortSlot>(ctx, area_bytes);
  if (ctx->sort_area == nullptr) return -1;
  ctx->next_slot = ctx->sort_area;
  ctx->slots_used = 0;
  msg_put(ctx, 0, msg_statistics(MSG_RECORDS_IN_STORAGE), MSGLEVEL_DEBUG, static_cast<int>(n));
  // Heap pool blocks arrive zero-filled and untouched (clearing them would
  // only fault the pages in early); a caller's area must be cleared.
  if (ctx->header.heap == nullptr) std::memset(ctx->sort_area, 0, area_bytes);
  ctx->key_top_tracked = 0;
  std::memset(ctx->key_top_first, 0, sizeof(ctx->key_top_first));
  std::memset(ctx->key_top_diff, 0, sizeof(ctx->key_top_diff));

  ctx->put_record = put;
  choose_record_operations(ctx);
  ctx->input_block_proc = kzr1main;
  ctx->runs_start_proc = nullptr;

  if (ctx->whole_input_in_memory == 1) {
    ctx->run_geometry = setup_geometry(ctx);
    return 0;
  }

  ctx->records_per_work_block = static_cast<uint32_t>(per_block);
  ctx->index_entries_per_block =
      ctx->index_entry_size != 0 ? ctx->work_block_size / ctx->index_entry_size : 0;
  if (ctx->records_per_work_block < 1 || ctx->index_entries_per_block < 2) {
    msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr1sprg", 112);
    return -1;
  }
  ctx->run_geometry = setup_geometry(ctx);
  const int64_t remaining = pool_remaining(ctx);
  if (remaining < 0 || merge_reserve(ctx) > static_cast<uint64_t>(remaining)) {
    msg_put(ctx, RC_NO_WORK_AREA, MSG_NO_WORK_AREA, MSGLEVEL_ERROR);
    return -1;
  }
  // With helpers, runs are made by parts of the sort area side by side.
  if (run_parts_wanted(ctx)) ctx->runs_start_proc = run_parts_start;
  return 0;
}
