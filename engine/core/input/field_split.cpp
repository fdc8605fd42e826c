// Text field splitters: the place of each numbered field of a text line.
//
// Routines (chosen once per run, called once per record and use):
//   split_line_*    the first n fields of a line that ends with the record
//                   separator; answers the line length with its separator
//   split_ptrs_*    fields 0..n of a buffer without a record separator, as
//                   addresses (the summation of split text)
//   split_spans_*   the same as offsets from the buffer start (the re-split
//                   of a rebuilt line, per-output reconstruction)
//   choose_field_splitters  picks the variant for a request and stores its
//                   three routines in the context's slots
// Variants: blank/tab splitting on bytes, UTF-16 LE and UTF-16 BE; a
// field-separator string on bytes, UTF-16, Shift-JIS and EUC text.
//
// Worked example, blank/tab, n = 2, line "a", blank, blank, "b", CR, LF:
// field 0 starts at 0 and ends at the first blank: (0,1); one blank is
// consumed; field 1 starts at 2, skips the second blank, ends at the record
// separator: (2,2); the answer is 4 + 2 = 6.
//
// The record separator is tested at every position a field could end at,
// before the field separator, so it wins where both could start. The
// UTF-16 separator-string splitters of buffers compare the field separator
// only where it fits before the buffer's end (nothing beyond the buffer is
// read).
#include <cstring>

#include "engine/context/code_set.h"
#include "engine/context/sort_context.h"
#include "engine/core/input/field_split.h"
#include "engine/keys/encode_util.h"

