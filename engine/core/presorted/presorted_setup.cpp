// Run set-up of the merge of pre-sorted inputs.
//
// Routine:
//   kzr1mprg - runs once per merge request, inside the initialiser, after
//              the key table exists and before any input is read. It reports
//              the elapsed time of phase 0 and allocates everything the merge
//              needs for its whole run: the summation, selection, record and
//              key work buffers, the field tables of split text, the nodes of
//              the record chain (one per input and one more), MergeControl,
//              the per-input block and chain arrays, the blocks (one output
//              block and one per input, of one size B) and the I/O blocks of
//              output groups that cannot write the engine's output block
//              themselves. It fills the routine slots once: the step
//              (kzr4mgpr), the fetch (with or without input selection), the
//              mover (plain by record form, kzr4outc for the order check,
//              kzr4otcp for summation and suppression), the put routine, the
//              selectors and summation routines of the record operations
//              (kzr0self.., kzr0sum.., by record form and field mode), the
//              field splitters, and the record rebuild of the output side.
//
// Block size B, 64-bit figures: a block is a RunBlockDescriptor (D = 160
// bytes) in front of its data. B starts at 1 MiB + D and grows to hold one
// record (fixed R + D and O + D, variable + 4 more, text 2R + D and O + D,
// each padded to 4); it shrinks to the usable memory divided by (inputs +
// extra outputs + 1), and is kept a multiple of 8 so that every descriptor
// stays aligned. Data sizes: with records passed by the caller on both
// sides a block carries one record (input R, output O; for variable
// records + 4 for the length word, the input padded to 4 as it lies in the
// block); otherwise fixed blocks carry whole records and the others all of
// B - D.
//
// Worked example: 8 inputs of fixed 100-byte records, plenty of memory:
// B = 1,048,736, input and output data 1,048,500 bytes (10,485 records),
// (8 + 1) x B = 9,438,624 bytes of blocks.
//
// Summation and selection are reached through their routine slots only; a
// request that needs one whose slot stayed empty is refused before anything
// is read (message 17, result 62), never called through an empty slot.
#include <cstddef>
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/phase_time.h"
#include "engine/core/input/field_split.h"
#include "engine/core/input/put_record.h"
#include "engine/core/output/output_record.h"
#include "engine/core/output/output_write.h"
#include "engine/core/presorted/presorted_merge.h"
#include "engine/core/storage/storage_prep.h"
#include "engine/keys/image_order_check.h"
#include "engine/records/select.h"
#include "engine/records/sum.h"

namespace {

constexpr uint64_t kDescriptor = sizeof(RunBlockDescriptor);
constexpr int kLineOutputBlocks = 115;                       // message 43 line: an output group without a block

inline uint64_t pad4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }
inline uint64_t max64(uint64_t a, uint64_t b) { return a > b ? a : b; }

template <typename T>
T* take(SortContext* ctx, uint64_t bytes) {
  return static_cast<T*>(pool_alloc(ctx, POOL_SORT_WORK, bytes));
}

template <typename T>
T* take_zeroed(SortContext* ctx, uint64_t bytes) {
  auto* p = static_cast<T*>(pool_alloc(ctx, POOL_SORT_WORK, bytes));
  if (p != nullptr) std::memset(static_cast<void*>(p), 0, bytes);
  return p;
}

int refuse_no_room(SortContext* ctx) {
  msg_put(ctx, RC_NO_WORK_AREA, MSG_NO_WORK_AREA, MSGLEVEL_ERROR);
  return -1;
}

bool is_text(const SortContext* ctx) { return ctx->attributes.record_form == RECORD_FORM_TEXT; }
bool is_split_text(const SortContext* ctx) { return is_text(ctx) && ctx->text_field_mode == FIELDMODE_SPLIT; }
bool any_selection(const SortContext* ctx) { return ctx->select_on == 1 || ctx->output_select_on == 1; }

