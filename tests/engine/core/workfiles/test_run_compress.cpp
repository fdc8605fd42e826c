// Run-block compression: every block comes back byte for byte, shortened
// blocks have the size the constant columns allow, and blocks that cannot
// be restored (from a damaged work file) are refused without touching
// anything outside the block. The blocks are the work-file format: a
// plain column-by-column model of the format (below) and the engine
// write and read each other's blocks. Text records come back with every
// data byte, whatever their padding held, and their padding costs no room.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/context/sort_context.h"
#include "engine/core/runs_test_support.h"
#include "engine/core/workfiles/run_compress.h"

namespace test_run_compress {
namespace {

using runs_test::Request;
using runs_test::Shape;

// A block buffer with guard bytes behind the block's capacity.
struct Block {
  static constexpr size_t kGuard = 32;
  std::vector<uint8_t> bytes;
  size_t capacity;
  explicit Block(size_t capacity) : bytes(capacity + kGuard, 0x5A), capacity(capacity) {}
  uint8_t* data() { return bytes.data(); }
  bool guard_intact() const {
    for (size_t i = capacity; i < bytes.size(); ++i)
      if (bytes[i] != 0x5A) return false;
    return true;
  }
};

uint16_t cell(const uint8_t* data, uint32_t length, uint32_t record, uint32_t column) {
  uint16_t v;
  std::memcpy(&v, data + record * length + column * 2, 2);
  return v;
}

void set_cell(uint8_t* data, uint32_t length, uint32_t record, uint32_t column, uint16_t v) {
  std::memcpy(data + record * length + column * 2, &v, 2);
}

// How the columns of a test block are filled.
enum class Fill {
  kNoConstant,       // every column varies
  kFewConstant,      // one constant column of many: r = 0
  kHalfConstant,     // every other column constant
  kAllEqual,         // every record the same: k = w
  kMarkInRecord1,    // like kHalfConstant, but record 1 holds the mark in a varying column
  kAllMarkBytes,     // every byte 0xEE: the mark everywhere
  kEqualPrefix,      // the first half of every record equal, the rest random
};

void fill(uint8_t* data, uint32_t n, uint32_t length, Fill how, uint16_t mark, uint32_t seed) {
  std::mt19937 random(seed);
  const uint32_t w = length / 2;
  for (uint32_t r = 0; r < n; ++r) {
    for (uint32_t c = 0; c < w; ++c) {
      uint16_t varying = static_cast<uint16_t>(random());
      if (varying == mark) varying ^= 1;
      uint16_t value = varying;
      switch (how) {
        case Fill::kNoConstant: value = static_cast<uint16_t>(r * 131 + c + 1); break;
        case Fill::kFewConstant: value = c == 0 ? 0x1234 : varying; break;
        case Fill::kHalfConstant:
        case Fill::kMarkInRecord1: value = c % 2 == 0 ? static_cast<uint16_t>(0x4000 + c) : varying; break;
        case Fill::kAllEqual: value = static_cast<uint16_t>(0x0101 * (c + 1)); break;
        case Fill::kAllMarkBytes: value = 0xEEEE; break;
        case Fill::kEqualPrefix: value = c < w / 2 ? static_cast<uint16_t>(c * 3 + 1) : varying; break;
      }
      set_cell(data, length, r, c, value);
    }
  }
  if (how == Fill::kMarkInRecord1) set_cell(data, length, 1, 1, mark);
}

struct Case {
  const char* name;
  uint32_t records;
  uint32_t length;
  Fill how;
  uint16_t mark;
  bool shortened;  // expected: fewer bytes than the whole block
};

const Case kCases[] = {
    {"three records never shortened", 3, 16, Fill::kAllEqual, 0xEEEE, false},
    {"no constant column", 32, 16, Fill::kNoConstant, 0xEEEE, false},
    {"too few constant columns", 5, 64, Fill::kFewConstant, 0xEEEE, false},
    {"half the columns constant", 32, 16, Fill::kHalfConstant, 0xEEEE, true},
    {"every record equal", 40, 24, Fill::kAllEqual, 0xEEEE, true},
    {"equal prefix, other mark", 57, 36, Fill::kEqualPrefix, 0x0000, true},
    {"record 1 already holds the mark", 32, 16, Fill::kMarkInRecord1, 0xEEEE, false},
    {"records of mark bytes", 16, 8, Fill::kAllMarkBytes, 0xEEEE, false},
    {"four records", 4, 4, Fill::kAllEqual, 0xABCD, true},
    {"long records", 9, 20000, Fill::kHalfConstant, 0xEEEE, true},
};

TEST(RunCompress, BlocksComeBackByteForByte) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Shape shape;
    shape.record_length = c.length;
    shape.records_per_block = c.records;
    shape.folders = 0;
    Request request(shape);
    SortContext* ctx = request.ctx;
    ctx->compress_mark = c.mark;
    const uint64_t whole = static_cast<uint64_t>(c.records) * c.length;
    Block block(whole);
    fill(block.data(), c.records, c.length, c.how, c.mark, 7);
    std::vector<uint8_t> original(block.data(), block.data() + whole);

