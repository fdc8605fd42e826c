// The copy function's run set-up.
//
// Routine:
//   kzr1cprg - runs once per copy request, inside drvoopen, after every
//              check (state 1). It reports the elapsed time of phase 0,
//              prepares what the record path of the copy needs (the
//              selectors' work areas and routine slots, the field splitters
//              and span tables of split text, the reconstruction's put
//              routine), sizes the buffers, and hands them out:
//                - one input buffer, shared by every input file in turn;
//                - one output buffer, which for fixed and text records is
//                  the input buffer itself when no record is dropped or
//                  rebuilt on the input side: the copy then writes the very
//                  buffer the plug-in read, and never moves a record;
//                - a buffer of its own for every output group whose writer
//                  copies records into its own block (a selection,
//                  reconstruction or line delimiter of its own); the others
//                  write from the output buffer.
//
// Buffer size B (descriptor included): 1 MiB of data to start with, raised
// until one record fits on both sides (text input: two records, since a
// line may be carried over), lowered to what the pool still gives divided
// by (buffers of the groups' own + 2), with its two low bits cleared. The
// input data capacity (SortContext.block_records) and the output one
// (SortContext.block_size) are B less the descriptor, for fixed records
// rounded down to whole records. A B that cannot hold one record is message
// 23 (result 50).
//
// The per-record routine slots, each set once here:
//   select_input / select_output  fixed kzr0self / kzr0self_out, variable
//                 kzr0selv / kzr0selv_out, text at fixed positions kzr0seft,
//                 split text kzr0sevt (only with a selection on either side);
//   put_record    put_rebuilt_fixed, put_rebuilt_variable, put_rebuilt_text,
//                 put_rebuilt_text_split (only with reconstruction): in the
//                 copy function they write the rebuilt record straight to
//                 the output buffer;
//   split_line and its twins      split text (field mode 243), by the
//                 copy and merge rule of the splitter choice.
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/copy/copy_function.h"
#include "engine/core/helpers/phase_time.h"
#include "engine/core/input/field_split.h"
#include "engine/core/input/put_rebuilt.h"
#include "engine/core/input/put_record.h"
#include "engine/core/output/output_write.h"
#include "engine/core/storage/storage_prep.h"
#include "engine/records/select.h"

