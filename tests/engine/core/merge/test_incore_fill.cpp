// The in-core output fillers: sorted records from the slots into output
// blocks, per record form, across several blocks, and a failing restore.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/merge/incore_fill.h"
#include "engine/core/sort_test_support.h"
#include "engine/core/storage/storage_prep.h"

namespace test_incore_fill {
namespace {

using sort_test::Request;

// Restorers of the test key tables: the key image is the field reversed;
// the copy entries copy their bytes back.
int32_t restore_reversed(SortContext*, uint8_t* field, const uint8_t* image, uint32_t length, uint8_t, KeyExtra) {
  for (uint32_t i = 0; i < length; i++) field[i] = image[length - 1 - i];
  return static_cast<int32_t>(length);
}
int32_t restore_copy(SortContext*, uint8_t* field, const uint8_t* image, uint32_t length, uint8_t, KeyExtra) {
  std::memcpy(field, image, length);
  return static_cast<int32_t>(length);
}
int g_restores_left = 1 << 30;
int32_t restore_failing(SortContext* ctx, uint8_t* field, const uint8_t* image, uint32_t length, uint8_t order,
                        KeyExtra extra) {
  if (--g_restores_left < 0) return -1;
  return restore_copy(ctx, field, image, length, order, extra);
}

// Slots holding the given SortRecords, already in sorted order.
struct Sorted {
  Sorted(Request& r, const std::vector<std::string>& sort_records, uint32_t sort_record_length) : ctx(r.ctx) {
    ctx->sort_record_length = sort_record_length;
    const uint64_t n = sort_records.size();
    ctx->slot_pointers = static_cast<SortSlot**>(pool_alloc(ctx, POOL_SORT_WORK, (n + 1) * sizeof(SortSlot*)));
    auto* area = static_cast<uint8_t*>(pool_alloc(ctx, POOL_SORT_WORK, (n + 1) * sort_slot_stride(ctx)));
    for (uint64_t i = 0; i < n; i++) {
      auto* slot = reinterpret_cast<SortSlot*>(area + i * sort_slot_stride(ctx));
      std::memcpy(slot->record, sort_records[i].data(), sort_records[i].size());
      ctx->slot_pointers[i] = slot;
    }
    ctx->record_sequence = n;
    ctx->output_position = 0;
    ctx->output_ended = 0;
  }
  void keys(std::vector<KeyDescriptor> entries) {
    auto* table = static_cast<KeyTable*>(
        pool_alloc(ctx, POOL_REQUEST, sizeof(KeyTable) + entries.size() * sizeof(KeyDescriptor)));
    table->count = static_cast<uint32_t>(entries.size());
    for (size_t i = 0; i < entries.size(); i++) table->entries[i] = entries[i];
    ctx->key_table = table;
  }
  SortContext* ctx;
};

KeyDescriptor descriptor(uint32_t field, uint32_t image, uint32_t length, RestoreFn restore) {
  KeyDescriptor d{};
  d.field_offset = field;
  d.image_offset = image;
  d.length = length;
  d.order = 0x10;
  d.restore = restore;
  return d;
}

// An output block of `data` bytes.
struct Block {
  explicit Block(uint64_t data) : bytes(data, '\xEE') {
    d.data_start = reinterpret_cast<uint8_t*>(bytes.data());
    d.buffer_end = d.data_start + data;
    d.current = d.data_start;
    d.data_end = d.data_start;
  }
  std::string content() const {
    return std::string(reinterpret_cast<const char*>(d.data_start), static_cast<size_t>(d.data_end - d.data_start));
  }
  std::string bytes;
  RunBlockDescriptor d{};
};

// Calls the filler until it answers an empty block; the blocks' contents.
std::vector<std::string> drain(SortContext* ctx, BlockProcFn filler, uint64_t data) {
  std::vector<std::string> out;
  for (int guard = 0; guard < 100; guard++) {
    Block b(data);
    RunBlockDescriptor* back = filler(ctx, &b.d);
    EXPECT_EQ(back, &b.d);
    EXPECT_EQ(back->status, 0);
    EXPECT_EQ(back->current, back->data_end);
    if (back->record_count == 0) return out;
    out.push_back(b.content());
  }
  ADD_FAILURE() << "the filler never ended";
  return out;
}

TEST(InCoreFill, FixedRecordsRebuiltByTheRestoreRoutines) {
  Request r;
  r.ctx->output_record_length = 6;
  // SortRecord: key image (field bytes 0..1 reversed) in 4 bytes, then a
  // copy of bytes 2..5.
  Sorted s(r, {std::string("ba\0\0cdef", 8), std::string("dc\0\0ghij", 8), std::string("fe\0\0klmn", 8)}, 8);
  s.keys({descriptor(0, 0, 2, restore_reversed), descriptor(2, 4, 4, restore_copy)});
  const auto blocks = drain(r.ctx, fill_output_block_fixed, 13);  // two records a block
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0], "abcdefcdghij");
  EXPECT_EQ(blocks[1], "efklmn");
  EXPECT_EQ(r.ctx->output_ended, 1);
  EXPECT_EQ(r.ctx->output_position, 3u);
}