    uint64_t bytes = compress_block(ctx, block.data(), whole);
    EXPECT_EQ(bytes % c.length, 0u);
    EXPECT_LE(bytes, whole);
    EXPECT_EQ(bytes < whole, c.shortened) << bytes << " of " << whole;
    if (!c.shortened) {
      EXPECT_EQ(std::vector<uint8_t>(block.data(), block.data() + whole), original);
    }
    if (c.how == Fill::kAllEqual && c.shortened) {
      EXPECT_EQ(bytes, 2u * c.length);  // only records 0 and 1
    }

    // Only `bytes` reach the reader: the rest of the block is garbage.
    std::memset(block.data() + bytes, 0xC3, whole - bytes);
    int64_t answer = kzr0rcmp(ctx, block.data(), bytes);
    EXPECT_GE(answer, 0);
    EXPECT_EQ(std::vector<uint8_t>(block.data(), block.data() + whole), original);
    EXPECT_TRUE(block.guard_intact());
  }
}

// The shortened size follows r = (n - 2) x k / w exactly.
TEST(RunCompress, ShortenedByTheRecordsTheConstantColumnsCarry) {
  Shape shape;
  shape.record_length = 16;  // w = 8
  shape.records_per_block = 10;
  shape.folders = 0;
  Request request(shape);
  Block block(160);
  fill(block.data(), 10, 16, Fill::kHalfConstant, 0xEEEE, 3);  // k = 4
  EXPECT_EQ(compress_block(request.ctx, block.data(), 160), (10u - (8u * 4u) / 8u) * 16u);
  // Record 1 carries the mark in the constant columns, record 0 their values.
  EXPECT_EQ(cell(block.data(), 16, 1, 0), 0xEEEE);
  EXPECT_EQ(cell(block.data(), 16, 0, 0), 0x4000);
}

TEST(RunCompress, PartlyFilledBlockRoundTrips) {
  // Real records at the front, stale bytes of an earlier block behind them.
  Shape shape;
  shape.record_length = 16;
  shape.records_per_block = 12;
  shape.folders = 0;
  Request request(shape);
  Block block(192);
  fill(block.data(), 12, 16, Fill::kNoConstant, 0xEEEE, 1);
  for (uint32_t r = 0; r < 5; ++r) fill(block.data() + r * 16, 1, 16, Fill::kAllEqual, 0xEEEE, 1);
  std::vector<uint8_t> original(block.data(), block.data() + 192);
  uint64_t bytes = compress_block(request.ctx, block.data(), 192);
  EXPECT_EQ(kzr0rcmp(request.ctx, block.data(), bytes) >= 0, true);
  EXPECT_EQ(std::vector<uint8_t>(block.data(), block.data() + 192), original);
}

