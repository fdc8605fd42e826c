// Formatting of the summed fields of a text line before it is written.
//
// Routines (called by the output movers through the format_sums slot for
// every text line they write while summation is on, summed or not):
//   format_sums_fixed  fields at byte positions: each field with a format
//                      (a sign byte or a fill byte not 0) is rewritten in
//                      place at its width; the line keeps its length. A
//                      line not longer than the last summation byte stops
//                      the summation (message 42, code 116).
//   format_sums_split  numbered fields: each formatted field takes its
//                      width w (a shorter field grows, the line with it);
//                      with fill byte 179 the leading blanks of the
//                      formatted value are then removed, so the field
//                      shrinks to its sign and digits. A line with fewer
//                      fields stops the summation (message 42, code 116);
//                      a line that would no longer fit the output record
//                      takes the overflow steps.
//
// Every field is formatted into the work area first (format_numeric_text
// and its UTF-16 forms); the line is changed only when all have succeeded.
// No room for a sign takes the overflow steps; invalid data stops the
// summation with message 89 naming the field's position or number.
//
// Example (split fields, separator ','): the field "   42" of width 6 with
// fill byte 179 becomes "42", and the line is 3 bytes shorter; the field
// "7" of width 6 with fill byte 178 becomes "     7", 5 bytes longer.
#include <cstring>

#include "engine/context/field_span.h"
#include "engine/context/sort_context.h"
#include "engine/context/summation_table.h"
#include "engine/records/sum.h"
#include "engine/records/sum_common.h"

namespace {

using sumrec::load_u32;

inline bool formatted(const SummationField& f) { return f.format1 != 0 || f.format2 != 0; }

// One field formatted from `source` into `place` (width bytes).
int format_field(const SortContext* ctx, const SummationField& f, uint8_t* place, const uint8_t* source,
                 uint32_t source_length, uint32_t width) {
  switch (f.type) {
    case FT_UC2:
      return format_numeric_text_le(ctx, place, source, source_length, width, f.format1, f.format2);
    case FT_UC2_BE:
      return format_numeric_text_be(ctx, place, source, source_length, width, f.format1, f.format2);
    default:
      return format_numeric_text(ctx, place, source, source_length, width, f.format1, f.format2);
  }
}

// A formatter's answer turned into the routine's: 0 go on, else the answer.
inline int stop_for(SortContext* ctx, int answer, uint32_t position) {
  if (answer == 1) return sumrec::overflow(ctx);
  if (answer == 2) return sumrec::invalid_data(ctx, position);
  return SUM_DONE;
}

// Blank characters at the start of a formatted value, counted in bytes.
uint32_t leading_blanks(uint8_t type, const uint8_t* value, uint32_t width) {
  uint32_t n = 0;
  if (sumrec::wide(type)) {
    const bool big = type == FT_UC2_BE;
    while (n + 2 <= width && value[n + (big ? 1 : 0)] == ' ' && value[n + (big ? 0 : 1)] == 0) n += 2;
  } else {
    while (n < width && value[n] == ' ') ++n;
  }
  return n;
}

// Moves the line's bytes from `from` to its end by `by` (right when
// positive); the later fields move with them.
void shift_rest(uint8_t* line, uint64_t* length, uint8_t* from, int64_t by, FieldPtr* fields, uint32_t after,
                uint32_t highest) {
  const uint64_t behind = static_cast<uint64_t>(line + *length - from);
  std::memmove(from + by, from, behind);
  if (by < 0) std::memset(line + *length + by, 0, static_cast<size_t>(-by));  // the freed bytes at the old end
  *length = static_cast<uint64_t>(static_cast<int64_t>(*length) + by);
  for (uint32_t later = after + 1; later <= highest; ++later) fields[later].pointer += by;
}

}  // namespace

