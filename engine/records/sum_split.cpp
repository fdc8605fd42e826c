// Summation of numbered text fields: kzr0suvt.
//
// kzr0suvt folds the other line of an equal-key pair into the kept line
// when the fields are found by splitting (field mode 243). A summation
// field names a field number f and a width w, the width of the result. A
// field may be shorter than w in either line; it then takes part with the
// bytes it has, and the line grows so that the field reaches w. A field
// longer than w takes part with its first w bytes; the rest stays.
//
// Steps:
//  1. Split both lines into SortContext.sum_fields_kept / sum_fields_other
//     (fields 0 to SortContext.sum_field_max, split_field_ptrs slot); a
//     line with fewer fields stops the summation (message 42, code 116).
//  2. For each summation field, in table order, note each line's growth
//     (w - present length, in the FieldPtr's growth word) and add the two
//     sources into w bytes of the work area (add_numeric_text, UTF-16
//     narrowed first).
//  3. When a grown line with its separator would exceed the output record
//     length: the overflow steps.
//  4. Widen the kept line: for each field from 0 up, move the bytes behind
//     it right by its growth and shift the later fields' pointers; the
//     final length must be the one step 2 predicted (else message 43,
//     "kzr0suvt" 163). Then copy each result over its field (w bytes).
//     With a first/last choice the other line is widened and given the
//     sums too (it may be the survivor); otherwise it is dropped as it is.
//
// Example: width 6, the field is 3 bytes in the kept line and 2 in the
// other: the kept line grows by 3 bytes, the other by 4, and the fields
// behind move right by as much.
#include <cstring>

#include "engine/context/field_span.h"
#include "engine/context/sort_context.h"
#include "engine/records/sum.h"
#include "engine/records/sum_common.h"

namespace {

using sumrec::load_u32;

// The source length of a field for width w, noting its growth.
inline uint32_t source_of(FieldPtr& field, uint32_t w, uint64_t* new_length) {
  if (field.length < w) {
    field.growth = w - field.length;
    *new_length += field.growth;
    return field.length;
  }
  return w;
}

// Step 4 on one line: the fields widened by their growths, the results
// copied. false when the widened length is not the predicted one.
bool widen_and_put(SortContext* ctx, uint8_t* record, FieldPtr* fields, uint64_t predicted) {
  uint8_t* line = record + ctx->line_offset;
  uint64_t length = load_u32(record + ctx->line_length_offset);
  const uint32_t highest = ctx->sum_field_max;
  for (uint32_t f = 0; f <= highest; ++f) {
    const uint32_t g = fields[f].growth;
    if (g == 0) continue;
    uint8_t* end_of_field = fields[f].pointer + fields[f].length;
    const uint64_t behind = static_cast<uint64_t>(line + length - end_of_field);
    std::memmove(end_of_field + g, end_of_field, behind);
    length += g;
    for (uint32_t later = f + 1; later <= highest; ++later) fields[later].pointer += g;
  }
  if (length != predicted) return false;
  sumrec::store_u32(record + ctx->line_length_offset, static_cast<uint32_t>(length));
  const SummationTable* table = ctx->summation_table;
  const uint8_t* place = ctx->sum_work_area;
  for (uint32_t i = 0; i < table->count; ++i) {
    const SummationField& e = table->entries[i];
    sumrec::put_result(e.type, fields[e.position].pointer, place, e.length);
    place += sumrec::result_bytes(e.type, e.length);
  }
  return true;
}

}  // namespace

int kzr0suvt(SortContext* ctx, uint8_t* kept, uint8_t* other) {
  const uint32_t highest = ctx->sum_field_max;
  FieldPtr* kf = ctx->sum_fields_kept;
  FieldPtr* of = ctx->sum_fields_other;
  const uint32_t kept_length = load_u32(kept + ctx->line_length_offset);
  const uint32_t other_length = load_u32(other + ctx->line_length_offset);
  if (ctx->split_field_ptrs(ctx, kept + ctx->line_offset, kf, highest, kept_length) != 0 ||
      ctx->split_field_ptrs(ctx, other + ctx->line_offset, of, highest, other_length) != 0)
    return sumrec::field_missing(ctx);
  for (uint32_t f = 0; f <= highest; ++f) {
    kf[f].growth = 0;
    of[f].growth = 0;
  }

  uint64_t new_kept = kept_length;
  uint64_t new_other = other_length;
  const SummationTable* table = ctx->summation_table;
  uint8_t* place = ctx->sum_work_area;
  for (uint32_t i = 0; i < table->count; ++i) {
    const SummationField& e = table->entries[i];
    if (e.position > highest) return sumrec::logic_error(ctx, "kzr0suvt", sumrec::kLineUnknownType);
    if (e.type != FT_ASC && e.type != FT_UT8 && !sumrec::wide(e.type))
      return sumrec::logic_error(ctx, "kzr0suvt", sumrec::kLineUnknownType);
    const uint32_t w = e.length;
    const uint32_t a_length = source_of(kf[e.position], w, &new_kept);
    const uint32_t b_length = source_of(of[e.position], w, &new_other);
    const int answer = sumrec::add_text_field(ctx, place, e.type, kf[e.position].pointer, a_length,
                                              of[e.position].pointer, b_length, w, e.format1, e.format2);
    if (answer == ADD_OVERFLOW) return sumrec::overflow(ctx);
    if (answer == ADD_INVALID) return sumrec::invalid_data(ctx, e.position);
    place += sumrec::result_bytes(e.type, w);
  }

  const uint64_t room = ctx->output_record_length;
  const uint32_t separator = ctx->attributes.separator_length;
  if (new_kept + separator > room || new_other + separator > room) return sumrec::overflow(ctx);

  if (!widen_and_put(ctx, kept, kf, new_kept)) return sumrec::logic_error(ctx, "kzr0suvt", sumrec::kLineLengthMismatch);
  if (ctx->first_last_given == 1 && !widen_and_put(ctx, other, of, new_other))
    return sumrec::logic_error(ctx, "kzr0suvt", sumrec::kLineLengthMismatch);
  return SUM_DONE;
}