TEST(RunCompress, WholeBlockIsLeftAlone) {
  Shape shape;
  shape.folders = 0;
  Request request(shape);
  Block block(128);
  fill(block.data(), 8, 16, Fill::kNoConstant, 0xEEEE, 9);
  std::vector<uint8_t> original(block.data(), block.data() + 128);
  EXPECT_EQ(kzr0rcmp(request.ctx, block.data(), 128), 128);
  EXPECT_EQ(std::vector<uint8_t>(block.data(), block.data() + 128), original);
}

// Damaged blocks: each is refused with message 43 and nothing beyond the
// block's capacity is touched.
TEST(RunCompress, InconsistentBlocksAreRefused) {
  struct Damage {
    const char* name;
    uint64_t bytes;                 // byte count handed to kzr0rcmp
    int remove_marks;               // marks taken out of record 1
    int add_marks;                  // marks added to record 1 (varying columns)
  };
  // 32 records of 16 bytes, 4 of 8 columns constant: r = 30 x 4 / 8 = 15,
  // so 17 records are written.
  const Damage damages[] = {
      {"not whole records", 17 * 16 + 5, 0, 0},
      {"one record only", 16, 0, 0},
      {"nothing at all", 0, 0, 0},
      {"longer than the block", 33 * 16, 0, 0},
      {"truncated by a record", 16 * 16, 0, 0},
      {"a mark lost", 17 * 16, 1, 0},
      {"every mark lost", 17 * 16, 4, 0},
      {"a mark too many", 17 * 16, 0, 1},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    Shape shape;
    shape.record_length = 16;
    shape.records_per_block = 32;
    shape.folders = 0;
    Request request(shape);
    Block block(512);
    fill(block.data(), 32, 16, Fill::kHalfConstant, 0xEEEE, 5);
    ASSERT_EQ(compress_block(request.ctx, block.data(), 512), 17u * 16u);
    for (int i = 0; i < d.remove_marks; ++i) set_cell(block.data(), 16, 1, 2 * i, 0x1111);
    for (int i = 0; i < d.add_marks; ++i) set_cell(block.data(), 16, 1, 2 * i + 1, 0xEEEE);
    EXPECT_EQ(kzr0rcmp(request.ctx, block.data(), d.bytes), -1);
    EXPECT_TRUE(block.guard_intact());
    EXPECT_TRUE(request.reported("Logical error occurred at Dravonix.(kzr0rcmp-164)"));
    EXPECT_EQ(request.ctx->header.result_code, 250);
  }
}

// Small blocks are never shortened, so a short count for them is damage.
TEST(RunCompress, ShortCountForSmallBlockIsRefused) {
  Shape shape;
  shape.records_per_block = 3;
  shape.folders = 0;
  Request request(shape);
  Block block(48);
  fill(block.data(), 3, 16, Fill::kAllEqual, 0xEEEE, 5);
  set_cell(block.data(), 16, 1, 0, 0xEEEE);
  EXPECT_EQ(kzr0rcmp(request.ctx, block.data(), 32), -1);
  EXPECT_TRUE(block.guard_intact());
}

