// Record put routines with reconstruction: the input record is first
// rebuilt from SortContext.reconstruction_table, then its keys are encoded
// from the rebuilt record (sort and merge); in the copy function the
// rebuilt record is the output record, written straight to `destination`,
// and no SortRecord is made (the sequence number does not move).
//
//   put_rebuilt_fixed       fixed records; the rebuilt record in the record
//                           work buffer; answers the record length
//   put_rebuilt_variable    variable records; the rebuilt record with its
//                           new length word in the work buffer; answers the
//                           input's block step ((L + 3) & ~3) + 4
//   put_rebuilt_text        text at fixed positions; the rebuilt line in the
//                           SortRecord's line area, zero-filled behind it
//                           (copy: followed by the record separator);
//                           answers the input line length with its separator
//   put_rebuilt_text_split  text with numbered fields: the rebuilt line's
//                           items joined by the field separator, so item i
//                           is field i of the rebuilt line; the keys' fields
//                           are noted while rebuilding (or found again when
//                           an item runs to the end of the line)
//
// Items: a constant (241) is copied from the engine's copy; a field (240)
// takes `length` bytes from its position (split text: from field number
// `position`, at most the field's length); a to-the-end item (244) takes
// everything from its position to the end of the record or line. Fixed
// records copy every non-constant item as a field (the builder has given a
// to-end item its length); variable and text records refuse other kinds
// with message 17 (result 62).
//
// Whether a rebuilt record is long enough for an output's own
// reconstruction is not asked here: each output's writer asks it of the
// records that reach that output, after the output's own selection
// (output_rebuild_writers.cpp), so a record that one output drops, or
// that fits the output it goes to, is not refused for another's items.
#include "engine/core/input/put_rebuilt.h"

#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/input/put_common.h"
#include "engine/core/input/put_record.h"

using putrec::load_u32;
using putrec::refuse_length;
using putrec::store_u32;