// The fixed filler copies records in batches before rebuilding them: many
// short records (several batches, blocks that end inside a batch) and a few
// long ones (rebuilt where they are) come out whole and in order.
TEST(InCoreFill, FixedRecordsInBatchesAndLongRecords) {
  struct Case {
    uint32_t count;
    uint32_t length;      // output record = copy entry length; the SortRecord adds a 2-byte key image
    uint64_t block_data;  // bytes of each output block
  };
  for (const Case c : {Case{300, 6, 7 * 6 + 5}, Case{200, 30, 100 * 30}, Case{5, 9000, 2 * 9000}}) {
    SCOPED_TRACE(c.length);
    Request r;
    r.ctx->output_record_length = c.length;
    std::vector<std::string> sort_records;
    std::string expected;
    for (uint32_t i = 0; i < c.count; i++) {
      std::string record(c.length, static_cast<char>('a' + i % 26));
      record[0] = static_cast<char>('0' + i / 100 % 10);
      record[1] = static_cast<char>('0' + i / 10 % 10);
      record.back() = static_cast<char>('0' + i % 10);
      expected += record;
      sort_records.push_back(std::string{record[1], record[0]} + record.substr(2));
    }
    Sorted s(r, sort_records, c.length);
    s.keys({descriptor(0, 0, 2, restore_reversed), descriptor(2, 2, c.length - 2, restore_copy)});
    std::string out;
    for (const std::string& block : drain(r.ctx, fill_output_block_fixed, c.block_data)) {
      EXPECT_LE(block.size(), c.block_data);
      EXPECT_EQ(block.size() % c.length, 0u);
      out += block;
    }
    EXPECT_EQ(out, expected);
    EXPECT_EQ(r.ctx->output_position, c.count);
  }
}

TEST(InCoreFill, VariableRecordsFollowEachOtherUnpadded) {
  Request r;
  r.ctx->output_record_length = 8;  // longest data
  r.ctx->line_offset = 4;
  // SortRecord: a 4-byte key image, then the length word and up to 8 data
  // bytes (a copy entry restores word and data).
  auto sort_record = [](const std::string& data) {
    std::string s(4, 'K');
    uint32_t length = static_cast<uint32_t>(data.size());
    s.append(reinterpret_cast<const char*>(&length), 4);
    s += data;
    s.resize(16, '\0');
    return s;
  };
  Sorted s(r, {sort_record("ab"), sort_record("cdefg"), sort_record(""), sort_record("hijklmno")}, 16);
  s.keys({descriptor(0, 4, 12, restore_copy)});
  const auto blocks = drain(r.ctx, fill_output_block_variable, 30);
  auto word = [](uint32_t n) { return std::string(reinterpret_cast<const char*>(&n), 4); };
  std::string all;
  for (const auto& b : blocks) all += b;
  EXPECT_EQ(all, word(2) + "ab" + word(5) + "cdefg" + word(0) + word(8) + "hijklmno");
  // Room is checked for the longest record: 30 bytes take the first three
  // (6 + 9 + 4 = 19, then 11 left < 12), the fourth comes in the next block.
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].size(), 19u);
}

TEST(InCoreFill, TextLinesWithTheirSeparator) {
  Request r;
  SortContext* ctx = r.ctx;
  static uint8_t crlf[] = {'\r', '\n', 0};
  ctx->attributes.separator = crlf;
  ctx->attributes.separator_length = 2;
  ctx->line_offset = 4;
  ctx->line_length_offset = 16;
  auto sort_record = [](const std::string& line) {
    std::string s(4, 'K');
    s += line;
    s.resize(16, '\0');
    uint32_t length = static_cast<uint32_t>(line.size());
    s.append(reinterpret_cast<const char*>(&length), 4);
    return s;
  };
  Sorted s(r, {sort_record("apple"), sort_record(""), sort_record("cherry pie")}, 20);
  s.keys({descriptor(0, 0, 4, restore_reversed)});
  const auto blocks = drain(ctx, fill_output_block_other, 12);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0], "apple\r\n\r\n");
  EXPECT_EQ(blocks[1], "cherry pie\r\n");
}

TEST(InCoreFill, WholeLineKeyIsRestoredFromTheImage) {
  Request r;
  SortContext* ctx = r.ctx;
  static uint8_t lf[] = {'\n', 0};
  ctx->attributes.separator = lf;
  ctx->attributes.separator_length = 1;
  ctx->whole_record_key = 1;
  ctx->line_offset = 0;
  ctx->line_length_offset = 12;
  auto sort_record = [](const std::string& line) {
    std::string s(line.rbegin(), line.rend());  // the line is its own image, reversed
    s.resize(12, '\0');
    uint32_t length = static_cast<uint32_t>(line.size());
    s.append(reinterpret_cast<const char*>(&length), 4);
    return s;
  };
  Sorted s(r, {sort_record("abc"), sort_record("zyxwv")}, 16);
  s.keys({descriptor(0, 0, 12, restore_reversed)});
  const auto blocks = drain(ctx, fill_output_block_other, 64);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0], "abc\nzyxwv\n");
}

TEST(InCoreFill, AFailedRestoreStopsAtTheRecord) {
  Request r;
  r.ctx->output_record_length = 4;
  Sorted s(r, {"aaaa", "bbbb", "cccc", "dddd"}, 4);
  s.keys({descriptor(0, 0, 4, restore_failing)});
  g_restores_left = 2;
  Block b(100);
  RunBlockDescriptor* back = fill_output_block_fixed(r.ctx, &b.d);
  EXPECT_EQ(back->status, -1);
  EXPECT_EQ(back->record_count, 2u);
  EXPECT_EQ(back->current, b.d.data_start + 8);
  EXPECT_EQ(r.ctx->output_position, 2u);
  EXPECT_EQ(r.ctx->output_ended, 0);
  g_restores_left = 1 << 30;
}

TEST(InCoreFill, NoRecordsGivesAnEmptyBlockAtOnce) {
  Request r;
  r.ctx->output_record_length = 4;
  Sorted s(r, {}, 4);
  s.keys({descriptor(0, 0, 4, restore_copy)});
  EXPECT_TRUE(drain(r.ctx, fill_output_block_fixed, 100).empty());
  EXPECT_EQ(r.ctx->output_ended, 1);
}

}  // namespace
}  // namespace test_incore_fill