MoveRecordFn choose_mover(const SortContext* ctx) {
  if (ctx->summation_mode == SUMMODE_SUM || ctx->summation_mode == SUMMODE_SUPPRESS) return kzr4otcp;
  if (ctx->check_level_bit1 == 1) return kzr4outc;
  switch (ctx->attributes.record_form) {
    case RECORD_FORM_FIXED: return merge_move_fixed;
    case RECORD_FORM_VARIABLE: return merge_move_variable;
    default: return merge_move_text;
  }
}

// Steps 9 and 11: the selectors of both sides and the summation routines,
// by record form and field mode.
void choose_record_operations(SortContext* ctx) {
  if (any_selection(ctx)) choose_selectors(ctx);
  if (ctx->summation_mode == SUMMODE_SUM) choose_sum_routines(ctx);
}

// The record routines of selection and summation belong to another module
// and reach the merge only through their slots: a request that needs one
// whose slot is empty cannot run.
bool record_slots_missing(const SortContext* ctx) {
  if (ctx->select_on == 1 && ctx->select_input == nullptr) return true;
  if (ctx->output_select_on == 1 && ctx->select_output == nullptr) return true;
  if (ctx->summation_mode == SUMMODE_SUM) {
    if (ctx->sum_records == nullptr) return true;
    if (is_text(ctx) && ctx->sum_format_given == 1 && ctx->whole_record_key != 1 && ctx->format_sums == nullptr)
      return true;
  }
  return false;
}

// Steps 3 to 5: summation, selection, record and key buffers (pool 4).
int allocate_work_buffers(SortContext* ctx) {
  const uint64_t operand = ctx->selection_buffer_length;
  if (ctx->summation_mode == SUMMODE_SUM && allocate_sum_buffers(ctx, max64(ctx->sum_work_length, 8)) != 0)
    return -1;
  if (any_selection(ctx)) {
    ctx->select_key_buffer = take<uint8_t>(ctx, max64(4 * operand, 8));
    if (ctx->select_key_buffer == nullptr) return -1;
    ctx->select_key_buffer2 = ctx->select_key_buffer + 2 * operand;
  }
  // The variable put routine copies and zero-fills up to the input record
  // length + 4 here and the rebuilding ones write the output record: room
  // for the larger of the two.
  uint64_t work = max64(ctx->output_record_length, ctx->record_length);
  if (ctx->attributes.record_form == RECORD_FORM_VARIABLE) work += 4;
  ctx->record_work_buffer = take<uint8_t>(ctx, pad4(work) + 4);
  ctx->key_work_size = static_cast<uint32_t>(max64(ctx->key_image_length, operand));
  ctx->key_work_buffer = take<uint8_t>(ctx, max64(2 * uint64_t{ctx->key_work_size}, 8));
  if (ctx->record_work_buffer == nullptr || ctx->key_work_buffer == nullptr) return -1;
  return 0;
}

// Step 12: the field splitters and field tables of split text.
int allocate_split_tables(SortContext* ctx) {
  choose_field_splitters(ctx, SPLIT_RULE_COPY_MERGE);
  if (ctx->summation_mode == SUMMODE_SUM) {
    const uint64_t bytes = (uint64_t{ctx->sum_field_max} + 1) * sizeof(FieldPtr);
    auto* both = take<FieldPtr>(ctx, 2 * bytes);
    if (both == nullptr) return -1;
    ctx->sum_fields_kept = both;
    ctx->sum_fields_other = both + (uint64_t{ctx->sum_field_max} + 1);
  }
  if (any_selection(ctx)) {
    ctx->selection_spans = take<FieldSpan>(ctx, (uint64_t{ctx->selection_field_max} + 1) * sizeof(FieldSpan));
    if (ctx->selection_spans == nullptr) return -1;
  }
  if (ctx->reconstruct_on == 1) {
    const uint64_t recon = ctx->reconstruction_field_count;
    auto* spans = take<FieldSpan>(ctx, (recon + ctx->key_field_max + 1) * sizeof(FieldSpan));
    if (spans == nullptr) return -1;
    ctx->reconstruction_spans = spans;
    ctx->key_spans = spans + recon;
  } else {
    ctx->key_spans = take<FieldSpan>(ctx, (uint64_t{ctx->key_field_max} + 1) * sizeof(FieldSpan));
    if (ctx->key_spans == nullptr) return -1;
  }
  if (ctx->keys_given != 1) {
    const uint32_t length = ctx->reconstruct_on == 1 ? ctx->output_record_length : ctx->record_length;
    ctx->key_spans[0].offset = 0;
    ctx->key_spans[0].length = length != 0 ? length - 1 : 0;
  }
  return 0;
}

