// Run-block compression: a full data block of a run is shortened by whole
// records before it goes to a work file, and restored after it was read.
//
// A block holds n = run_geometry.records_per_block sort records of S =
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
// The order of the moved cells is fixed by the work-file format: the cells
// of the varying columns in ascending column order, within a column from
// record n-r down, fill the cells of the constant columns in ascending
// column order, within a column from record 2 down. Cell number s of that
// sequence (varying column i, record n-r+d: s = i x r + d) lands in the
// constant column j = s / m at record 2 + s mod m, m = n - r - 2. The
// routines here walk the block record by record, not column by column: a
// column walk touches a new cache line at every cell, a record walk reads
// or writes each record's lines once and uses 64-bit words (four columns
// at a time) wherever whole rows are compared or copied.
//
// Padding. Text records carry their line in an area as long as the
// longest line allowed, followed by a length word (record_extent.h); the
// bytes behind the line are padding that nothing reads. Compression takes
// them as zero bytes without reading them: a column of padding is
// constant, and the block shrinks as if the padding had been cleared.
// Records 0 and 1 get their padding really cleared (record 0 gives the
// constant columns their value, record 1 carries the marks), the others
// keep whatever their padding held. Expansion fills only the data bytes of
// the records it restores. Every record comes back with the same data
// bytes; the padding is free.
//
// Routines:
//   run_block_shape  the context's block geometry, for use away from it.
//   compress_plan    find the constant columns in one pass over the rows,
//                    mark them in record 1, answer r.
//   compress_apply   move the varying cells of the last r records into the
//                    constant cells, record by record.
//   compress_block   plan and apply; answer the bytes to write.
//   expand_block     restore a block read with b bytes in place; refuses
//                    (without touching it) a block whose byte count and
//                    marks do not fit together.
//   kzr0rcmp         expand_block with message 43 ("kzr0rcmp" 164) for an
//                    inconsistent block: the bytes come from a work file, so
//                    everything is checked before a cell is touched.
#include "engine/core/workfiles/run_compress.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/context/sort_context.h"
#include "engine/core/workfiles/runs_internal.h"

namespace {

constexpr uint64_t kLaneLow7 = 0x7FFF7FFF7FFF7FFFull;
constexpr uint64_t kNoLanes = 0;

inline uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// `count` bytes (at most 8) at p as the low bytes of a word, the rest zero.
// Two loads of fixed width that may overlap (the bytes they share are the
// same), so that no byte beyond p + count is read and no copy routine is
// called for a few bytes: this runs for every record of a block.
inline uint64_t load_part(const uint8_t* p, uint32_t count) {
  if (count >= 4) {
    if (count == 8) return load64(p);
    uint32_t low;
    uint32_t high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + count - 4, 4);
    return uint64_t{low} | (uint64_t{high} << (8 * (count - 4)));
  }
  if (count >= 2) {
    uint16_t low;
    uint16_t high;
    std::memcpy(&low, p, 2);
    std::memcpy(&high, p + count - 2, 2);
    return uint64_t{low} | (uint64_t{high} << (8 * (count - 2)));
  }
  return count == 1 ? uint64_t{p[0]} : 0;
}

// The high bit of every 16-bit lane of x that is zero, exactly.
inline uint64_t zero_lane_bits(uint64_t x) {
  uint64_t t = (x & kLaneLow7) + kLaneLow7;
  return ~(t | x | kLaneLow7);
}

// 0xFFFF in every lane whose high bit is set in `bits`.
inline uint64_t lanes_of(uint64_t bits) { return (bits >> 15) * 0xFFFF; }