// A randomised sweep over record counts and lengths.
TEST(RunCompress, RandomBlocksRoundTrip) {
  std::mt19937 random(42);
  for (int round = 0; round < 200; ++round) {
    Shape shape;
    shape.record_length = 4 * (1 + random() % 12);
    shape.records_per_block = 1 + random() % 60;
    shape.folders = 0;
    Request request(shape);
    const uint32_t n = shape.records_per_block;
    const uint32_t length = shape.record_length;
    Block block(static_cast<size_t>(n) * length);
    // a random set of columns is constant
    uint32_t pattern = random();
    for (uint32_t r = 0; r < n; ++r) {
      for (uint32_t c = 0; c < length / 2; ++c) {
        uint16_t v = (pattern >> (c % 32)) & 1 ? static_cast<uint16_t>(c * 17) : static_cast<uint16_t>(random());
        set_cell(block.data(), length, r, c, v);
      }
    }
    std::vector<uint8_t> original(block.data(), block.data() + n * length);
    uint64_t bytes = compress_block(request.ctx, block.data(), n * length);
    std::memset(block.data() + bytes, 0x77, n * length - bytes);
    ASSERT_GE(kzr0rcmp(request.ctx, block.data(), bytes), 0) << "n=" << n << " length=" << length;
    ASSERT_EQ(std::vector<uint8_t>(block.data(), block.data() + n * length), original)
        << "n=" << n << " length=" << length;
  }
}

// ---- The format, column by column --------------------------------------

// The compression as the work-file format describes it, one column at a
// time: constant columns marked in record 1, the varying cells of the last
// r records (column by column, records in order) into the constant cells
// of records 2 .. n-r-1 (likewise). Answers the bytes to write.
uint64_t model_compress(uint8_t* data, uint32_t n, uint32_t length, uint16_t mark) {
  const uint32_t w = length / 2;
  const uint64_t whole = static_cast<uint64_t>(n) * length;
  if (n <= 3) return whole;
  for (uint32_t c = 0; c < w; ++c)
    if (cell(data, length, 1, c) == mark) return whole;
  std::vector<bool> constant(w);
  uint32_t k = 0;
  for (uint32_t c = 0; c < w; ++c) {
    uint32_t r = 1;
    while (r < n && cell(data, length, r, c) == cell(data, length, 0, c)) ++r;
    constant[c] = r == n;
    k += constant[c];
  }
  const uint32_t r = (n - 2) * k / w;
  if (r == 0) return whole;
  for (uint32_t c = 0; c < w; ++c)
    if (constant[c]) set_cell(data, length, 1, c, mark);
  std::vector<std::pair<uint32_t, uint32_t>> carriers;  // (record, column)
  for (uint32_t c = 0; c < w; ++c)
    if (constant[c])
      for (uint32_t rec = 2; rec < n - r; ++rec) carriers.push_back({rec, c});
  size_t next = 0;
  for (uint32_t c = 0; c < w; ++c) {
    if (constant[c]) continue;
    for (uint32_t rec = n - r; rec < n; ++rec, ++next)
      set_cell(data, length, carriers.at(next).first, carriers.at(next).second, cell(data, length, rec, c));
  }
  return static_cast<uint64_t>(n - r) * length;
}

// The expansion likewise, for a consistent block.
void model_expand(uint8_t* data, uint32_t n, uint32_t length, uint16_t mark, uint64_t bytes) {
  if (bytes == static_cast<uint64_t>(n) * length) return;
  const uint32_t w = length / 2;
  const uint32_t kept = static_cast<uint32_t>(bytes / length);
  std::vector<std::pair<uint32_t, uint32_t>> carriers;
  for (uint32_t c = 0; c < w; ++c)
    if (cell(data, length, 1, c) == mark)
      for (uint32_t rec = 2; rec < kept; ++rec) carriers.push_back({rec, c});
  size_t next = 0;
  for (uint32_t c = 0; c < w; ++c) {
    const bool constant = cell(data, length, 1, c) == mark;
    for (uint32_t rec = kept; rec < n; ++rec) {
      if (constant) {
        set_cell(data, length, rec, c, cell(data, length, 0, c));
      } else {
        auto [from, col] = carriers.at(next++);
        set_cell(data, length, rec, c, cell(data, length, from, col));
        set_cell(data, length, from, col, cell(data, length, 0, col));
      }
    }
  }
  for (uint32_t c = 0; c < w; ++c)
    if (cell(data, length, 1, c) == mark) set_cell(data, length, 1, c, cell(data, length, 0, c));
}