// Step 13: the nodes, chained as the free list; without summation or
// suppression the first one becomes the current record (all zero bytes: no
// real key is lower, so the order check passes the first record).
int allocate_nodes(SortContext* ctx) {
  const uint64_t n = ctx->merge_input_count;
  const uint64_t stride = merge_node_stride(ctx);
  auto* area = take_zeroed<uint8_t>(ctx, (n + 1) * stride);
  if (area == nullptr) return -1;
  if (ctx->first_last == FIRSTLAST_FIRST) {
    ctx->merge_first_copy = take_zeroed<MergeNode>(ctx, stride);
    if (ctx->merge_first_copy == nullptr) return -1;
  }
  ctx->merge_slots = take_zeroed<MergeControl>(ctx, sizeof(MergeControl));
  ctx->merge_input_blocks = take_zeroed<RunBlockDescriptor*>(ctx, max64(n, 1) * sizeof(RunBlockDescriptor*));
  ctx->merge_step_array = take_zeroed<MergeNode*>(ctx, max64(n, 1) * sizeof(MergeNode*));
  if (ctx->merge_slots == nullptr || ctx->merge_input_blocks == nullptr || ctx->merge_step_array == nullptr)
    return -1;

  for (uint64_t i = 0; i <= n; ++i) {
    auto* node = reinterpret_cast<MergeNode*>(area + i * stride);
    node->next = i < n ? reinterpret_cast<MergeNode*>(area + (i + 1) * stride) : nullptr;
  }
  ctx->merge_free = reinterpret_cast<MergeNode*>(area);
  image_check_start(ctx, ctx->key_image_length, ctx->keep_input_order == 1 || ctx->first_last_given == 1);
  ctx->merge_chain = nullptr;
  ctx->merge_chain_length = 0;
  ctx->merge_head_taken = kChainPriming;
  ctx->merge_current = nullptr;
  ctx->merge_first_in_use = 0;
  ctx->record_held = 0;
  if (ctx->summation_mode == SUMMODE_NONE) {
    ctx->merge_current = ctx->merge_free;
    ctx->merge_free = ctx->merge_free->next;
    ctx->merge_current->next = nullptr;
  }
  return 0;
}

// Step 14 and 15: the block size B, or 0 after message 23.
uint64_t block_size_for(SortContext* ctx) {
  const uint64_t r = ctx->record_length;
  uint64_t b = buffer_size_for_records(ctx, true);
  const int64_t usable = pool_usable(ctx);
  if (usable < 0) {
    refuse_no_room(ctx);
    return 0;
  }
  const uint64_t share = static_cast<uint64_t>(usable) / (uint64_t{ctx->merge_input_count} + ctx->extra_output_count + 1);
  if (b > share) b = share;
  b &= ~uint64_t{7};

  uint64_t least;
  switch (ctx->attributes.record_form) {
    case RECORD_FORM_FIXED: least = r + kDescriptor; break;
    case RECORD_FORM_VARIABLE: least = pad4(r) + 4 + kDescriptor; break;
    default: least = 2 * r + kDescriptor; break;
  }
  if (b < least || r == 0) {
    refuse_no_room(ctx);
    return 0;
  }
  if (is_text(ctx)) ctx->text_block_limit = static_cast<uint32_t>(b - kDescriptor - r);
  return b;
}

