// Rebuilding one output record from its SortRecord.
//
// A SortRecord carries a record as the key images of its keys, the copy
// entries (record bytes no key restores, and a variable record's length
// word) and, for text, the line itself. Output turns it back:
//
//   output_room_fixed / _variable / _text
//       how many bytes the record needs in the output block before it may
//       be written: the output record length (+ 4 for the length word of a
//       variable record, whose real size is only known from that word), or
//       the text line's length + the record separator's length.
//   output_rebuild_keys       fixed records: every KeyDescriptor's restore
//                             routine, in KeyTable order, writes its field
//                             (copy entries copy) at its field offset.
//   output_rebuild_variable   the same for variable records; the record
//                             then occupies 4 + its length word bytes
//                             (output records are not padded).
//   output_rebuild_line       text: the line kept at line_offset, then the
//                             record separator.
//   output_rebuild_whole_line text with the whole line as the key: the first
//                             KeyDescriptor's restorer turns the image back
//                             into the line, then the separator.
//   output_rebuild_choose     picks the room and rebuild routines of the run
//                             by record form, once, into the context's slots.
//
// The in-core fillers, the plain merge movers and the equal-key movers all
// write records this way, so one place knows the rebuild.
#include "engine/core/output/output_record.h"

#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/sort_context.h"

namespace {

inline uint32_t word_at(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Every KeyDescriptor's restorer writes its part of the record at `out`.
inline int restore_all(SortContext* ctx, uint8_t* out, const uint8_t* record) {
  const KeyTable* table = ctx->key_table;
  const KeyDescriptor* d = table->entries;
  const KeyDescriptor* end = d + table->count;
  for (; d != end; ++d) {
    if (d->restore == nullptr) continue;
    // The restorers share the encoders' form: destination first, then the
    // bytes read (here the image).
    if (d->restore(ctx, out + d->field_offset, record + d->image_offset, d->length, d->order, d->extra) == -1)
      return -1;
  }
  return 0;
}

}  // namespace

uint64_t output_room_fixed(const SortContext* ctx, const uint8_t*) { return ctx->output_record_length; }

uint64_t output_room_variable(const SortContext* ctx, const uint8_t*) {
  return static_cast<uint64_t>(ctx->output_record_length) + 4;
}

uint64_t output_room_text(const SortContext* ctx, const uint8_t* record) {
  return static_cast<uint64_t>(word_at(record + ctx->line_length_offset)) + ctx->attributes.separator_length;
}

int64_t output_rebuild_keys(SortContext* ctx, uint8_t* out, const uint8_t* record) {
  if (restore_all(ctx, out, record) != 0) return -1;
  return ctx->output_record_length;
}

int64_t output_rebuild_variable(SortContext* ctx, uint8_t* out, const uint8_t* record) {
  if (restore_all(ctx, out, record) != 0) return -1;
  return static_cast<int64_t>(word_at(record + ctx->line_offset)) + 4;
}

int64_t output_rebuild_line(SortContext* ctx, uint8_t* out, const uint8_t* record) {
  const uint32_t length = word_at(record + ctx->line_length_offset);
  const uint32_t separator_length = ctx->attributes.separator_length;
  std::memcpy(out, record + ctx->line_offset, length);
  std::memcpy(out + length, ctx->attributes.separator, separator_length);
  return static_cast<int64_t>(length) + separator_length;
}

int64_t output_rebuild_whole_line(SortContext* ctx, uint8_t* out, const uint8_t* record) {
  const uint32_t length = word_at(record + ctx->line_length_offset);
  const uint32_t separator_length = ctx->attributes.separator_length;
  const KeyDescriptor& key = ctx->key_table->entries[0];
  if (key.restore(ctx, out, record, length, key.order, key.extra) == -1) return -1;
  std::memcpy(out + length, ctx->attributes.separator, separator_length);
  return static_cast<int64_t>(length) + separator_length;
}

int output_rebuild_choose(SortContext* ctx) {
  const KeyTable* table = ctx->key_table;
  switch (ctx->attributes.record_form) {
    case RECORD_FORM_FIXED:
      if (table == nullptr) break;
      ctx->output_room = output_room_fixed;
      ctx->output_rebuild = output_rebuild_keys;
      return 0;
    case RECORD_FORM_VARIABLE:
      if (table == nullptr) break;
      ctx->output_room = output_room_variable;
      ctx->output_rebuild = output_rebuild_variable;
      return 0;
    case RECORD_FORM_TEXT:
      ctx->output_room = output_room_text;
      if (ctx->whole_record_key == 1) {
        // The line is its own key image and only its restorer gives it back.
        if (table == nullptr || table->count == 0 || table->entries[0].restore == nullptr) break;
        ctx->output_rebuild = output_rebuild_whole_line;
      } else {
        ctx->output_rebuild = output_rebuild_line;
      }
      return 0;
    default:
      break;
  }
  ctx->output_room = nullptr;
  ctx->output_rebuild = nullptr;
  msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "output_rebuild_choose", 116);
  return -1;
}