// Blocks of fixed records: the engine writes exactly the bytes the model
// writes, and each side reads back what the other wrote.
TEST(RunCompress, BlocksAreTheModelsBlocks) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Shape shape;
    shape.record_length = c.length;
    shape.records_per_block = c.records;
    shape.folders = 0;
    Request request(shape);
    request.ctx->compress_mark = c.mark;
    const uint64_t whole = static_cast<uint64_t>(c.records) * c.length;
    Block engine(whole), model(whole);
    fill(engine.data(), c.records, c.length, c.how, c.mark, 11);
    std::memcpy(model.data(), engine.data(), whole);
    const std::vector<uint8_t> original(engine.data(), engine.data() + whole);

    const uint64_t engine_bytes = compress_block(request.ctx, engine.data(), whole);
    const uint64_t model_bytes = model_compress(model.data(), c.records, c.length, c.mark);
    ASSERT_EQ(engine_bytes, model_bytes);
    ASSERT_EQ(std::vector<uint8_t>(engine.data(), engine.data() + engine_bytes),
              std::vector<uint8_t>(model.data(), model.data() + model_bytes));

    // the model reads the engine's block, the engine the model's
    std::memset(engine.data() + engine_bytes, 0x3C, whole - engine_bytes);
    model_expand(engine.data(), c.records, c.length, c.mark, engine_bytes);
    EXPECT_EQ(std::vector<uint8_t>(engine.data(), engine.data() + whole), original);
    std::memset(model.data() + model_bytes, 0x3C, whole - model_bytes);
    ASSERT_GE(kzr0rcmp(request.ctx, model.data(), model_bytes), 0);
    EXPECT_EQ(std::vector<uint8_t>(model.data(), model.data() + whole), original);
  }
}

// ---- Text records with padding ----------------------------------------

// A block of text SortRecords: an image of `image` bytes, a line area up to
// the length word in the last four bytes.
struct TextBlock {
  uint32_t n;
  uint32_t length;
  uint32_t image;
  Block block;
  TextBlock(uint32_t n, uint32_t length, uint32_t image)
      : n(n), length(length), image(image), block(static_cast<size_t>(n) * length) {}
  uint8_t* record(uint32_t r) { return block.data() + static_cast<size_t>(r) * length; }
  uint32_t line_length(uint32_t r) {
    uint32_t l;
    std::memcpy(&l, record(r) + length - 4, 4);
    return l;
  }
  // The data bytes of record r: image, line, length word.
  std::string data_of(uint32_t r) {
    const uint32_t l = line_length(r);
    return std::string(reinterpret_cast<char*>(record(r)), image + l) +
           std::string(reinterpret_cast<char*>(record(r)) + length - 4, 4);
  }
};

void text_shape(SortContext* ctx, const TextBlock& t) {
  ctx->attributes.record_form = RECORD_FORM_TEXT;
  ctx->whole_record_key = 0;
  ctx->key_image_length = t.image;
  ctx->line_offset = t.image;
  ctx->line_length_offset = t.length - 4;
}

// How the lines of a text block are made.
struct TextCase {
  const char* name;
  uint32_t records;
  uint32_t length;
  uint32_t min_line, max_line;  // line lengths drawn from this range
  uint8_t padding;              // what the padding holds: 0 cleared, else stale bytes
  uint16_t mark;
  bool shortened;
};

// A request of text records shaped like a case, and a block of its
// records filled from the case (lines drawn with `seed`).
struct TextRequest {
  static Shape shape_of(const TextCase& c) {
    Shape shape;
    shape.record_length = c.length;
    shape.records_per_block = c.records;
    shape.folders = 0;
    return shape;
  }
  TextRequest(const TextCase& c, uint32_t seed);
  Request request;
  TextBlock block;
};