// Step 16: the input and output data sizes of blocks of b bytes. 0, or -1
// after message 23.
int set_data_sizes(SortContext* ctx, uint64_t b) {
  const uint64_t r = ctx->record_length;
  const uint64_t o = ctx->output_record_length;
  const uint64_t data = b - kDescriptor;
  uint64_t in;
  uint64_t out;
  if (ctx->input_by_caller && ctx->output_by_caller) {
    // Variable records lie padded to 4 in an input block.
    const bool variable = ctx->attributes.record_form == RECORD_FORM_VARIABLE;
    in = variable ? pad4(r) + 4 : r;
    out = variable ? o + 4 : o;
    if (data < max64(in, out)) return refuse_no_room(ctx);
  } else {
    switch (ctx->attributes.record_form) {
      case RECORD_FORM_FIXED:
        in = r != 0 ? data / r * r : 0;
        out = o != 0 ? data / o * o : 0;
        if (in == 0 || out == 0) return refuse_no_room(ctx);
        break;
      case RECORD_FORM_VARIABLE:
        in = out = data;
        if (data < pad4(r) + 4 || data < o + 4) return refuse_no_room(ctx);
        break;
      default:
        in = out = data;
        if (data < 2 * r || data < o) return refuse_no_room(ctx);
        break;
    }
  }
  ctx->block_records = static_cast<uint32_t>(in);
  ctx->block_size = static_cast<uint32_t>(out);
  return 0;
}

// Step 17: the blocks; the first becomes the output block.
int allocate_blocks(SortContext* ctx, uint64_t b) {
  const uint64_t count = uint64_t{ctx->merge_input_count} + 1;
  auto* area = static_cast<uint8_t*>(pool_alloc(ctx, POOL_SORT_WORK, count * b));
  if (area == nullptr) return -1;
  RunBlockDescriptor** tail = &ctx->free_blocks;
  *tail = nullptr;
  for (uint64_t i = 0; i < count; ++i) {
    auto* d = reinterpret_cast<RunBlockDescriptor*>(area + i * b);
    lay_out_block(d, area + i * b + kDescriptor, ctx->block_records);
    *tail = d;
    tail = &d->next;
  }
  RunBlockDescriptor* out = ctx->free_blocks;
  ctx->free_blocks = out->next;
  out->next = nullptr;
  out->buffer_end = out->data_start + ctx->block_size;
  out->byte_count = ctx->block_size;
  out->state = BLOCK_IN_USE;
  ctx->output_block = out;

  MergeControl* mc = ctx->merge_slots;
  mc->output_delivered = out;
  mc->output_given_back = nullptr;
  mc->input_number = 0;
  mc->refill_block = nullptr;
  mc->input_block = nullptr;
  mc->input_wanted = 1;
  return 0;
}

// Step 18: the input files in input order, each knowing its group. When
// the caller gives the records there are no input files; each input then
// gets a stand-in file record of its own, so that the input selection can
// number its records all the same.
int list_input_files(SortContext* ctx) {
  uint64_t files = 0;
  uint32_t g = 0;
  for (FileGroup* group = ctx->input_groups; group != nullptr && g < ctx->input_group_count; group = group->next, ++g)
    for (FileControlBlock* f = group->file; f != nullptr; f = f->next) ++files;
  const uint64_t entries = max64(max64(files, ctx->merge_input_count), 1);
  ctx->input_files = static_cast<FileControlBlock**>(pool_alloc(ctx, POOL_REQUEST, entries * sizeof(FileControlBlock*)));
  if (ctx->input_files == nullptr) return -1;
  std::memset(ctx->input_files, 0, entries * sizeof(FileControlBlock*));
  uint64_t i = 0;
  g = 0;
  for (FileGroup* group = ctx->input_groups; group != nullptr && g < ctx->input_group_count; group = group->next, ++g) {
    for (FileControlBlock* f = group->file; f != nullptr; f = f->next) {
      f->group = group;
      ctx->input_files[i++] = f;
    }
  }
  if (files == 0 && ctx->select_on == 1) {
    auto* standins = static_cast<FileControlBlock*>(
        pool_alloc(ctx, POOL_REQUEST, uint64_t{ctx->merge_input_count} * sizeof(FileControlBlock)));
    if (standins == nullptr) return -1;
    std::memset(static_cast<void*>(standins), 0, uint64_t{ctx->merge_input_count} * sizeof(FileControlBlock));
    for (uint32_t k = 0; k < ctx->merge_input_count; ++k) ctx->input_files[k] = &standins[k];
  }
  return 0;
}

