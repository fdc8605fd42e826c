// Run-block compression: a full data block of a run is shortened by whole
// records before it goes to a work file, and restored after it was read.
//
// A block holds n = records_per_work_block sort records of S =
// sort_record_length bytes; each record is w = S / 2 columns of 16 bits.
// A column whose value is the same in all n records ("constant") needs to
// be kept only in record 0. Record 1 marks every constant column with the
// compression mark (DRAVO_CMPMARK, default 0xEEEE); the constant cells of
// records 2 .. n-r-1 then carry the varying cells of the last r records,
// which are not written: r = (n - 2) x k / w for k constant columns, so the
// block is written as (n - r) x S bytes and the reader tells by the byte
// count alone whether it was shortened.
//
// Worked example: n = 6 records of w = 2 columns, column 0 constant (value
// A), column 1 varying (v0..v5). k = 1, r = 4 x 1 / 2 = 2. Record 1 gets the
// mark in column 0; the varying cells of records 4 and 5 (v4, v5) move into
// column 0 of records 2 and 3. Written: 4 records
//   r0: A  v0 | r1: MARK v1 | r2: v4 v2 | r3: v5 v3
// Expansion fills records 4 and 5: column 0 with A, column 1 with the cells
// taken back from column 0 of records 2 and 3, which become A again, and
// record 1's mark becomes A.
//
// Routines:
//   compress_block  shorten a block in place; answer the bytes to write.
//   kzr0rcmp        restore a block read with b bytes in place. The bytes
//                   come from a work file, so everything is checked before
//                   a cell is touched: the byte count must be whole records,
//                   at least two, and the number of marked columns must give
//                   exactly the records that are missing; anything else is
//                   an inconsistent block (message 43, "kzr0rcmp" 164).
#include <cstdint>
#include <cstring>

#include "engine/context/sort_context.h"
#include "engine/core/run_compress.h"
#include "engine/core/runs_internal.h"

namespace {

// Records above this length find their constant columns column by column
// instead of through a difference row on the stack.
constexpr uint32_t kRowScanLimit = 8192;

inline uint16_t cell(const uint8_t* data, uint64_t record_length, uint64_t record, uint64_t column) {
  uint16_t value;
  std::memcpy(&value, data + record * record_length + column * 2, 2);
  return value;
}

inline void set_cell(uint8_t* data, uint64_t record_length, uint64_t record, uint64_t column, uint16_t value) {
  std::memcpy(data + record * record_length + column * 2, &value, 2);
}

// Marks the constant columns of the block in record 1 and answers their
// number. Record 1 holds no mark before the call.
// true when every 16-bit lane of the difference words is non-zero: no
// column can be constant any more.
bool every_column_varies(const uint64_t* diff, uint32_t words) {
  constexpr uint64_t kLow = 0x0001000100010001ull;
  constexpr uint64_t kHigh = 0x8000800080008000ull;
  for (uint32_t i = 0; i < words; ++i) {
    uint64_t x = diff[i];
    if (((x - kLow) & ~x & kHigh) != 0) return false;  // a lane is zero
  }
  return true;
}

uint64_t mark_constant_columns(uint8_t* data, uint64_t n, uint32_t length, uint16_t mark) {
  const uint64_t w = length / 2;
  uint64_t k = 0;
  if (length <= kRowScanLimit) {
    // Sequential passes over 8-byte words: OR together every record's
    // difference from record 0; a column is constant when its 16 bits of
    // difference are 0. A record length that is 4 modulo 8 ends in a half
    // word, kept in a word whose upper lanes are marked as varying. Every
    // 32 records the scan stops once no column can be constant.
    constexpr uint32_t kCheckEvery = 32;
    const uint32_t whole = length / 8;
    const bool half = length % 8 != 0;
    const uint32_t words = whole + (half ? 1 : 0);
    uint64_t diff[kRowScanLimit / 8];
    for (uint32_t i = 0; i < words; ++i) diff[i] = 0;
    if (half) diff[whole] = 0xFFFFFFFF00000000ull;
    uint64_t first[kRowScanLimit / 8];
    std::memcpy(first, data, length);
    uint32_t first_tail = 0;
    if (half) std::memcpy(&first_tail, data + 8 * whole, 4);
    for (uint64_t r = 1; r < n; ++r) {
      const uint8_t* rec = data + r * length;
      for (uint32_t i = 0; i < whole; ++i) {
        uint64_t v;
        std::memcpy(&v, rec + 8 * i, 8);
        diff[i] |= v ^ first[i];
      }
      if (half) {
        uint32_t v;
        std::memcpy(&v, rec + 8 * whole, 4);
        diff[whole] |= v ^ first_tail;
      }
      if (r % kCheckEvery == 0 && every_column_varies(diff, words)) return 0;
    }
    for (uint64_t c = 0; c < w; ++c) {
      uint64_t lane = (diff[c / 4] >> (16 * (c % 4))) & 0xFFFF;
      if (lane == 0) {
        set_cell(data, length, 1, c, mark);
        ++k;
      }
    }
    return k;
  }
  for (uint64_t c = 0; c < w; ++c) {
    uint16_t value = cell(data, length, 0, c);
    uint64_t r = 1;
    while (r < n && cell(data, length, r, c) == value) ++r;
    if (r == n) {
      set_cell(data, length, 1, c, mark);
      ++k;
    }
  }
  return k;
}

// Walks the cells that carry moved data: constant columns in ascending
// order, within a column records 2 .. last.
struct CarrierCursor {
  const uint8_t* record1;  // record 1: marks the constant columns
  uint64_t columns;        // w
  uint64_t last;           // n - r - 1
  uint16_t mark;
  uint64_t column;         // current constant column
  uint64_t record;         // current record