inline uint16_t cell_at(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// The rows of a record as 64-bit words: `full` whole words, then a half
// word of 4 bytes when S is 4 modulo 8 (S is a multiple of 4).
struct Rows {
  uint32_t length;  // S
  uint32_t full;    // S / 8
  bool half;        // S % 8 != 0
  uint32_t words() const { return full + (half ? 1 : 0); }
};

inline Rows rows_of(uint32_t length) { return Rows{length, length / 8, length % 8 != 0}; }

// Word i of a record (the half word zero-extended).
inline uint64_t row_word(const Rows& rows, const uint8_t* record, uint32_t i) {
  return i < rows.full ? load64(record + 8 * i) : load_part(record + 8 * i, 4);
}

inline void set_row_word(const Rows& rows, uint8_t* record, uint32_t i, uint64_t v) {
  if (i < rows.full) {
    store64(record + 8 * i, v);
  } else {
    std::memcpy(record + 8 * i, &v, 4);
  }
}

// Per-thread scratch: the difference row and the column lists. Grown once
// to the longest record seen, never freed per block.
struct Scratch {
  std::vector<uint64_t> diff;       // one word per row word
  std::vector<uint32_t> varying;    // byte offsets of the varying columns, ascending
  std::vector<uint32_t> constant;   // byte offsets of the constant columns, ascending
};

Scratch& scratch() {
  thread_local Scratch s;
  return s;
}

// Clears the padding of a padded record (free bytes, see the top comment).
inline void clear_padding(const RecordExtent& e, uint8_t* record) {
  if (!e.padded) return;
  const uint32_t head = extent_head(e, record);
  std::memset(record + head, 0, e.tail_at - head);
}

// ORs into `diff` the difference of `record` from `ref` over the bytes
// [from, ref_to), `from` a multiple of 4: the record's bytes from `to` on
// (to <= ref_to, both within the words of the range) count as zero.
inline void or_difference(uint64_t* diff, const uint8_t* record, const uint8_t* ref, uint32_t from, uint32_t to,
                          uint32_t ref_to) {
  uint32_t at = from;
  if (at % 8 != 0 && at < ref_to) {
    const uint64_t mine = load_part(record + at, to - at < 4 ? to - at : 4);
    const uint64_t theirs = load_part(ref + at, ref_to - at < 4 ? ref_to - at : 4);
    diff[at / 8] |= (mine ^ theirs) << 32;
    at += 4;
  }
  for (; at + 8 <= to; at += 8) diff[at / 8] |= load64(record + at) ^ load64(ref + at);
  if (at < ref_to) {
    const uint64_t mine = at < to ? load_part(record + at, to - at) : 0;
    const uint64_t theirs = load_part(ref + at, ref_to - at < 8 ? ref_to - at : 8);
    diff[at / 8] |= mine ^ theirs;
  }
}

}  // namespace

RunBlockShape run_block_shape(const SortContext* ctx) {
  return RunBlockShape{ctx->run_geometry.records_per_block, ctx->compress_mark, record_extent(ctx)};
}

uint64_t compress_plan(const RunBlockShape& shape, uint8_t* data) {
  const uint64_t n = shape.records;
  const RecordExtent& e = shape.extent;
  const uint32_t length = e.length;
  const uint32_t w = length / 2;
  if (n <= 3 || w == 0) return 0;
  const Rows rows = rows_of(length);
  const uint32_t words = rows.words();
  uint8_t* const rec0 = data;
  uint8_t* const rec1 = data + length;
  clear_padding(e, rec0);
  clear_padding(e, rec1);

  // Record 1 already holding the mark: the block is stored as it is.
  const uint64_t mark4 = 0x0001000100010001ull * shape.mark;
  for (uint32_t i = 0; i < words; ++i) {
    uint64_t hits = zero_lane_bits(row_word(rows, rec1, i) ^ mark4);
    if (i >= rows.full) hits &= 0x80008000ull;  // the half word has two columns
    if (hits != kNoLanes) return 0;
  }

  // One pass over the rows: OR together every record's difference from
  // record 0; a column is constant when its 16 bits of difference are 0.
  // Padding counts as zero bytes: a record's words behind its line are
  // not read, and record 0's bytes there (which are its data or its
  // cleared padding) are folded in once at the end for the shortest head.
  Scratch& s = scratch();
  s.diff.assign(words, 0);
  uint64_t* diff = s.diff.data();
  if (rows.half) diff[rows.full] = 0xFFFFFFFF00000000ull;  // no columns beyond S
  constexpr uint64_t kCheckEvery = 32;
  uint32_t shortest = e.tail_at;  // the shortest data head, rounded up to a word
  for (uint64_t r = 1; r < n; ++r) {
    const uint8_t* rec = data + r * length;
    if (!e.padded) {
      or_difference(diff, rec, rec0, 0, length, length);
    } else {
      const uint32_t head = extent_head(e, rec);
      const uint32_t rounded = (head + 7) & ~7u;
      or_difference(diff, rec, rec0, 0, head, rounded < e.tail_at ? rounded : e.tail_at);
      or_difference(diff, rec, rec0, e.tail_at, length, length);
      if (rounded < shortest) shortest = rounded;
    }
    if (r % kCheckEvery == 0) {
      bool all_vary = true;
      for (uint32_t i = 0; i < words && all_vary; ++i) all_vary = zero_lane_bits(diff[i]) == kNoLanes;
      if (all_vary) return 0;
    }
  }
  if (e.padded) {
    // Bytes [shortest, tail_at) are padding in some record: zero there
    // against record 0's byte.
    auto* diff_bytes = reinterpret_cast<uint8_t*>(diff);
    for (uint32_t b = shortest; b < e.tail_at; ++b) diff_bytes[b] |= rec0[b];
  }

  uint64_t k = 0;
  for (uint32_t i = 0; i < words; ++i) k += __builtin_popcountll(zero_lane_bits(diff[i]));
  const uint64_t r = ((n - 2) * k) / w;
  if (r == 0) return 0;
  for (uint32_t i = 0; i < words; ++i) {
    const uint64_t constant = lanes_of(zero_lane_bits(diff[i]));
    if (constant == 0) continue;
    set_row_word(rows, rec1, i, (row_word(rows, rec1, i) & ~constant) | (mark4 & constant));
  }
  return r;
}