namespace {

// ---- Character units -----------------------------------------------------

struct ByteUnits {
  static constexpr uint32_t kUnit = 1;
  static bool blank(const uint8_t* p) { return *p == 0x20 || *p == 0x09; }
};
struct Uc2LeUnits {
  static constexpr uint32_t kUnit = 2;
  static bool blank(const uint8_t* p) { return (p[0] == 0x20 || p[0] == 0x09) && p[1] == 0x00; }
};
struct Uc2BeUnits {
  static constexpr uint32_t kUnit = 2;
  static bool blank(const uint8_t* p) { return p[0] == 0x00 && (p[1] == 0x20 || p[1] == 0x09); }
};

// A byte string compared in place, first byte first.
struct Pattern {
  const uint8_t* bytes;
  uint32_t length;
  bool at(const uint8_t* p) const {
    return p[0] == bytes[0] && (length == 1 || std::memcmp(p + 1, bytes + 1, length - 1) == 0);
  }
};

inline Pattern record_separator(const SortContext* ctx) {
  return {ctx->attributes.separator, ctx->attributes.separator_length};
}
inline Pattern field_separator(const SortContext* ctx) {
  return {ctx->field_separator, ctx->field_separator_length};
}

// How a separator-string variant steps over one character: `step` answers
// the position behind the character at p, testing the record separator at
// the inner bytes of a multi-byte character (a hit there ends the line at
// that byte: *line_end set).
struct ByteStep {
  static constexpr uint32_t kUnit = 1;
  static const uint8_t* step(const uint8_t* p, const Pattern&, bool*) { return p + 1; }
};
struct Uc2Step {
  static constexpr uint32_t kUnit = 2;
  static const uint8_t* step(const uint8_t* p, const Pattern&, bool*) { return p + 2; }
};
// Shift-JIS: a lead byte (0x81-0x9F, 0xE0-0xFC) takes its trail byte along.
struct SjisStep {
  static constexpr uint32_t kUnit = 1;
  static const uint8_t* step(const uint8_t* p, const Pattern& rec, bool* line_end) {
    if (keyenc::sjis_lead(*p)) {
      ++p;
      if (rec.at(p)) {
        *line_end = true;
        return p;
      }
    }
    return p + 1;
  }
};
// EUC: 0x8F starts a 3-byte character, every other byte of 0x80 or more a
// 2-byte character.
struct EucStep {
  static constexpr uint32_t kUnit = 1;
  static const uint8_t* step(const uint8_t* p, const Pattern& rec, bool* line_end) {
    const uint8_t c = *p;
    const uint32_t bytes = c == 0x8F ? 3 : (c >= 0x80 ? 2 : 1);
    for (uint32_t i = 1; i < bytes; ++i) {
      ++p;
      if (rec.at(p)) {
        *line_end = true;
        return p;
      }
    }
    return p + 1;
  }
};

// Buffer stepping of the Shift-JIS and EUC variants (no record separator).
inline uint32_t sjis_bytes(uint8_t c) { return keyenc::sjis_lead(c) ? 2 : 1; }
inline uint32_t euc_bytes(uint8_t c) { return c == 0x8F ? 3 : (c >= 0x80 ? 2 : 1); }

// ---- split_line ----------------------------------------------------------

inline const uint8_t* to_record_separator(const uint8_t* p, const Pattern& rec, uint32_t unit) {
  while (!rec.at(p)) p += unit;
  return p;
}

template <typename U>
int64_t line_blank(SortContext* ctx, const uint8_t* line, FieldSpan* spans, uint32_t n) {
  constexpr uint32_t u = U::kUnit;
  const Pattern rec = record_separator(ctx);
  const uint8_t* p = line;
  for (uint32_t k = 0; k < n; ++k) {
    const uint8_t* start = p;
    while (U::blank(p)) p += u;
    while (!U::blank(p) && !rec.at(p)) p += u;
    spans[k].offset = static_cast<uint32_t>(start - line);
    spans[k].length = static_cast<uint32_t>(p - start);
    if (rec.at(p)) {
      if (k + 1 < n) return -1;
      return (p - line) + rec.length;
    }
    p += u;  // the one delimiter character
  }
  p = to_record_separator(p, rec, u);
  return (p - line) + rec.length;
}

template <typename S>
int64_t line_sep(SortContext* ctx, const uint8_t* line, FieldSpan* spans, uint32_t n) {
  const Pattern rec = record_separator(ctx);
  const Pattern fs = field_separator(ctx);
  const uint8_t* p = line;
  for (uint32_t k = 0; k < n; ++k) {
    const uint8_t* start = p;
    bool line_end = false;
    while (!rec.at(p)) {
      if (fs.at(p)) break;
      p = S::step(p, rec, &line_end);
      if (line_end) break;
    }
    spans[k].offset = static_cast<uint32_t>(start - line);
    spans[k].length = static_cast<uint32_t>(p - start);
    if (line_end || rec.at(p)) {
      if (k + 1 < n) return -1;
      return (p - line) + rec.length;
    }
    p += fs.length;
  }
  p = to_record_separator(p, rec, S::kUnit);
  return (p - line) + rec.length;
}

// ---- split_field_ptrs / split_field_spans --------------------------------

struct SpanOut {
  FieldSpan* table;
  void put(uint32_t k, const uint8_t*, uint64_t start, uint64_t length) const {
    table[k].offset = static_cast<uint32_t>(start);
    table[k].length = static_cast<uint32_t>(length);
  }
};
struct PtrOut {
  FieldPtr* table;
  void put(uint32_t k, const uint8_t* buffer, uint64_t start, uint64_t length) const {
    table[k].pointer = const_cast<uint8_t*>(buffer) + start;
    table[k].length = static_cast<uint32_t>(length);
  }
};

template <typename U, typename Out>
int buffer_blank(const uint8_t* buffer, const Out& out, uint32_t n, uint64_t length) {
  constexpr uint32_t u = U::kUnit;
  uint64_t p = 0;
  for (uint32_t k = 0;; ++k) {
    if (k > n) return 0;
    const uint64_t start = p;
    while (p + u <= length && U::blank(buffer + p)) p += u;
    while (p + u <= length && !U::blank(buffer + p)) p += u;
    if (p + u > length) p = length;
    out.put(k, buffer, start, p - start);
    if (p == length) return k == n ? 0 : -1;
    p += u;
  }
}

// Bytes, Shift-JIS, EUC: the field separator is looked for up to
// limit = end - separator length + 1; `bytes_of` gives the step.
template <uint32_t (*BytesOf)(uint8_t), typename Out>
int buffer_sep(const SortContext* ctx, const uint8_t* buffer, const Out& out, uint32_t n, uint64_t length) {
  const Pattern fs = field_separator(ctx);
  const int64_t limit = static_cast<int64_t>(length) - fs.length + 1;
  int64_t p = 0;
  for (uint32_t k = 0;; ++k) {
    if (k > n) return 0;
    const int64_t start = p;
    while (p < limit && !fs.at(buffer + p)) p += BytesOf(buffer[p]);
    if (p >= limit) {
      if (k != n) return -1;
      out.put(k, buffer, static_cast<uint64_t>(start), length - static_cast<uint64_t>(start));
      return 0;
    }
    out.put(k, buffer, static_cast<uint64_t>(start), static_cast<uint64_t>(p - start));
    p += fs.length;
  }
}

inline uint32_t one_byte(uint8_t) { return 1; }

// UTF-16: unit steps; the separator is compared only where it fits.
template <typename Out>
int buffer_sep_ucs2(const SortContext* ctx, const uint8_t* buffer, const Out& out, uint32_t n, uint64_t length) {
  const Pattern fs = field_separator(ctx);
  uint64_t p = 0;
  for (uint32_t k = 0;; ++k) {
    if (k > n) return 0;
    const uint64_t start = p;
    bool found = false;
    while (p + 2 <= length) {
      if (p + fs.length <= length && fs.at(buffer + p)) {
        found = true;
        break;
      }
      p += 2;
    }
    if (!found) {
      if (k != n) return -1;
      out.put(k, buffer, start, length - start);
      return 0;
    }
    out.put(k, buffer, start, p - start);
    p += fs.length;
  }
}

}  // namespace

