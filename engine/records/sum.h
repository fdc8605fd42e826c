// Summation of equal-key records, and the formatting of summed text fields.
//
// When a request sums (SortContext.summation_mode 1), the output movers hold
// one record back and, for every following record with an equal key, call
// the routine in the sum_records slot with (context, kept, other). It adds
// every field of the SummationTable of the other record into the kept
// record; the movers then keep one of the two. Text lines are formatted by
// the routine in the format_sums slot before they are written. The run
// set-ups store the variants once per run:
//
//   record form                sum_records      format_sums
//   fixed, variable            kzr0sum          (none)
//   text, fields at positions  sum_text_fixed   format_sums_fixed
//   text, numbered fields      kzr0suvt         format_sums_split
//
// Answers (SumResult, request_codes.h):
//   0  summed (formatted): the sums are in the kept record, and in the
//      other one too when a first/last choice is given
//   1  not summed; reported (messages 41, 42 or 89 with result code 0) and
//      the completion code 115, 116 or 119 written into the request's
//      DRVOREC.result_code; the movers switch summation off for the run
//   2  an overflow while DRAVO_SUMOVERCONT=ON: this pair stays unsummed and
//      summation goes on; message 41 and the code 115 only the first time
//      in the request (SortContext.sum_overflow_reported)
//  -1  a logic error, reported with result code 250
// Any answer but 0 leaves both records exactly as they were.
//
// Where the fields are: fixed and variable records carry a copy of every
// summation field behind the key image (SummationField.position is the
// copy's place in the SortRecord); a variable record's data length is at
// SortContext.line_offset. Text records carry the line's length at
// SortContext.line_length_offset and the line at SortContext.line_offset;
// positions are byte positions in the line, or field numbers for numbered
// fields. A record shorter than SortContext.sum_max_position + 1 bytes
// (the last byte some field covers, from the caller's positions), or a
// line with fewer fields than SortContext.sum_field_max + 1, lacks a field.
#pragma once

#include <cstdint>

struct SortContext;

// sum_records variants.
int kzr0sum(SortContext* ctx, uint8_t* kept, uint8_t* other);         // fixed and variable records
int sum_text_fixed(SortContext* ctx, uint8_t* kept, uint8_t* other);  // text, fields at byte positions
int kzr0suvt(SortContext* ctx, uint8_t* kept, uint8_t* other);        // text, numbered fields (lines may grow)

// format_sums variants.
int format_sums_fixed(SortContext* ctx, uint8_t* record);  // fields rewritten in place at their width
int format_sums_split(SortContext* ctx, uint8_t* record);  // fields may grow, or shrink with fill 179

// The sum_records routine and, for text, the format_sums routine for the
// request's record form and field mode (the table above); once per run, at
// the set-up. format_sums is left as it is for fixed and variable records.
void choose_sum_routines(SortContext* ctx);

// The summation's buffers from the run's work pool (pool 4): the work area
// of `work_bytes` bytes (sum_work_area) and, when UTF-16 fields are summed,
// the two single-byte copies of sum_ucs2_max_length bytes each
// (sum_narrow_kept, sum_narrow_other). 0, or -1 when the pool has no room
// (the caller reports it).
int allocate_sum_buffers(SortContext* ctx, uint64_t work_bytes);

// One numeric text field formatted: the source (source_length bytes) into
// the result place (result_length bytes) with the field's sign byte (0,
// 161, 162) and fill byte (0, 177, 178, 179). 0 done, 1 no room for the
// sign, 2 invalid data. The _le and _be forms work on UTF-16 units.
int format_numeric_text(const SortContext* ctx, uint8_t* result, const uint8_t* source, uint32_t source_length,
                        uint32_t result_length, uint8_t sign_byte, uint8_t fill_byte);
int format_numeric_text_le(const SortContext* ctx, uint8_t* result, const uint8_t* source, uint32_t source_length,
                           uint32_t result_length, uint8_t sign_byte, uint8_t fill_byte);
int format_numeric_text_be(const SortContext* ctx, uint8_t* result, const uint8_t* source, uint32_t source_length,
                           uint32_t result_length, uint8_t sign_byte, uint8_t fill_byte);