namespace {

// The column lists of a block whose record 1 carries the marks.
void list_columns(const uint8_t* rec1, uint32_t w, uint16_t mark, Scratch& s) {
  s.varying.clear();
  s.constant.clear();
  for (uint32_t c = 0; c < w; ++c) {
    if (cell_at(rec1 + 2 * c) == mark) {
      s.constant.push_back(2 * c);
    } else {
      s.varying.push_back(2 * c);
    }
  }
}

// Where cell number t of the carrier sequence lies: constant column j,
// record 2 + q.
struct CarrierPlace {
  uint64_t j;
  uint64_t q;
};

// Walks the carrier places of the cells s = i x r + d for i = 0, 1, ...:
// each step adds r to the cell number.
struct CarrierWalk {
  uint64_t m;       // carrier records per constant column
  uint64_t step_j;  // r / m
  uint64_t step_q;  // r % m
  CarrierPlace at;
  void start(uint64_t t) { at = CarrierPlace{t / m, t % m}; }
  void step() {
    at.j += step_j;
    at.q += step_q;
    if (at.q >= m) {
      at.q -= m;
      ++at.j;
    }
  }
};

}  // namespace

void compress_apply(const RunBlockShape& shape, uint8_t* data, uint64_t r) {
  if (r == 0) return;
  const uint64_t n = shape.records;
  const RecordExtent& e = shape.extent;
  const uint32_t length = e.length;
  Scratch& s = scratch();
  list_columns(data + length, length / 2, shape.mark, s);
  const uint64_t varying = s.varying.size();
  if (varying == 0) return;
  const uint64_t kept = n - r;
  const uint32_t* vcol = s.varying.data();
  const uint32_t* kcol = s.constant.data();
  uint8_t* const carriers = data + 2 * length;
  CarrierWalk walk{kept - 2, r / (kept - 2), r % (kept - 2), {0, 0}};

  // Record by record of the last r: read its varying cells in column
  // order and drop each into its carrier. A padded record's cells behind
  // its line are padding and need not travel: expansion never asks for
  // them (it restores the record's length word first and fills only the
  // cells up to its line's end).
  for (uint64_t d = 0; d < r; ++d) {
    const uint8_t* source = data + (kept + d) * length;
    uint64_t i = 0;
    uint64_t stop = varying;
    if (e.padded) {
      const uint32_t head = extent_head(e, source);
      while (i < varying && vcol[i] < head) ++i;
      stop = i;
    }
    walk.start(d);
    for (uint64_t v = 0; v < stop; ++v) {
      std::memcpy(carriers + walk.at.q * length + kcol[walk.at.j], source + vcol[v], 2);
      walk.step();
    }
    if (stop == varying) continue;
    // the length word's cells at the end of a padded record
    uint64_t v = stop;
    while (v < varying && vcol[v] < e.tail_at) ++v;
    if (v == varying) continue;
    walk.start(v * r + d);
    for (; v < varying; ++v) {
      std::memcpy(carriers + walk.at.q * length + kcol[walk.at.j], source + vcol[v], 2);
      walk.step();
    }
  }
}

uint64_t compress_block(SortContext* ctx, uint8_t* data, uint64_t /*size*/) {
  const RunBlockShape shape = run_block_shape(ctx);
  const uint64_t r = compress_plan(shape, data);
  compress_apply(shape, data, r);
  return (shape.records - r) * shape.extent.length;
}

