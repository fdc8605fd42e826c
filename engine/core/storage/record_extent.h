// Which bytes of a sort record hold data, and copying only those.
//
// A text SortRecord keeps its line in an area as long as the longest line
// the request allows (-z), followed by the line's length in a 32-bit word
// at line_length_offset, the record's last four bytes:
//
//   | KeyImage, summation areas | line ........ padding | length word |
//   0                           line_offset             S - 4        S
//
// Nothing reads the bytes between the end of the line and the length word
// once the keys are encoded: the keys live in the image, and every reader
// of the line (output, reconstruction, summation, selection) goes by the
// length word. Those bytes are padding, free for anyone to overwrite; with
// -z 1000 and lines of 100 bytes they are nine tenths of the record. Run
// generation and the merge move only the data bytes of such records, and
// the run-block compression treats the padding as zero bytes without
// reading it (run_compress.cpp).
//
// Records of other forms, and text sorted by the whole line (whose image
// covers the whole line area), are data to their last byte.
//
// Routines (all inline):
//   record_extent      the run's record shape, read from the context once.
//   extent_head        bytes at the start of one record that hold data.
//   copy_record_data   copy a record's data bytes (padding left as it is).
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/context/sort_context.h"

struct RecordExtent {
  uint32_t length;   // sort record length S in bytes
  uint32_t line_at;  // padded records: offset of the line area; the bytes before it are data
  uint32_t tail_at;  // padded records: offset of the length word (S - 4); data to the end
  bool padded;       // true: the line area ends in padding; false: every byte is data
};

inline RecordExtent record_extent(const SortContext* ctx) {
  RecordExtent e{ctx->sort_record_length, 0, ctx->sort_record_length, false};
  if (ctx->attributes.record_form == RECORD_FORM_TEXT && ctx->whole_record_key == 0 &&
      ctx->line_length_offset >= 4 && ctx->line_length_offset + 4 == ctx->sort_record_length &&
      ctx->line_offset <= ctx->line_length_offset && ctx->line_length_offset % 4 == 0) {
    e.line_at = ctx->line_offset;
    e.tail_at = ctx->line_length_offset;
    e.padded = true;
  }
  return e;
}

// Bytes from the record's start that hold data: for padded records the
// area before the line and the line itself (a length word beyond the area,
// as a record place that never held a record may show, counts as the whole
// area); otherwise the whole record.
inline uint32_t extent_head(const RecordExtent& e, const uint8_t* record) {
  if (!e.padded) return e.length;
  uint32_t line;
  std::memcpy(&line, record + e.tail_at, 4);
  const uint32_t area = e.tail_at - e.line_at;
  return e.line_at + (line < area ? line : area);
}

// Copies the data bytes of the record at `from` to `to`; the padding of
// `to` keeps whatever it held.
inline void copy_record_data(uint8_t* to, const uint8_t* from, const RecordExtent& e) {
  if (!e.padded) {
    std::memcpy(to, from, e.length);
    return;
  }
  std::memcpy(to, from, extent_head(e, from));
  std::memcpy(to + e.tail_at, from + e.tail_at, 4);
}