namespace {

inline int64_t refuse_short(SortContext* ctx) {
  msg_put(ctx, RC_RECON_FIELD_MISSING, MSG_RECON_FIELD_MISSING, MSGLEVEL_ERROR);
  return -1;
}

inline int64_t refuse_kind(SortContext* ctx) {
  msg_put(ctx, RC_NOT_SUPPORTED, MSG_NOT_SUPPORTED, MSGLEVEL_ERROR);
  return -1;
}

inline bool copy_function(const SortContext* ctx) { return ctx->function == FUNC_COPY; }

// Fixed records: constants and everything else, copied by position.
uint32_t rebuild_fixed(const ReconstructionTable* table, const uint8_t* record, uint8_t* out) {
  uint32_t r = 0;
  for (uint32_t i = 0; i < table->count; ++i) {
    const ReconstructionEntry& e = table->entries[i];
    const uint8_t* from = e.kind == RECON_CONSTANT ? e.source.constant : record + e.source.position;
    std::memcpy(out + r, from, e.length);
    r += e.length;
  }
  return r;
}

// Variable data and text at fixed positions: `data` holds `end` bytes.
// -1 after message 17.
int64_t rebuild_positions(SortContext* ctx, const ReconstructionTable* table, const uint8_t* data, uint32_t end,
                          uint8_t* out) {
  uint32_t r = 0;
  for (uint32_t i = 0; i < table->count; ++i) {
    const ReconstructionEntry& e = table->entries[i];
    switch (e.kind) {
      case RECON_CONSTANT:
        std::memcpy(out + r, e.source.constant, e.length);
        r += e.length;
        break;
      case RECON_FIELD:
        std::memcpy(out + r, data + e.source.position, e.length);
        r += e.length;
        break;
      case RECON_TO_END: {
        const uint32_t pos = e.source.position;
        const uint32_t bytes = pos < end ? end - pos : 0;
        std::memcpy(out + r, data + pos, bytes);
        r += bytes;
        break;
      }
      default:
        return refuse_kind(ctx);
    }
  }
  return r;
}

// The field separator that joins the items of a rebuilt split line: the
// request's, or one blank (one blank unit in UTF-16 text).
inline void join_separator(const SortContext* ctx, const uint8_t** bytes, uint32_t* length) {
  static const uint8_t kBlank[1] = {0x20};
  static const uint8_t kBlankLe[2] = {0x20, 0x00};
  static const uint8_t kBlankBe[2] = {0x00, 0x20};
  if (ctx->field_separator_length > 0 && ctx->field_separator != nullptr) {
    *bytes = ctx->field_separator;
    *length = ctx->field_separator_length;
    return;
  }
  const uint8_t cs = ctx->attributes.code_set;
  *bytes = cs == CODESET_UCS2_LE ? kBlankLe : cs == CODESET_UCS2_BE ? kBlankBe : kBlank;
  *length = (cs == CODESET_UCS2_LE || cs == CODESET_UCS2_BE) ? 2 : 1;
}

// Split text: the items of the line (n bytes, fields in reconstruction_spans)
// joined by the field separator into `out`. With `note_keys`, items 0 ..
// key_field_max that are constants or fields leave their place in
// key_spans. -1 after message 17.
int64_t rebuild_split(SortContext* ctx, const uint8_t* line, uint32_t n, uint8_t* out, bool note_keys) {
  const ReconstructionTable* table = ctx->reconstruction_table;
  const FieldSpan* spans = ctx->reconstruction_spans;
  const uint8_t* sep;
  uint32_t sep_length;
  join_separator(ctx, &sep, &sep_length);
  uint32_t r = 0;
  for (uint32_t i = 0; i < table->count; ++i) {
    const ReconstructionEntry& e = table->entries[i];
    const uint32_t start = r;
    switch (e.kind) {
      case RECON_CONSTANT:
        std::memcpy(out + r, e.source.constant, e.length);
        r += e.length;
        break;
      case RECON_FIELD: {
        const FieldSpan& s = spans[e.source.position];
        const uint32_t bytes = s.length < e.length ? s.length : e.length;
        std::memcpy(out + r, line + s.offset, bytes);
        r += bytes;
        break;
      }
      case RECON_TO_END: {
        const FieldSpan& s = spans[e.source.position];
        const uint32_t bytes = s.offset < n ? n - s.offset : 0;
        std::memcpy(out + r, line + s.offset, bytes);
        r += bytes;
        break;
      }
      default:
        return refuse_kind(ctx);
    }
    if (note_keys && i <= ctx->key_field_max && e.kind != RECON_TO_END) {
      ctx->key_spans[i].offset = start;
      ctx->key_spans[i].length = r - start;
    }
    if (i + 1 < table->count) {
      std::memcpy(out + r, sep, sep_length);
      r += sep_length;
    }
  }
  return r;
}

}  // namespace

int64_t put_rebuilt_fixed(SortContext* ctx, const uint8_t* record, uint8_t* destination) {
  if (copy_function(ctx)) {
    rebuild_fixed(ctx->reconstruction_table, record, destination);
    return ctx->record_length;
  }
  uint8_t* buffer = ctx->record_work_buffer;
  rebuild_fixed(ctx->reconstruction_table, record, buffer);
  ++ctx->record_sequence;
  ctx->current_record = buffer;
  if (!putrec::encode_fixed_keys(ctx, buffer, destination)) return -1;
  return ctx->record_length;
}

int64_t put_rebuilt_variable(SortContext* ctx, const uint8_t* record, uint8_t* destination) {
  const uint32_t l = load_u32(record);
  if (ctx->recon_reads_input == 1 && ctx->recon_max_position >= l) return refuse_short(ctx);
  // A length word above the record length would let a to-the-end item
  // overrun the rebuilt record's buffer: refused as the plain put does.
  if (l > ctx->record_length) return refuse_length(ctx);
  const uint8_t* data = record + 4;
  const int64_t step = ((static_cast<int64_t>(l) + 3) & ~int64_t{3}) + 4;
  uint8_t* out = copy_function(ctx) ? destination : ctx->record_work_buffer;
  if (!copy_function(ctx) && ctx->recon_to_end == 1) {
    std::memset(out, 0, ((static_cast<size_t>(ctx->output_record_length) + 3) & ~size_t{3}) + 4);
  }
  const int64_t r = rebuild_positions(ctx, ctx->reconstruction_table, data, l, out + 4);
  if (r < 0) return -1;
  store_u32(out, static_cast<uint32_t>(r));
  if (copy_function(ctx)) return step;
  ++ctx->record_sequence;
  ctx->current_record = out + 4;
  if (!putrec::encode_fixed_keys(ctx, out, destination)) return -1;
  return step;
}