// Step 19: a group without features of its own writes the engine's output
// block itself; any other gets a block of B bytes of its own.
int give_output_blocks(SortContext* ctx, uint64_t b) {
  if (ctx->output_by_caller) return 0;
  uint32_t own = 0;
  for (FileGroup* group = ctx->output_group; group != nullptr; group = group->next) {
    if (!output_group_needs_own_block(ctx, group)) {
      if (group->file != nullptr) group->file->io_block = ctx->output_block;
      continue;
    }
    auto* area = ++own <= ctx->extra_output_count
                     ? static_cast<uint8_t*>(pool_alloc(ctx, POOL_SORT_WORK, b))
                     : nullptr;
    if (area == nullptr) {
      msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr23prg", kLineOutputBlocks);
      return -1;
    }
    auto* d = reinterpret_cast<RunBlockDescriptor*>(area);
    lay_out_block(d, area + kDescriptor, b - kDescriptor);
    d->output_group = group;
    if (group->file != nullptr) group->file->io_block = d;
  }
  return 0;
}

}  // namespace

uint64_t merge_node_stride(const SortContext* ctx) {
  return (sizeof(MergeNode) + uint64_t{ctx->sort_record_length} + 7) & ~uint64_t{7};
}

int kzr1mprg(SortContext* ctx) {
  if (alloc_mf_work_area(ctx) != 0) return -1;
  ctx->copy_merge_setup_ns = report_phase_time(ctx, 0, ctx->start_ns);

  choose_record_operations(ctx);
  const PutRecordFn put = choose_put_record(ctx);
  if (put == nullptr || ctx->sort_record_length == 0 || ctx->key_image_length == 0 || ctx->merge_input_count == 0 ||
      record_slots_missing(ctx)) {
    msg_put(ctx, RC_NOT_SUPPORTED, MSG_NOT_SUPPORTED, MSGLEVEL_ERROR);
    return -1;
  }

  if (allocate_work_buffers(ctx) != 0) return -1;
  if (allocate_nodes(ctx) != 0) return -1;

  ctx->merge_step_proc = kzr4mgpr;
  ctx->merge_fetch = ctx->select_on == 1 ? merge_next_record_sel : merge_next_record;
  ctx->move_output_record = choose_mover(ctx);
  ctx->put_record = put;
  if (is_split_text(ctx) && allocate_split_tables(ctx) != 0) return -1;
  if (output_rebuild_choose(ctx) != 0) return -1;
  ctx->merge_format_sums = ctx->summation_mode == SUMMODE_SUM && is_text(ctx) && ctx->whole_record_key != 1 &&
                                  ctx->sum_format_given == 1
                              ? 1
                              : 0;
  ctx->merge_sum_stopped = 0;
  ctx->merge_room_needed =
      ctx->output_record_length + (ctx->attributes.record_form == RECORD_FORM_VARIABLE ? 4u : 0u);
  ctx->output_ended = 0;

  const uint64_t b = block_size_for(ctx);
  if (b == 0) return -1;
  if (set_data_sizes(ctx, b) != 0) return -1;
  if (allocate_blocks(ctx, b) != 0) return -1;
  if (list_input_files(ctx) != 0) return -1;
  return give_output_blocks(ctx, b);
}
