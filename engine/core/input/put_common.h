// Pieces shared by the record put routines (put_record.cpp,
// put_rebuilt.cpp): the line-end scan of text records (a bounded
// line_search), the placing of a line in its SortRecord, the record-length
// refusal and the three key loops. Internal to the put routines.
//
// The key loops call each KeyDescriptor's encoder through its routine
// word, in KeyTable order, and stop at the first -1 (the encoder has
// reported what there was to report). They never look at a key's type.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/line_search.h"
#include "engine/context/sort_context.h"

namespace putrec {

inline uint32_t load_u32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void store_u32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// The line length n of the text record at `record`: the bytes before the
// first whole record separator that lies inside the first record_length
// bytes, or record_length when there is none (the caller then refuses the
// line, since n + separator length exceeds the record length). UTF-16 text
// (text_unit_size 2) is searched at unit boundaries only, so that the
// second byte of one character and the first of the next never pass for a
// separator.
inline uint32_t line_end(const SortContext* ctx, const uint8_t* record) {
  const uint32_t limit = ctx->record_length;
  const uint8_t* sep = line_search::find(record, record + limit, ctx->attributes.separator,
                                         ctx->attributes.separator_length, ctx->text_unit_size);
  return sep != nullptr ? static_cast<uint32_t>(sep - record) : limit;
}

// Fixed and variable records: every key from base + field offset.
inline bool encode_fixed_keys(SortContext* ctx, const uint8_t* base, uint8_t* destination) {
  const KeyTable* table = ctx->key_table;
  const uint32_t count = table->count;
  const KeyDescriptor* d = table->entries;
  for (uint32_t i = 0; i < count; ++i, ++d) {
    if (d->encode_fixed(ctx, destination + d->image_offset, base + d->field_offset, d->length, d->order,
                        d->extra) == -1) {
      return false;
    }
  }
  return true;
}

// Text at fixed positions (and the whole line): key and available length
// both the key's length.
inline bool encode_text_keys(SortContext* ctx, const uint8_t* line, uint8_t* destination) {
  const KeyTable* table = ctx->key_table;
  const uint32_t count = table->count;
  const KeyDescriptor* d = table->entries;
  for (uint32_t i = 0; i < count; ++i, ++d) {
    if (d->encode_text(ctx, destination + d->image_offset, line + d->field_offset, d->length, d->length,
                       d->order, d->attributes, d->extra) == -1) {
      return false;
    }
  }
  return true;
}

// Split text: field number f's span in key_spans; the available length is
// the smaller of the key length and the field's length.
inline bool encode_split_keys(SortContext* ctx, const uint8_t* line, uint8_t* destination) {
  const KeyTable* table = ctx->key_table;
  const FieldSpan* spans = ctx->key_spans;
  const uint32_t count = table->count;
  const KeyDescriptor* d = table->entries;
  for (uint32_t i = 0; i < count; ++i, ++d) {
    const FieldSpan& s = spans[d->field_offset];
    const uint32_t available = s.length < d->length ? s.length : d->length;
    if (d->encode_text(ctx, destination + d->image_offset, line + s.offset, d->length, available, d->order,
                       d->attributes, d->extra) == -1) {
      return false;
    }
  }
  return true;
}

// Bytes of the line area of a text SortRecord: from line_offset up to the
// line-length word.
inline uint32_t line_area(const SortContext* ctx) {
  const uint32_t end = ctx->line_length_offset;
  return end > ctx->line_offset ? end - ctx->line_offset : 0;
}

// Message 88 (result 111): a record longer than the record length. -1.
inline int64_t refuse_length(SortContext* ctx) {
  msg_put(ctx, RC_BAD_RECORD_LENGTH, MSG_BAD_RECORD_LENGTH, MSGLEVEL_ERROR);
  return -1;
}

// Where the zeros behind a line must reach: as far as a key at a fixed
// position reads (a key reaching past a short line reads zeros), a kanji
// key's reading field included, or the whole area when the line is its own
// key image. The bytes beyond are padding that nothing reads
// (record_extent.h); with -z 1000 and short lines, clearing them would be
// most of the cost of putting a record.
inline uint32_t zeros_needed(const SortContext* ctx, uint32_t area) {
  if (ctx->whole_record_key == 1) return area;
  const KeyTable* table = ctx->key_table;
  uint64_t end = 0;
  for (uint32_t i = 0; i < table->count; ++i) {
    const KeyDescriptor& d = table->entries[i];
    uint64_t reach = uint64_t{d.field_offset} + d.length;
    if ((d.attributes & KEYATTR_KANJI) != 0 && d.extra.kanji != nullptr) {
      const uint64_t reading = uint64_t{d.extra.kanji->reading_position} + d.extra.kanji->reading_length;
      reach = reading > reach ? reading : reach;
    }
    end = reach > end ? reach : end;
  }
  return end < area ? static_cast<uint32_t>(end) : area;
}

// A text line of n bytes (n <= line_area) into the SortRecord's line area,
// zero-filled behind it up to `zeros` bytes from the line's start (when
// the line is shorter), its length in the line-length word; the record is
// counted and becomes the record the encoders read. Answers the line's
// place.
inline const uint8_t* place_line(SortContext* ctx, const uint8_t* record, uint32_t n, uint32_t zeros,
                                 uint8_t* destination) {
  uint8_t* line = destination + ctx->line_offset;
  std::memcpy(line, record, n);
  if (zeros > n) std::memset(line + n, 0, zeros - n);
  store_u32(destination + ctx->line_length_offset, n);
  ++ctx->record_sequence;
  ctx->current_record = line;
  return line;
}

}  // namespace putrec