int format_sums_fixed(SortContext* ctx, uint8_t* record) {
  if (load_u32(record + ctx->line_length_offset) <= ctx->sum_max_position) return sumrec::field_missing(ctx);
  uint8_t* line = record + ctx->line_offset;
  const SummationTable* table = ctx->summation_table;
  uint8_t* place = ctx->sum_work_area;
  for (uint32_t i = 0; i < table->count; ++i) {
    const SummationField& f = table->entries[i];
    if (!formatted(f)) continue;
    const int answer = format_field(ctx, f, place, line + f.position, f.length, f.length);
    if (answer != 0) return stop_for(ctx, answer, f.position);
    place += f.length;
  }
  place = ctx->sum_work_area;
  for (uint32_t i = 0; i < table->count; ++i) {
    const SummationField& f = table->entries[i];
    if (!formatted(f)) continue;
    std::memcpy(line + f.position, place, f.length);
    place += f.length;
  }
  return SUM_DONE;
}

int format_sums_split(SortContext* ctx, uint8_t* record) {
  const uint32_t highest = ctx->sum_field_max;
  FieldPtr* fields = ctx->sum_fields_kept;
  uint8_t* line = record + ctx->line_offset;
  uint64_t length = load_u32(record + ctx->line_length_offset);
  if (ctx->split_field_ptrs(ctx, line, fields, highest, length) != 0) return sumrec::field_missing(ctx);

  // Format into the work area, noting growths.
  const SummationTable* table = ctx->summation_table;
  uint64_t new_length = length;
  uint8_t* place = ctx->sum_work_area;
  for (uint32_t i = 0; i < table->count; ++i) {
    const SummationField& f = table->entries[i];
    if (f.position > highest) return sumrec::logic_error(ctx, "format_sums_split", sumrec::kLineUnknownType);
    FieldPtr& field = fields[f.position];
    field.growth = 0;
    if (!formatted(f)) continue;
    const uint32_t w = f.length;
    uint32_t source = w;
    if (field.length < w) {
      field.growth = w - field.length;
      new_length += field.growth;
      source = field.length;
    }
    const int answer = format_field(ctx, f, place, field.pointer, source, w);
    if (answer != 0) return stop_for(ctx, answer, f.position);
    place += w;
  }

  // Leading blanks that fill byte 179 removes.
  uint64_t removed = 0;
  place = ctx->sum_work_area;
  for (uint32_t i = 0; i < table->count; ++i) {
    const SummationField& f = table->entries[i];
    FieldPtr& field = fields[f.position];
    field.spare = 0;
    if (!formatted(f)) continue;
    if (f.format2 == SUMFMT_BLANK_TRIM) {
      field.spare = leading_blanks(f.type, place, f.length);
      removed += field.spare;
    }
    place += f.length;
  }
  if (new_length - removed + ctx->attributes.separator_length > ctx->output_record_length)
    return sumrec::overflow(ctx);

  // Rewrite the line.
  place = ctx->sum_work_area;
  for (uint32_t i = 0; i < table->count; ++i) {
    const SummationField& f = table->entries[i];
    if (!formatted(f)) continue;
    FieldPtr& field = fields[f.position];
    const uint32_t w = f.length;
    const uint32_t p = field.length < w ? field.length : w;
    if (f.format2 == SUMFMT_BLANK_TRIM) {
      const uint32_t t = w - field.spare;
      if (p > t) {
        shift_rest(line, &length, field.pointer + (p - t), -static_cast<int64_t>(p - t), fields, f.position,
                   highest);
      } else if (p < t) {
        shift_rest(line, &length, field.pointer + p, static_cast<int64_t>(t - p), fields, f.position, highest);
      }
      std::memcpy(field.pointer, place + field.spare, t);
    } else {
      if (field.growth != 0) {
        shift_rest(line, &length, field.pointer + field.length, field.growth, fields, f.position, highest);
      }
      std::memcpy(field.pointer, place, w);
    }
    place += w;
  }
  sumrec::store_u32(record + ctx->line_length_offset, static_cast<uint32_t>(length));
  return SUM_DONE;
}