int expand_block(const RunBlockShape& shape, uint8_t* data, uint64_t bytes_read) {
  const uint64_t n = shape.records;
  const RecordExtent& e = shape.extent;
  const uint32_t length = e.length;
  const uint64_t whole = n * length;
  const uint32_t w = length / 2;
  if (bytes_read == whole) return EXPAND_WHOLE;
  // A shortened block is whole records, at least records 0 and 1, fewer
  // than n, and only blocks of four records or more are ever shortened.
  if (n <= 3 || w == 0 || bytes_read > whole || bytes_read % length != 0 || bytes_read / length < 2) {
    return EXPAND_INCONSISTENT;
  }
  const uint64_t kept = bytes_read / length;
  const uint64_t r = n - kept;
  const Rows rows = rows_of(length);
  const uint32_t words = rows.words();
  const uint8_t* const rec0 = data;
  uint8_t* const rec1 = data + length;

  // The marks must account for exactly the missing records: then the
  // carrier cells of records 2 .. kept-1 hold every moved cell.
  Scratch& s = scratch();
  s.diff.resize(words);
  uint64_t* marked = s.diff.data();  // 0xFFFF in every marked lane
  const uint64_t mark4 = 0x0001000100010001ull * shape.mark;
  uint64_t k = 0;
  for (uint32_t i = 0; i < words; ++i) {
    uint64_t hits = zero_lane_bits(row_word(rows, rec1, i) ^ mark4);
    if (i >= rows.full) hits &= 0x80008000ull;
    marked[i] = lanes_of(hits);
    k += __builtin_popcountll(hits);
  }
  if (k == 0 || ((n - 2) * k) / w != r) return EXPAND_INCONSISTENT;

  list_columns(rec1, w, shape.mark, s);
  const uint64_t varying = s.varying.size();
  const uint32_t* vcol = s.varying.data();
  const uint32_t* kcol = s.constant.data();
  const uint8_t* const carriers = data + 2 * length;
  const uint64_t m = kept - 2;
  CarrierWalk walk{m, m != 0 ? r / m : 0, m != 0 ? r % m : 0, {0, 0}};
  auto carried = [&](uint64_t t) {
    const CarrierPlace p{t / m, t % m};
    return cell_at(carriers + p.q * length + kcol[p.j]);
  };

  // The missing records, each from record 0's row (the constant columns)
  // with its varying cells taken from the carriers. A padded record's
  // length word comes first, so that only its data bytes are filled.
  uint64_t len_index[2] = {varying, varying};  // places of the length word's columns among the varying ones
  if (e.padded) {
    for (uint64_t v = 0; v < varying; ++v) {
      if (vcol[v] == e.tail_at) len_index[0] = v;
      if (vcol[v] == e.tail_at + 2) len_index[1] = v;
    }
  }
  for (uint64_t d = 0; d < r; ++d) {
    uint8_t* rec = data + (kept + d) * length;
    uint64_t stop = varying;
    if (!e.padded) {
      std::memcpy(rec, rec0, length);
    } else {
      uint16_t word[2];
      for (int h = 0; h < 2; ++h) {
        word[h] = len_index[h] < varying ? carried(len_index[h] * r + d) : cell_at(rec0 + e.tail_at + 2 * h);
      }
      std::memcpy(rec + e.tail_at, word, 4);
      const uint32_t head = extent_head(e, rec);
      const uint32_t cells = (head + 1) & ~1u;  // whole cells
      std::memcpy(rec, rec0, cells);
      uint64_t i = 0;
      while (i < varying && vcol[i] < cells) ++i;
      stop = i;
    }
    if (stop > 0) {
      walk.start(d);
      for (uint64_t v = 0; v < stop; ++v) {
        std::memcpy(rec + vcol[v], carriers + walk.at.q * length + kcol[walk.at.j], 2);
        walk.step();
      }
    }
  }

  // Records 1 .. kept-1 give their constant cells (marks and carriers)
  // record 0's values back.
  for (uint64_t q = 1; q < kept; ++q) {
    uint8_t* rec = data + q * length;
    for (uint32_t i = 0; i < words; ++i) {
      if (marked[i] == 0) continue;
      set_row_word(rows, rec, i, (row_word(rows, rec, i) & ~marked[i]) | (row_word(rows, rec0, i) & marked[i]));
    }
  }
  return EXPAND_RESTORED;
}

int64_t kzr0rcmp(SortContext* ctx, uint8_t* data, uint64_t bytes_read) {
  const int answer = expand_block(run_block_shape(ctx), data, bytes_read);
  if (answer == EXPAND_INCONSISTENT) return runs_logic_error(ctx, "kzr0rcmp", 164);
  return answer == EXPAND_WHOLE ? static_cast<int64_t>(bytes_read) : 0;
}