int64_t put_rebuilt_text(SortContext* ctx, const uint8_t* record, uint8_t* destination) {
  const uint32_t n = putrec::line_end(ctx, record);
  const uint32_t sl = ctx->attributes.separator_length;
  if (ctx->recon_reads_input == 1 && ctx->recon_max_position >= n) return refuse_short(ctx);
  if (static_cast<uint64_t>(n) + sl > ctx->record_length) return refuse_length(ctx);
  uint8_t* line = destination + ctx->line_offset;
  // Cleared before every rebuild, not only when an item runs to the line's
  // end: a rebuilt line shorter than the area leaves the bytes behind it to
  // the slot's previous record, and a key reaching past the line's end (the
  // whole-line key is read over its length rounded up to 4) would order
  // equal lines apart. The copy function's destination is the output block.
  if (!copy_function(ctx)) std::memset(line, 0, putrec::line_area(ctx));
  const int64_t r = rebuild_positions(ctx, ctx->reconstruction_table, record, n, line);
  if (r < 0) return -1;
  if (copy_function(ctx)) {
    std::memcpy(line + r, ctx->attributes.separator, sl);
    ctx->copy_line_length = static_cast<uint32_t>(r) + sl;
    return static_cast<int64_t>(n) + sl;
  }
  store_u32(destination + ctx->line_length_offset, static_cast<uint32_t>(r));
  ++ctx->record_sequence;
  ctx->current_record = line;
  if (!putrec::encode_text_keys(ctx, line, destination)) return -1;
  return static_cast<int64_t>(n) + sl;
}

int64_t put_rebuilt_text_split(SortContext* ctx, const uint8_t* record, uint8_t* destination) {
  const uint32_t sl = ctx->attributes.separator_length;
  int64_t t;
  if (ctx->reconstruction_field_count > 0) {
    t = ctx->split_line(ctx, record, ctx->reconstruction_spans, ctx->reconstruction_field_count);
    if (t == -1) return refuse_short(ctx);
  } else {
    // Only constants: no field to find, just the line's end.
    const uint32_t n0 = putrec::line_end(ctx, record);
    t = static_cast<int64_t>(n0) + sl;
  }
  if (t > ctx->record_length) return refuse_length(ctx);
  const uint32_t n = static_cast<uint32_t>(t) - sl;
  uint8_t* line = destination + ctx->line_offset;
  const bool copy = copy_function(ctx);
  if (!copy) std::memset(line, 0, putrec::line_area(ctx));
  const bool keys = ctx->keys_given == 1;
  const int64_t r = rebuild_split(ctx, record, n, line, keys && !copy);
  if (r < 0) return -1;
  if (copy) {
    std::memcpy(line + r, ctx->attributes.separator, sl);
    ctx->copy_line_length = static_cast<uint32_t>(r) + sl;
    return t;
  }
  store_u32(destination + ctx->line_length_offset, static_cast<uint32_t>(r));
  if (keys && ctx->recon_to_end == 1) {
    if (ctx->split_field_spans(ctx, line, ctx->key_spans, ctx->key_field_max, static_cast<uint64_t>(r)) != 0) {
      return refuse_short(ctx);
    }
  }
  ++ctx->record_sequence;
  ctx->current_record = line;
  const bool ok = keys ? putrec::encode_split_keys(ctx, line, destination)
                       : putrec::encode_text_keys(ctx, line, destination);
  return ok ? t : -1;
}
