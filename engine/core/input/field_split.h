// Text field splitters: where the numbered fields of a text line lie.
//
// Text records whose fields are named by number (field mode 243) are cut
// into fields by runs of blanks and tabs (no field separator given) or by
// a field-separator string (SortContext.field_separator). Each variant
// comes in three outputs, which the run set-ups store in the slots
// split_line, split_field_ptrs and split_field_spans (ctx_routines.h) once
// per run; choose_field_splitters makes that choice.
//
//   split_line(ctx, line, spans, n): the first n fields (n >= 1) of a line
//     that ends with the record separator. Result: the line length with
//     the separator, or -1 when the separator comes before field n-1 began.
//   split_field_ptrs / split_field_spans(ctx, buffer, table, n, length):
//     fields 0 .. n of a buffer of `length` bytes without a record
//     separator. Result: 0, or -1 when the buffer has fewer than n + 1
//     fields. Spans count from the buffer start.
//
// A field's span starts right behind the delimiter that ended the
// previous field. Blank/tab splitting consumes one delimiter character, so
// further blanks lead the next field: "a  b" gives (0,1) and (2,2).
// Where the record separator and the field separator could both start at
// one position, the record separator wins. None of these reports a
// message; the callers turn -1 into their own.
//
// UTF-16 variants step one 2-byte unit (blank and tab are the units 0x0020
// and 0x0009 in the record's byte order). Shift-JIS and EUC variants never
// take the second or third byte of a character as the start of the field
// separator.
#pragma once

#include <cstdint>

#include "engine/context/field_span.h"

struct SortContext;

#define DVX_SPLIT_LINE(name) int64_t name(SortContext* ctx, const uint8_t* line, FieldSpan* spans, uint32_t n)
#define DVX_SPLIT_PTRS(name) \
  int name(SortContext* ctx, uint8_t* buffer, FieldPtr* table, uint32_t n, uint64_t length)
#define DVX_SPLIT_SPANS(name) \
  int name(SortContext* ctx, const uint8_t* buffer, FieldSpan* table, uint32_t n, uint64_t length)

// Blank/tab convention: bytes, UTF-16 LE, UTF-16 BE.
DVX_SPLIT_LINE(split_line_blank);
DVX_SPLIT_PTRS(split_ptrs_blank);
DVX_SPLIT_SPANS(split_spans_blank);
DVX_SPLIT_LINE(split_line_blank_ucs2le);
DVX_SPLIT_PTRS(split_ptrs_blank_ucs2le);
DVX_SPLIT_SPANS(split_spans_blank_ucs2le);
DVX_SPLIT_LINE(split_line_blank_ucs2be);
DVX_SPLIT_PTRS(split_ptrs_blank_ucs2be);
DVX_SPLIT_SPANS(split_spans_blank_ucs2be);

// Separator-string convention: bytes, UTF-16 (either byte order),
// Shift-JIS, EUC.
DVX_SPLIT_LINE(split_line_sep);
DVX_SPLIT_PTRS(split_ptrs_sep);
DVX_SPLIT_SPANS(split_spans_sep);
DVX_SPLIT_LINE(split_line_sep_ucs2);
DVX_SPLIT_PTRS(split_ptrs_sep_ucs2);
DVX_SPLIT_SPANS(split_spans_sep_ucs2);
DVX_SPLIT_LINE(split_line_sep_sjis);
DVX_SPLIT_PTRS(split_ptrs_sep_sjis);
DVX_SPLIT_SPANS(split_spans_sep_sjis);
DVX_SPLIT_LINE(split_line_sep_euc);
DVX_SPLIT_PTRS(split_ptrs_sep_euc);
DVX_SPLIT_SPANS(split_spans_sep_euc);

#undef DVX_SPLIT_LINE
#undef DVX_SPLIT_PTRS
#undef DVX_SPLIT_SPANS

// Which variant the set-ups use.
enum SplitterChoiceRule : uint8_t {
  SPLIT_RULE_SORT = 0,        // the sort set-up: the Shift-JIS and EUC steps only when the code set is not 241
  SPLIT_RULE_COPY_MERGE = 1,  // copy and merge set-ups: those steps for every code set other than 240, 242
};

// Stores the three routines of the variant that fits the request (code
// set, field separator, text encodings) in ctx->split_line,
// ctx->split_field_ptrs and ctx->split_field_spans.
void choose_field_splitters(SortContext* ctx, SplitterChoiceRule rule);
