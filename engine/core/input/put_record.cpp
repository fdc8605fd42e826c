// Record put routines without reconstruction: one input record from an
// input block into one SortRecord (sort and merge functions).
//
//   put_record_fixed       fixed records: the keys straight from the
//                          record; answers the record length
//   put_record_variable    variable records: length word and data copied
//                          into the record work buffer, zero-filled behind
//                          the data (so a key reaching past a short record
//                          reads zeros), keys from there; answers the
//                          padded block step (L + 7) & ~3
//   put_record_text        text lines, fields at fixed positions or the
//                          whole line as the key: the line copied into the
//                          SortRecord's line area, zero-filled, its length
//                          in the last word; keys from the copy (the whole
//                          line is reversed in place into its own image)
//   put_record_text_reused the same into a slot that run generation reuses
//                          (put_record_for_reused_slots): the line area is
//                          zero-filled only as far as a key reads, the rest
//                          is padding nothing reads (record_extent.h), and
//                          with -z 1000 and short lines clearing it would
//                          be most of the cost of the record
//   put_record_text_split  text lines with numbered fields: the line split
//                          into key_spans first, then as put_record_text
//                          with each key read from its field
//
// Each increments SortContext.record_sequence before the keys are encoded
// (the sequence keys read it) and points SortContext.current_record at the
// record the encoders read.
//
// choose_put_record picks the run's routine among these and the rebuilding
// ones (put_rebuilt.cpp) once, at the sort's and the merge's set-up.
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/input/put_common.h"
#include "engine/core/input/put_rebuilt.h"
#include "engine/core/input/put_record.h"

using putrec::load_u32;
using putrec::refuse_length;

int64_t put_record_fixed(SortContext* ctx, const uint8_t* record, uint8_t* destination) {
  ++ctx->record_sequence;
  ctx->current_record = record;
  if (!putrec::encode_fixed_keys(ctx, record, destination)) return -1;
  return ctx->record_length;
}

int64_t put_record_variable(SortContext* ctx, const uint8_t* record, uint8_t* destination) {
  const uint32_t l = load_u32(record);
  if (l > ctx->record_length) return refuse_length(ctx);
  ++ctx->record_sequence;
  uint8_t* buffer = ctx->record_work_buffer;
  std::memcpy(buffer, record, static_cast<size_t>(l) + 4);
  std::memset(buffer + 4 + l, 0, ctx->record_length - l);
  ctx->current_record = buffer + 4;
  if (!putrec::encode_fixed_keys(ctx, buffer, destination)) return -1;
  return (static_cast<int64_t>(l) + 7) & ~int64_t{3};
}

int64_t put_record_text(SortContext* ctx, const uint8_t* record, uint8_t* destination) {
  const uint32_t n = putrec::line_end(ctx, record);
  const uint32_t sl = ctx->attributes.separator_length;
  const uint32_t area = putrec::line_area(ctx);
  if (static_cast<uint64_t>(n) + sl > ctx->record_length || n > area) return refuse_length(ctx);
  const uint8_t* line = putrec::place_line(ctx, record, n, area, destination);
  if (!putrec::encode_text_keys(ctx, line, destination)) return -1;
  return static_cast<int64_t>(n) + sl;
}

int64_t put_record_text_reused(SortContext* ctx, const uint8_t* record, uint8_t* destination) {
  const uint32_t n = putrec::line_end(ctx, record);
  const uint32_t sl = ctx->attributes.separator_length;
  const uint32_t area = putrec::line_area(ctx);
  if (static_cast<uint64_t>(n) + sl > ctx->record_length || n > area) return refuse_length(ctx);
  const uint8_t* line = putrec::place_line(ctx, record, n, ctx->line_zero_reach, destination);
  if (!putrec::encode_text_keys(ctx, line, destination)) return -1;
  return static_cast<int64_t>(n) + sl;
}

PutRecordFn put_record_for_reused_slots(SortContext* ctx, PutRecordFn put) {
  if (put != put_record_text) return put;
  ctx->line_zero_reach = putrec::zeros_needed(ctx, putrec::line_area(ctx));
  return put_record_text_reused;
}

int64_t put_record_text_split(SortContext* ctx, const uint8_t* record, uint8_t* destination) {
  const int64_t t = ctx->split_line(ctx, record, ctx->key_spans, ctx->key_field_max + 1);
  if (t == -1) {
    msg_put(ctx, RC_KEY_FIELD_MISSING, MSG_KEY_FIELD_MISSING, MSGLEVEL_ERROR);
    return -1;
  }
  if (t > ctx->record_length) return refuse_length(ctx);
  const uint32_t sl = ctx->attributes.separator_length;
  const uint32_t n = static_cast<uint32_t>(t) - sl;
  const uint32_t area = putrec::line_area(ctx);
  if (n > area) return refuse_length(ctx);
  const uint8_t* line = putrec::place_line(ctx, record, n, area, destination);
  if (!putrec::encode_split_keys(ctx, line, destination)) return -1;
  return t;
}

PutRecordFn choose_put_record(const SortContext* ctx) {
  const bool rebuilt = ctx->reconstruct_on == 1;
  switch (ctx->attributes.record_form) {
    case RECORD_FORM_FIXED:
      return rebuilt ? put_rebuilt_fixed : put_record_fixed;
    case RECORD_FORM_VARIABLE:
      return rebuilt ? put_rebuilt_variable : put_record_variable;
    case RECORD_FORM_TEXT:
      if (ctx->text_field_mode == FIELDMODE_SPLIT) {
        if (rebuilt) return put_rebuilt_text_split;
        return ctx->keys_given == 1 ? put_record_text_split : put_record_text;
      }
      return rebuilt ? put_rebuilt_text : put_record_text;
    default:
      return nullptr;
  }
}