void fill_text(TextBlock& t, const TextCase& c, uint32_t seed) {
  std::mt19937 random(seed);
  const uint32_t area = t.length - 4 - t.image;
  for (uint32_t r = 0; r < t.n; ++r) {
    uint8_t* rec = t.record(r);
    const uint32_t l = c.min_line + random() % (c.max_line - c.min_line + 1);
    for (uint32_t i = 0; i < t.image; ++i) rec[i] = static_cast<uint8_t>(random());
    for (uint32_t i = 0; i < area; ++i) {
      const bool data = i < l;
      rec[t.image + i] = data ? static_cast<uint8_t>('a' + (i * 7 + r) % 26)
                              : (c.padding == 0 ? 0 : static_cast<uint8_t>(c.padding + random() % 3));
    }
    std::memcpy(rec + t.length - 4, &l, 4);
  }
}

TextRequest::TextRequest(const TextCase& c, uint32_t seed) : request(shape_of(c)), block(c.records, c.length, 12) {
  request.ctx->compress_mark = c.mark;
  text_shape(request.ctx, block);
  fill_text(block, c, seed);
}

// Text blocks come back with every data byte; the engine's blocks are the
// model's blocks of the same records with their padding cleared (the
// padding never costs room), and the model reads them back too.
TEST(RunCompress, TextRecordsComeBackWithTheirData) {
  const TextCase cases[] = {
      {"short lines, stale padding", 40, 216, 99, 99, 0xEE, 0xEEEE, true},
      {"short lines, cleared padding", 40, 216, 99, 99, 0, 0xEEEE, true},
      {"ragged lines", 57, 120, 0, 60, 0x41, 0xEEEE, true},
      {"lines filling the area", 10, 64, 48, 48, 0x41, 0xEEEE, false},
      {"a long area, length word 4 mod 8", 30, 1020, 5, 90, 0x99, 0xEEEE, true},
      {"empty lines", 16, 44, 0, 0, 0x7F, 0xEEEE, true},
      {"padding that reads as the mark", 24, 216, 50, 99, 0x12, 0x0000, false},
      {"four records", 4, 40, 1, 1, 0x55, 0xABCD, true},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextRequest text(c, 5);
    Request& request = text.request;
    TextBlock& engine = text.block;
    std::vector<std::string> data;
    for (uint32_t r = 0; r < c.records; ++r) data.push_back(engine.data_of(r));
    const uint64_t whole = static_cast<uint64_t>(c.records) * c.length;

    // the model, on the same records with their padding cleared
    TextBlock model(c.records, c.length, 12);
    std::memset(model.block.data(), 0, whole);
    for (uint32_t r = 0; r < c.records; ++r) {
      std::memcpy(model.record(r), engine.record(r), 12 + engine.line_length(r));
      std::memcpy(model.record(r) + c.length - 4, engine.record(r) + c.length - 4, 4);
    }
    const uint64_t model_bytes = model_compress(model.block.data(), c.records, c.length, c.mark);

    const uint64_t bytes = compress_block(request.ctx, engine.block.data(), whole);
    EXPECT_EQ(bytes, model_bytes);
    EXPECT_EQ(bytes < whole, c.shortened) << bytes << " of " << whole;

    TextBlock copy(c.records, c.length, 12);
    std::memcpy(copy.block.data(), engine.block.data(), bytes);
    std::memset(copy.block.data() + bytes, 0xC3, whole - bytes);
    std::memset(engine.block.data() + bytes, 0xC3, whole - bytes);
    ASSERT_GE(kzr0rcmp(request.ctx, engine.block.data(), bytes), 0);
    model_expand(copy.block.data(), c.records, c.length, c.mark, bytes);
    for (uint32_t r = 0; r < c.records; ++r) {
      EXPECT_EQ(engine.data_of(r), data[r]) << "engine, record " << r;
      EXPECT_EQ(copy.data_of(r), data[r]) << "model, record " << r;
    }
    EXPECT_TRUE(engine.block.guard_intact());

    // and the engine reads the model's block of the cleared records
    std::memset(model.block.data() + model_bytes, 0xC3, whole - model_bytes);
    ASSERT_GE(kzr0rcmp(request.ctx, model.block.data(), model_bytes), 0);
    for (uint32_t r = 0; r < c.records; ++r) EXPECT_EQ(model.data_of(r), data[r]) << "model block, record " << r;
  }
}