// ---- The family ------------------------------------------------------------

int64_t split_line_blank(SortContext* ctx, const uint8_t* line, FieldSpan* spans, uint32_t n) {
  return line_blank<ByteUnits>(ctx, line, spans, n);
}
int split_ptrs_blank(SortContext*, uint8_t* buffer, FieldPtr* table, uint32_t n, uint64_t length) {
  return buffer_blank<ByteUnits>(buffer, PtrOut{table}, n, length);
}
int split_spans_blank(SortContext*, const uint8_t* buffer, FieldSpan* table, uint32_t n, uint64_t length) {
  return buffer_blank<ByteUnits>(buffer, SpanOut{table}, n, length);
}

int64_t split_line_blank_ucs2le(SortContext* ctx, const uint8_t* line, FieldSpan* spans, uint32_t n) {
  return line_blank<Uc2LeUnits>(ctx, line, spans, n);
}
int split_ptrs_blank_ucs2le(SortContext*, uint8_t* buffer, FieldPtr* table, uint32_t n, uint64_t length) {
  return buffer_blank<Uc2LeUnits>(buffer, PtrOut{table}, n, length);
}
int split_spans_blank_ucs2le(SortContext*, const uint8_t* buffer, FieldSpan* table, uint32_t n,
                             uint64_t length) {
  return buffer_blank<Uc2LeUnits>(buffer, SpanOut{table}, n, length);
}

int64_t split_line_blank_ucs2be(SortContext* ctx, const uint8_t* line, FieldSpan* spans, uint32_t n) {
  return line_blank<Uc2BeUnits>(ctx, line, spans, n);
}
int split_ptrs_blank_ucs2be(SortContext*, uint8_t* buffer, FieldPtr* table, uint32_t n, uint64_t length) {
  return buffer_blank<Uc2BeUnits>(buffer, PtrOut{table}, n, length);
}
int split_spans_blank_ucs2be(SortContext*, const uint8_t* buffer, FieldSpan* table, uint32_t n,
                             uint64_t length) {
  return buffer_blank<Uc2BeUnits>(buffer, SpanOut{table}, n, length);
}

int64_t split_line_sep(SortContext* ctx, const uint8_t* line, FieldSpan* spans, uint32_t n) {
  return line_sep<ByteStep>(ctx, line, spans, n);
}
int split_ptrs_sep(SortContext* ctx, uint8_t* buffer, FieldPtr* table, uint32_t n, uint64_t length) {
  return buffer_sep<one_byte>(ctx, buffer, PtrOut{table}, n, length);
}
int split_spans_sep(SortContext* ctx, const uint8_t* buffer, FieldSpan* table, uint32_t n, uint64_t length) {
  return buffer_sep<one_byte>(ctx, buffer, SpanOut{table}, n, length);
}

int64_t split_line_sep_ucs2(SortContext* ctx, const uint8_t* line, FieldSpan* spans, uint32_t n) {
  return line_sep<Uc2Step>(ctx, line, spans, n);
}
int split_ptrs_sep_ucs2(SortContext* ctx, uint8_t* buffer, FieldPtr* table, uint32_t n, uint64_t length) {
  return buffer_sep_ucs2(ctx, buffer, PtrOut{table}, n, length);
}
int split_spans_sep_ucs2(SortContext* ctx, const uint8_t* buffer, FieldSpan* table, uint32_t n,
                         uint64_t length) {
  return buffer_sep_ucs2(ctx, buffer, SpanOut{table}, n, length);
}

