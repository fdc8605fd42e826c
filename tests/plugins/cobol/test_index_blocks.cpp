// The reader of an indexed file's header and key information blocks, on
// heads in memory: the header's fields and the checks with each reader's
// options, the chain across blocks, and every way a damaged chain ends
// (including the ones that would loop for ever).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/cobol_index_blocks.h"
#include "plugins/cobol/index_fixture.h"

namespace test_index_blocks {
namespace {

using namespace cobol_test;
namespace ci = cobol_index;

// Blocks read from a string; bytes past its end read as zero.
bool read_string(void* source, uint64_t offset, uint8_t* buffer, uint32_t size) {
  // This reader reports success even past the end of the file. A CHAIN_READ_FAILED in the tests
  // that use it is therefore decided by read_key_chain itself and not by a failed read.
  const auto* file = static_cast<const std::string*>(source);
  std::memset(buffer, 0, size);
  // The offset is compared first because the sizes are unsigned: size() - offset would wrap to a
  // huge number for a block beyond the end.
  if (offset < file->size()) std::memcpy(buffer, file->data() + offset, std::min<uint64_t>(size, file->size() - offset));
  return true;
}

// Stands for a source whose every read fails; it ignores its arguments, so a null source can go
// with it.
bool read_fails(void*, uint64_t, uint8_t*, uint32_t) { return false; }

const uint8_t* bytes_of(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

struct Chain {
  ci::ChainResult result;
  std::string items;
};

// Parses the head, then follows its chain with a block buffer of the size the header selects. Each
// key item takes 4 bytes, so the array holds 255 of them. The items are copied whatever the result
// is, and stay zero where the walk wrote nothing; after a failure only `result` is worth checking.
Chain walk(const std::string& file, ci::EntryChecks checks = {false, 0}) {
  ci::IndexHeader h{};
  EXPECT_TRUE(ci::parse_index_header(bytes_of(file), &h));
  std::vector<uint8_t> block(h.block_size());
  uint8_t items[255 * 4] = {};
  // The reader's source is a plain void pointer, so a non-const copy is handed over.
  std::string copy = file;
  Chain c;
  c.result = ci::read_key_chain(h, read_string, &copy, block.data(), checks, items);
  c.items.assign(reinterpret_cast<const char*>(items), h.key_count * 4);
  return c;
}

// The values have unequal bytes, so a field read in the wrong byte order shows: 0x0102 would come
// back as 0x0201. Selector 0x03 has bit 0 set and gives 1, which makes block_size() return size B,
// 0x0800, instead of size A, 0x0400.
TEST(IndexHeader, FieldsAreReadBigEndian) {
  HeadSpec spec;
  spec.min_length = 0x0102;
  spec.max_length = 0x0304;
  spec.data_compression = 2;
  spec.key_compression = 1;
  spec.block_size_a = 0x0400;
  spec.block_size_b = 0x0800;
  spec.selector = 0x03;   // only bit 0 counts
  spec.code_set = 0xEE;
  spec.collating = 0x07;
  spec.highest_block = 0x01020304;
  const std::string file = indexed_head(spec);
  ci::IndexHeader h{};
  ASSERT_TRUE(ci::parse_index_header(bytes_of(file), &h));
  EXPECT_EQ(h.min_length, 0x0102);
  EXPECT_EQ(h.max_length, 0x0304);
  EXPECT_EQ(h.data_compression, 2);
  EXPECT_EQ(h.key_compression, 1);
  EXPECT_EQ(h.key_count, 1);
  EXPECT_EQ(h.block_size_a, 0x0400);
  EXPECT_EQ(h.block_size_b, 0x0800);
  EXPECT_EQ(h.block_selector, 1);
  EXPECT_EQ(h.block_size(), 0x0800u);
  EXPECT_EQ(h.highest_block, 0x01020304u);
  EXPECT_EQ(h.code_set, 0xEE);
  EXPECT_EQ(h.collating, 0x07);
}

// Byte 1 holds the kind and byte 9 is part of the mark. Each copy damages one of them, so either
// alone is enough for a refusal.
TEST(IndexHeader, KindAndMarkTellAnIndexedFile) {
  std::string file = indexed_head(HeadSpec{});
  ci::IndexHeader h{};
  std::string wrong_kind = file;
  wrong_kind[1] = 2;
  EXPECT_FALSE(ci::parse_index_header(bytes_of(wrong_kind), &h));
  std::string wrong_mark = file;
  wrong_mark[9] = 'G';
  EXPECT_FALSE(ci::parse_index_header(bytes_of(wrong_mark), &h));
}

// The checks are the record form asked for and an expected length, where 0 accepts any length.
// Equal minimum and maximum lengths mean fixed records: the default head of 80 and 80 passes as
// 'f' and is refused as 'v', and a minimum of 0 turns this round.
TEST(IndexHeader, UsableValuesTable) {
  struct Row {
    const char* name;
    void (*change)(HeadSpec&);
    ci::HeaderChecks checks;
    bool usable;
  };
  // The last row clears the entries but still claims one key item. It passes because
  // index_header_usable sees only the header's values, never the entries behind them.
  const Row rows[] = {
      {"fixed 80", [](HeadSpec&) {}, {'f', 0}, true},
      {"fixed asked as variable", [](HeadSpec&) {}, {'v', 0}, false},
      {"variable", [](HeadSpec& s) { s.min_length = 0; }, {'v', 0}, true},
      {"variable asked as fixed", [](HeadSpec& s) { s.min_length = 0; }, {'f', 0}, false},
      {"no record form", [](HeadSpec&) {}, {0, 0}, false},
      {"fixed of the expected length", [](HeadSpec&) {}, {'f', 80}, true},
      {"fixed of another length", [](HeadSpec&) {}, {'f', 100}, false},
      {"maximum 0", [](HeadSpec& s) { s.min_length = s.max_length = 0; }, {'f', 0}, false},
      {"minimum above maximum", [](HeadSpec& s) { s.min_length = 90; }, {'v', 0}, false},
      {"data compression 3", [](HeadSpec& s) { s.data_compression = 3; }, {'f', 0}, false},
      {"key compression 0", [](HeadSpec& s) { s.key_compression = 0; }, {'f', 0}, false},
      {"compressions 2", [](HeadSpec& s) { s.data_compression = s.key_compression = 2; }, {'f', 0}, true},
      {"no key item", [](HeadSpec& s) { s.key_count = 0; }, {'f', 0}, false},
      {"block B selected but 0", [](HeadSpec& s) { s.selector = 1; s.block_size_b = 0; }, {'f', 0}, false},
      {"block smaller than the header", [](HeadSpec& s) { s.block_size_a = 255; }, {'f', 0}, false},
      {"block of 256", [](HeadSpec& s) { s.block_size_a = 256; s.entries.clear(); s.key_count = 1; }, {'f', 0}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HeadSpec spec;
    row.change(spec);
    std::string file = indexed_head(spec);
    // Rows with a small block may give a short head; padding to 256 bytes keeps the header parser
    // within the string.
    file.resize(std::max<size_t>(file.size(), 256));
    ci::IndexHeader h{};
    // Parsing accepts each row, so a refusal can only come from index_header_usable.
    ASSERT_TRUE(ci::parse_index_header(bytes_of(file), &h));
    EXPECT_EQ(ci::index_header_usable(h, row.checks), row.usable);
  }
}

// 25 key items: 21 fit block 0 from byte 256, the last 4 come from block 1
// named in block 0's bytes 2-5, in order.
TEST(KeyChain, ItemsContinueIntoAChainedBlock) {
  // An item is the key length, a flag byte and the position, low byte first. The entry's
  // attributes move to the upper half of the flag byte, so {6, 2, 3} becomes 02 30 06 00 and {48,
  // 2, 4} becomes 02 40 30 00. Entry 24 proves that items from block 1 are placed after those of
  // block 0.
  HeadSpec spec;
  spec.max_length = spec.min_length = 100;
  spec.entries = spread_entries(25);
  spec.entries[3] = {6, 2, 3};     // duplicates, continued
  spec.entries[24] = {48, 2, 4};   // national
  const std::string file = indexed_head(spec);
  ASSERT_EQ(file.size(), 2048u);
  const Chain c = walk(file);
  EXPECT_EQ(c.result, ci::CHAIN_OK);
  EXPECT_EQ(c.items, key_items(spec.entries));
  EXPECT_EQ(c.items.substr(3 * 4, 4), std::string("\x02\x30\x06\x00", 4));
  EXPECT_EQ(c.items.substr(24 * 4, 4), std::string("\x02\x40\x30\x00", 4));
}

// 0x0102 is stored high byte first in the file and must come out as 02 01, after the length 0A and
// a flag byte of 0.
TEST(KeyChain, PositionIsSixteenBitLittleEndianInTheItem) {
  HeadSpec spec;
  spec.max_length = 4000;
  spec.min_length = 4000;
  spec.entries = {{0x0102, 10, 0}};
  EXPECT_EQ(walk(indexed_head(spec)).items, std::string("\x0A\x00\x02\x01", 4));
}

TEST(KeyChain, DamagedChainsTable) {
  struct Row {
    const char* name;
    void (*damage)(std::string&);
    ci::ChainResult result;
  };
  // With blocks of 1024 bytes, offset 2 is block 0's next-block number and 1024 + 2 is block 1's.
  // The first entry starts at 256, with its 2-byte length at +2 and its attributes at +4. A next
  // block of 0 means the end, which is an error here because key items are still owed. Length
  // 0x100 would not fit the single length byte of an item.
  const Row rows[] = {
      {"chain ends early", [](std::string& f) { put_be(f, 2, 0, 4); }, ci::CHAIN_ENDED},
      {"block 1 names itself", [](std::string& f) { put_be(f, 1024 + 2, 1, 4); }, ci::CHAIN_READ_FAILED},
      {"block 1 names block 0: the end", [](std::string& f) { put_be(f, 1024 + 2, 0, 4); }, ci::CHAIN_ENDED},
      {"next block beyond the highest", [](std::string& f) { put_be(f, 2, 7, 4); }, ci::CHAIN_READ_FAILED},
      {"chained block not a key block", [](std::string& f) { f[1024 + 1] = 0; }, ci::CHAIN_NOT_KEY_BLOCK},
      {"entry of length 0", [](std::string& f) { put_be(f, 256 + 2, 0, 2); }, ci::CHAIN_BAD_ENTRY},
      {"entry of length 255", [](std::string& f) { put_be(f, 256 + 2, 255, 2); }, ci::CHAIN_BAD_ENTRY},
      {"entry of length 0x0100", [](std::string& f) { put_be(f, 256 + 2, 0x100, 2); }, ci::CHAIN_BAD_ENTRY},
      {"attribute bit 3", [](std::string& f) { f[256 + 4] = 8; }, ci::CHAIN_BAD_ENTRY},
  };
  // 50 items: 21 in block 0, 28 in block 1, 1 in block 2.
  HeadSpec spec;
  spec.max_length = spec.min_length = 100;
  spec.entries = spread_entries(50);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The damage is done in place, so each row starts from a newly built file.
    std::string file = indexed_head(spec);
    row.damage(file);
    EXPECT_EQ(walk(file).result, row.result);
  }
}

// A chain whose blocks name each other in a ring, with a highest block
// number that allows them all, stops at the first block met twice.
TEST(KeyChain, RingOfBlocksStops) {
  // Forty entries at 6 a block need blocks 1 to 7. Sending block 3 back to block 1 leaves 22 items
  // owed after the first 18, so a walk that only counted items would fill up with repeated keys
  // and report success.
  HeadSpec spec;
  spec.block_size_a = 256;   // block 0 holds no entry, later blocks 6 each
  spec.max_length = spec.min_length = 100;
  spec.entries = spread_entries(40);
  std::string file = indexed_head(spec);
  put_be(file, 3 * 256 + 2, 1, 4);   // block 3 goes back to block 1
  // Raising the highest block number in the header rules that check out as the reason for the
  // stop.
  put_be(file, 42, 0xFFFFFFFF, 4);
  EXPECT_EQ(walk(file).result, ci::CHAIN_READ_FAILED);
}

// The first option refuses national items (attribute 4) and the second is the record length a key
// must end within, with 0 for no limit. The key at 70 of length 10 ends at 80 exactly, so a limit
// of 80 accepts it.
TEST(KeyChain, PreviewOptions) {
  HeadSpec spec;
  spec.entries = {{0, 8, 0}, {70, 10, 1}};
  const std::string plain = indexed_head(spec);
  EXPECT_EQ(walk(plain, {true, 80}).result, ci::CHAIN_OK);
  EXPECT_EQ(walk(plain, {true, 79}).result, ci::CHAIN_BAD_ENTRY);   // 70 + 10 > 79
  spec.entries[1].attributes = 4;
  const std::string national = indexed_head(spec);
  EXPECT_EQ(walk(national, {false, 0}).result, ci::CHAIN_OK);
  EXPECT_EQ(walk(national, {true, 0}).result, ci::CHAIN_BAD_ENTRY);
}

// The default head has one key item, held in block 0, so the failure shows that block 0 too is
// fetched through the callback. Four bytes are enough room for that one item.
TEST(KeyChain, UnreadableBlockFails) {
  const std::string file = indexed_head(HeadSpec{});
  ci::IndexHeader h{};
  ASSERT_TRUE(ci::parse_index_header(bytes_of(file), &h));
  std::vector<uint8_t> block(h.block_size());
  uint8_t items[4];
  EXPECT_EQ(ci::read_key_chain(h, read_fails, nullptr, block.data(), {false, 0}, items), ci::CHAIN_READ_FAILED);
}

}  // namespace
}  // namespace test_index_blocks