// A randomised sweep over text blocks: record lengths on both sides of a
// word boundary, lines of any length, stale padding, any mark.
TEST(RunCompress, RandomTextBlocksRoundTrip) {
  std::mt19937 random(1234);
  for (int round = 0; round < 300; ++round) {
    const uint32_t length = 4 * (5 + random() % 40);
    const uint32_t records = 1 + random() % 50;
    const uint32_t area = length - 4 - 12;
    const uint32_t low = random() % (area + 1);
    const uint32_t high = low + random() % (area - low + 1);
    const TextCase c{"random", records, length, low, high, static_cast<uint8_t>(random() % 4 == 0 ? 0 : 0x30),
                     static_cast<uint16_t>(random() % 3 == 0 ? 0x6161 : 0xEEEE), false};
    TextRequest text(c, static_cast<uint32_t>(round));
    Request& request = text.request;
    TextBlock& t = text.block;
    std::vector<std::string> data;
    for (uint32_t r = 0; r < records; ++r) data.push_back(t.data_of(r));
    const uint64_t whole = static_cast<uint64_t>(records) * length;
    const uint64_t bytes = compress_block(request.ctx, t.block.data(), whole);
    TextBlock copy(records, length, 12);
    std::memcpy(copy.block.data(), t.block.data(), bytes);
    std::memset(copy.block.data() + bytes, 0x5C, whole - bytes);
    std::memset(t.block.data() + bytes, 0x5C, whole - bytes);
    ASSERT_GE(kzr0rcmp(request.ctx, t.block.data(), bytes), 0) << "round " << round;
    model_expand(copy.block.data(), records, length, c.mark, bytes);
    for (uint32_t r = 0; r < records; ++r) {
      ASSERT_EQ(t.data_of(r), data[r]) << "round " << round << ", record " << r;
      ASSERT_EQ(copy.data_of(r), data[r]) << "round " << round << ", model, record " << r;
    }
    ASSERT_TRUE(t.block.guard_intact());
  }
}

// Text records of every line length from 0 to the whole area, so that a
// line ends at every byte of a word: the engine finds exactly the constant
// columns the model finds (the same byte count), whatever bytes the stale
// padding behind each line holds.
TEST(RunCompress, EveryLineEndFindsTheModelsColumns) {
  std::mt19937 random(99);
  for (const uint32_t length : {44u, 48u, 60u}) {
    const uint32_t area = length - 4 - 12;
    for (uint32_t line = 0; line <= area; ++line) {
      SCOPED_TRACE(std::to_string(length) + " bytes, lines of " + std::to_string(line));
      const uint32_t records = 40;
      const TextCase c{"sweep", records, length, line / 2, line, 0x41, 0xEEEE, false};
      TextRequest text(c, line);
      Request& request = text.request;
      TextBlock& engine = text.block;
      const uint64_t whole = static_cast<uint64_t>(records) * length;
      TextBlock model(records, length, 12);
      std::memset(model.block.data(), 0, whole);
      for (uint32_t r = 0; r < records; ++r) {
        for (uint32_t b = 12 + engine.line_length(r); b < length - 4; ++b) engine.record(r)[b] = uint8_t(random());
        std::memcpy(model.record(r), engine.record(r), 12 + engine.line_length(r));
        std::memcpy(model.record(r) + length - 4, engine.record(r) + length - 4, 4);
      }
      EXPECT_EQ(compress_block(request.ctx, engine.block.data(), whole),
                model_compress(model.block.data(), records, length, c.mark));
    }
  }
}

}  // namespace
}  // namespace test_run_compress