int64_t split_line_sep_sjis(SortContext* ctx, const uint8_t* line, FieldSpan* spans, uint32_t n) {
  return line_sep<SjisStep>(ctx, line, spans, n);
}
int split_ptrs_sep_sjis(SortContext* ctx, uint8_t* buffer, FieldPtr* table, uint32_t n, uint64_t length) {
  return buffer_sep<sjis_bytes>(ctx, buffer, PtrOut{table}, n, length);
}
int split_spans_sep_sjis(SortContext* ctx, const uint8_t* buffer, FieldSpan* table, uint32_t n,
                         uint64_t length) {
  return buffer_sep<sjis_bytes>(ctx, buffer, SpanOut{table}, n, length);
}

int64_t split_line_sep_euc(SortContext* ctx, const uint8_t* line, FieldSpan* spans, uint32_t n) {
  return line_sep<EucStep>(ctx, line, spans, n);
}
int split_ptrs_sep_euc(SortContext* ctx, uint8_t* buffer, FieldPtr* table, uint32_t n, uint64_t length) {
  return buffer_sep<euc_bytes>(ctx, buffer, PtrOut{table}, n, length);
}
int split_spans_sep_euc(SortContext* ctx, const uint8_t* buffer, FieldSpan* table, uint32_t n,
                        uint64_t length) {
  return buffer_sep<euc_bytes>(ctx, buffer, SpanOut{table}, n, length);
}

void choose_field_splitters(SortContext* ctx, SplitterChoiceRule rule) {
  const uint8_t cs = ctx->attributes.code_set;
  const bool wide = cs == CODESET_UCS2_LE || cs == CODESET_UCS2_BE;
  ctx->text_unit_size = wide ? 2 : 1;
  const bool separator = ctx->field_separator_given == 1 && ctx->field_separator_length > 0 &&
                         ctx->field_separator != nullptr;
  if (!separator) {
    if (cs == CODESET_UCS2_LE) {
      ctx->split_line = split_line_blank_ucs2le;
      ctx->split_field_ptrs = split_ptrs_blank_ucs2le;
      ctx->split_field_spans = split_spans_blank_ucs2le;
    } else if (cs == CODESET_UCS2_BE) {
      ctx->split_line = split_line_blank_ucs2be;
      ctx->split_field_ptrs = split_ptrs_blank_ucs2be;
      ctx->split_field_spans = split_spans_blank_ucs2be;
    } else {
      ctx->split_line = split_line_blank;
      ctx->split_field_ptrs = split_ptrs_blank;
      ctx->split_field_spans = split_spans_blank;
    }
    return;
  }
  if (wide) {
    ctx->split_line = split_line_sep_ucs2;
    ctx->split_field_ptrs = split_ptrs_sep_ucs2;
    ctx->split_field_spans = split_spans_sep_ucs2;
    return;
  }
  const bool dbcs_steps = rule == SPLIT_RULE_COPY_MERGE || cs != CODESET_UTF8;
  if (dbcs_steps) {
    const uint8_t s = ctx->field_separator[0];
    const uint8_t in = ctx->input_text_encoding;
    const uint8_t out = ctx->output_text_encoding;
    const bool sjis_text = in == TEXTENC_SHIFT_JIS || (in == TEXTENC_NONE && out == TEXTENC_SHIFT_JIS);
    const bool euc_text = in == TEXTENC_EUC || (in == TEXTENC_NONE && out == TEXTENC_EUC);
    if (sjis_text && ((s >= 0x40 && s <= 0x7E) || (s >= 0xA1 && s <= 0xDF))) {
      ctx->split_line = split_line_sep_sjis;
      ctx->split_field_ptrs = split_ptrs_sep_sjis;
      ctx->split_field_spans = split_spans_sep_sjis;
      return;
    }
    if (euc_text && s >= 0x80 && s != 0x8E && s != 0x8F) {
      ctx->split_line = split_line_sep_euc;
      ctx->split_field_ptrs = split_ptrs_sep_euc;
      ctx->split_field_spans = split_spans_sep_euc;
      return;
    }
  }
  ctx->split_line = split_line_sep;
  ctx->split_field_ptrs = split_ptrs_sep;
  ctx->split_field_spans = split_spans_sep;
}
