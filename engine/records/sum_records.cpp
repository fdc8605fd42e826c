// Summation of fixed-position fields: kzr0sum and sum_text_fixed.
//
// Routines (each folds the other record of an equal-key pair into the kept
// one; called by the output movers through the sum_records slot):
//   kzr0sum         fixed and variable records: the fields are the copies
//                   behind the key image; a variable record whose data
//                   length does not reach past the last summation byte
//                   stops the summation (message 42, code 116)
//   sum_text_fixed  text lines, fields at byte positions: a line not
//                   longer than the last summation byte stops it the same
//                   way; the fields are numeric text ("asc", "ut8") or
//                   UTF-16 text summed in its single-byte form
// choose_sum_routines picks a run's summation and formatting routines
// (these, or the split-text ones) once, at the set-up; allocate_sum_buffers
// takes the work areas they use from the run's pool.
//
// Each field's sum is computed into the work area (SortContext.
// sum_work_area) by the adder of its type; only when every field has
// succeeded are the sums copied over the fields of the kept record, and of
// the other record too when a first/last choice is given (the survivor,
// whichever it is, then carries them). An overflow takes the overflow
// steps (sum_common.h); invalid data in a numeric text or UTF-16 field
// stops the summation with message 89 naming the field's position.
//
// Example: two fixed records with equal keys and one "zdu" field holding
// '0012' and '0030' (code set 237): the kept record's field becomes '0042'.
#include <cstring>

#include "common/pool.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/records/sum.h"
#include "engine/records/sum_adders.h"
#include "engine/records/sum_common.h"

namespace {

using sumrec::load_u32;

// The sums of every field into the work area; SUM_DONE when all fit.
template <bool kText>
int sum_fields(SortContext* ctx, const uint8_t* kept, const uint8_t* other, const char* who) {
  const SummationTable* table = ctx->summation_table;
  uint8_t* place = ctx->sum_work_area;
  for (uint32_t i = 0; i < table->count; ++i) {
    const SummationField& f = table->entries[i];
    const uint8_t* a = kept + f.position;
    const uint8_t* b = other + f.position;
    int answer;
    if (kText) {
      if (f.type != FT_ASC && f.type != FT_UT8 && !sumrec::wide(f.type))
        return sumrec::logic_error(ctx, who, sumrec::kLineUnknownType);
      answer = sumrec::add_text_field(ctx, place, f.type, a, f.length, b, f.length, f.length, f.format1, f.format2);
    } else if (f.type == FT_UT8 || sumrec::wide(f.type)) {
      answer = sumrec::add_text_field(ctx, place, f.type, a, f.length, b, f.length, f.length, 0, 0);
    } else {
      const FieldAdderFn adder = field_adder(f.type);
      if (adder == nullptr) return sumrec::logic_error(ctx, who, sumrec::kLineUnknownType);
      answer = adder(ctx, place, a, b, f.length);
    }
    if (answer == ADD_OVERFLOW) return sumrec::overflow(ctx);
    if (answer == ADD_INVALID) return sumrec::invalid_data(ctx, f.position);
    place += sumrec::result_bytes(f.type, f.length);
  }
  return SUM_DONE;
}

// The sums from the work area over the fields of one record.
void put_sums(const SortContext* ctx, uint8_t* base) {
  const SummationTable* table = ctx->summation_table;
  const uint8_t* place = ctx->sum_work_area;
  for (uint32_t i = 0; i < table->count; ++i) {
    const SummationField& f = table->entries[i];
    sumrec::put_result(f.type, base + f.position, place, f.length);
    place += sumrec::result_bytes(f.type, f.length);
  }
}

}  // namespace

int kzr0sum(SortContext* ctx, uint8_t* kept, uint8_t* other) {
  if (ctx->attributes.record_form == RECORD_FORM_VARIABLE) {
    // Data lengths; the set-up placed every field inside a fixed record.
    const uint32_t last = ctx->sum_max_position;
    if (load_u32(kept + ctx->line_offset) <= last || load_u32(other + ctx->line_offset) <= last)
      return sumrec::field_missing(ctx);
  }
  const int summed = sum_fields<false>(ctx, kept, other, "kzr0sum");
  if (summed != SUM_DONE) return summed;
  put_sums(ctx, kept);
  if (ctx->first_last_given == 1) put_sums(ctx, other);
  return SUM_DONE;
}

int sum_text_fixed(SortContext* ctx, uint8_t* kept, uint8_t* other) {
  const uint32_t last = ctx->sum_max_position;
  if (load_u32(kept + ctx->line_length_offset) <= last || load_u32(other + ctx->line_length_offset) <= last)
    return sumrec::field_missing(ctx);
  uint8_t* kept_line = kept + ctx->line_offset;
  uint8_t* other_line = other + ctx->line_offset;
  const int summed = sum_fields<true>(ctx, kept_line, other_line, "sum_text_fixed");
  if (summed != SUM_DONE) return summed;
  put_sums(ctx, kept_line);
  if (ctx->first_last_given == 1) put_sums(ctx, other_line);
  return SUM_DONE;
}

void choose_sum_routines(SortContext* ctx) {
  if (ctx->attributes.record_form != RECORD_FORM_TEXT) {
    ctx->sum_records = kzr0sum;
  } else if (ctx->text_field_mode == FIELDMODE_SPLIT) {
    ctx->sum_records = kzr0suvt;
    ctx->format_sums = format_sums_split;
  } else {
    ctx->sum_records = sum_text_fixed;
    ctx->format_sums = format_sums_fixed;
  }
}

int allocate_sum_buffers(SortContext* ctx, uint64_t work_bytes) {
  ctx->sum_work_area = static_cast<uint8_t*>(pool_alloc(ctx, POOL_SORT_WORK, work_bytes));
  if (ctx->sum_work_area == nullptr) return -1;
  if (ctx->sum_ucs2_max_length != 0) {
    auto* narrow = static_cast<uint8_t*>(pool_alloc(ctx, POOL_SORT_WORK, 2 * uint64_t{ctx->sum_ucs2_max_length}));
    if (narrow == nullptr) return -1;
    ctx->sum_narrow_kept = narrow;
    ctx->sum_narrow_other = narrow + ctx->sum_ucs2_max_length;
  }
  return 0;
}