  bool is_constant(uint64_t c) const {
    uint16_t value;
    std::memcpy(&value, record1 + c * 2, 2);
    return value == mark;
  }
  void start() {
    column = 0;
    while (column < columns && !is_constant(column)) ++column;
    record = 2;
  }
  void advance() {
    if (++record > last) {
      record = 2;
      ++column;
      while (column < columns && !is_constant(column)) ++column;
    }
  }
};

}  // namespace

uint64_t compress_block(SortContext* ctx, uint8_t* data, uint64_t /*size*/) {
  const uint64_t n = ctx->records_per_work_block;
  const uint32_t length = ctx->sort_record_length;
  const uint64_t whole = n * length;
  const uint64_t w = length / 2;
  const uint16_t mark = ctx->compress_mark;
  if (n <= 3 || w == 0) return whole;
  for (uint64_t c = 0; c < w; ++c) {
    if (cell(data, length, 1, c) == mark) return whole;  // record 1 already holds the mark
  }
  uint64_t k = mark_constant_columns(data, n, length, mark);
  uint64_t r = ((n - 2) * k) / w;
  if (r == 0) {
    for (uint64_t c = 0; c < w; ++c) {
      if (cell(data, length, 1, c) == mark) set_cell(data, length, 1, c, cell(data, length, 0, c));
    }
    return whole;
  }
  CarrierCursor to{data + length, w, n - r - 1, mark, 0, 0};
  to.start();
  for (uint64_t c = 0; c < w; ++c) {
    if (to.is_constant(c)) continue;
    for (uint64_t rec = n - r; rec < n; ++rec) {
      set_cell(data, length, to.record, to.column, cell(data, length, rec, c));
      to.advance();
    }
  }
  return (n - r) * length;
}

int64_t kzr0rcmp(SortContext* ctx, uint8_t* data, uint64_t bytes_read) {
  const uint64_t n = ctx->records_per_work_block;
  const uint32_t length = ctx->sort_record_length;
  const uint64_t whole = n * length;
  const uint64_t w = length / 2;
  const uint16_t mark = ctx->compress_mark;
  if (bytes_read == whole) return static_cast<int64_t>(bytes_read);
  // A shortened block is whole records, at least records 0 and 1, fewer
  // than n, and only blocks of four records or more are ever shortened.
  if (n <= 3 || w == 0 || bytes_read > whole || bytes_read % length != 0 || bytes_read / length < 2) {
    return runs_logic_error(ctx, "kzr0rcmp", 164);
  }
  const uint64_t kept = bytes_read / length;
  const uint64_t r = n - kept;
  uint64_t k = 0;
  for (uint64_t c = 0; c < w; ++c) {
    if (cell(data, length, 1, c) == mark) ++k;
  }
  // The marks must account for exactly the missing records: then the
  // carrier cells of records 2 .. kept-1 hold every moved cell.
  if (k == 0 || ((n - 2) * k) / w != r) return runs_logic_error(ctx, "kzr0rcmp", 164);

  CarrierCursor from{data + length, w, kept - 1, mark, 0, 0};
  from.start();
  for (uint64_t c = 0; c < w; ++c) {
    if (from.is_constant(c)) {
      uint16_t value = cell(data, length, 0, c);
      for (uint64_t rec = kept; rec < n; ++rec) set_cell(data, length, rec, c, value);
      continue;
    }
    for (uint64_t rec = kept; rec < n; ++rec) {
      set_cell(data, length, rec, c, cell(data, length, from.record, from.column));
      set_cell(data, length, from.record, from.column, cell(data, length, 0, from.column));
      from.advance();
    }
  }
  for (uint64_t c = 0; c < w; ++c) {
    if (cell(data, length, 1, c) == mark) set_cell(data, length, 1, c, cell(data, length, 0, c));
  }
  return 0;
}