namespace {

constexpr uint64_t kDescriptor = sizeof(RunBlockDescriptor);
constexpr int kLineOwnBuffers = 115;                // message 43: an output group's own buffer

inline uint64_t max64(uint64_t a, uint64_t b) { return a > b ? a : b; }

template <typename T>
T* take(SortContext* ctx, uint64_t bytes) {
  return static_cast<T*>(pool_alloc(ctx, POOL_SORT_WORK, bytes));
}

inline bool split_text(const SortContext* ctx) {
  return ctx->attributes.record_form == RECORD_FORM_TEXT && ctx->text_field_mode == FIELDMODE_SPLIT;
}

// Selection work areas (with a selection on either side): the two operand
// buffers of the selectors and the encoders' scratch, in one block; the
// fields of split text. 0, or -1 after a reported failure.
int prepare_selection(SortContext* ctx) {
  if (ctx->select_on != 1 && ctx->output_select_on != 1) return 0;
  const uint64_t operand = ctx->selection_buffer_length;
  const uint64_t m = max64(ctx->key_image_length, operand);
  auto* area = take<uint8_t>(ctx, 2 * m + 4 * operand);
  if (area == nullptr) return -1;
  ctx->select_key_buffer = area;
  ctx->select_key_buffer2 = area + 2 * operand;
  ctx->key_work_buffer = area + 4 * operand;
  ctx->key_work_size = static_cast<uint32_t>(m);
  if (split_text(ctx)) {
    ctx->selection_spans = take<FieldSpan>(ctx, (uint64_t{ctx->selection_field_max} + 1) * sizeof(FieldSpan));
    if (ctx->selection_spans == nullptr) return -1;
  }
  choose_selectors(ctx);
  return 0;
}

// Reconstruction: the rebuilding put routine and, for split text, its
// field tables. 0, or -1 after a reported failure.
int prepare_reconstruction(SortContext* ctx) {
  if (ctx->reconstruct_on != 1) return 0;
  switch (ctx->attributes.record_form) {
    case RECORD_FORM_FIXED: ctx->put_record = put_rebuilt_fixed; break;
    case RECORD_FORM_VARIABLE: ctx->put_record = put_rebuilt_variable; break;
    default: ctx->put_record = split_text(ctx) ? put_rebuilt_text_split : put_rebuilt_text; break;
  }
  if (split_text(ctx)) {
    ctx->reconstruction_spans = take<FieldSpan>(ctx, uint64_t{ctx->reconstruction_field_count} * sizeof(FieldSpan));
    ctx->key_spans = take<FieldSpan>(ctx, (uint64_t{ctx->key_field_max} + 1) * sizeof(FieldSpan));
    if (ctx->reconstruction_spans == nullptr || ctx->key_spans == nullptr) return -1;
  }
  return 0;
}

// The buffer size B: at least one record on both sides, at most the
// pool's share. 0 after a reported failure.
uint64_t buffer_size(SortContext* ctx) {
  uint64_t b = buffer_size_for_records(ctx, true);
  const int64_t usable = pool_usable(ctx);
  if (usable < 0) return 0;
  const uint64_t share = static_cast<uint64_t>(usable) / (uint64_t{ctx->extra_output_count} + 2);
  if (b > share) b = share;
  b &= ~uint64_t{3};
  if (set_block_sizes(ctx, b) == 0) {
    msg_put(ctx, RC_NO_WORK_AREA, MSG_NO_WORK_AREA, MSGLEVEL_ERROR);
    return 0;
  }
  return b;
}

// A buffer of `size` bytes, descriptor included, whose data area holds
// `capacity` bytes; null after the pool reported the shortage.
RunBlockDescriptor* new_buffer(SortContext* ctx, uint64_t size, uint64_t capacity) {
  auto* area = take<uint8_t>(ctx, size);
  if (area == nullptr) return nullptr;
  auto* block = reinterpret_cast<RunBlockDescriptor*>(area);
  lay_out_block(block, area + kDescriptor, capacity);
  return block;
}

// Output groups whose writer copies the engine's records into a block of
// its own get one; the others write the output buffer itself.
int hand_out_output_buffers(SortContext* ctx, uint64_t size) {
  uint32_t own = 0;
  for (FileGroup* group = ctx->output_group; group != nullptr; group = group->next) {
    if (group->write_block == nullptr || group->write_block == kzr3multiout) {
      if (group->file != nullptr) group->file->io_block = ctx->output_block;
      continue;
    }
    RunBlockDescriptor* block = ++own <= ctx->extra_output_count ? new_buffer(ctx, size, size - kDescriptor) : nullptr;
    if (block == nullptr) {
      msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr23prg", kLineOwnBuffers);
      return -1;
    }
    block->output_group = group;
    if (group->file != nullptr) group->file->io_block = block;
  }
  return 0;
}

}  // namespace

int kzr1cprg(SortContext* ctx) {
  if (alloc_mf_work_area(ctx) != 0) return -1;
  ctx->copy_merge_setup_ns = report_phase_time(ctx, 0, ctx->start_ns);
  ctx->line_offset = 0;  // rebuilt lines go to the output position itself

  if (prepare_selection(ctx) != 0) return -1;
  if (split_text(ctx)) choose_field_splitters(ctx, SPLIT_RULE_COPY_MERGE);
  if (prepare_reconstruction(ctx) != 0) return -1;

  const uint64_t size = buffer_size(ctx);
  if (size == 0) return -1;

  RunBlockDescriptor* input = new_buffer(ctx, size, ctx->block_records);
  if (input == nullptr) return -1;
  input->state = BLOCK_READ;
  ctx->input_block = input;
  const bool moves_records = ctx->select_on == 1 || ctx->reconstruct_on == 1 ||
                             ctx->attributes.record_form == RECORD_FORM_VARIABLE;
  if (moves_records) {
    ctx->output_block = new_buffer(ctx, size, ctx->block_size);
    if (ctx->output_block == nullptr) return -1;
  } else {
    ctx->output_block = input;  // the copy writes what it read
  }

  uint32_t g = 0;
  for (FileGroup* group = ctx->input_groups; group != nullptr && g < ctx->input_group_count;
       group = group->next, ++g) {
    for (FileControlBlock* file = group->file; file != nullptr; file = file->next) file->io_block = input;
  }
  return hand_out_output_buffers(ctx, size);
}
