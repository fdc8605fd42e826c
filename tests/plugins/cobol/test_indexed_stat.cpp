// kzrfstat of the indexed plug-in: the lookup's refusals and what it reads
// of an input's header and key information blocks before the open, with
// the texts of every damaged head.
#include <gtest/gtest.h>

#include <string>

#include "plugins/cobol/cobol_harness.h"
#include "plugins/cobol/index_fixture.h"
#include "plugins/cobol/indexed_internal.h"
#include "support/testenv.h"

namespace test_indexed_stat {
namespace {

using namespace cobol_test;

// Runs kzrfstat on one file per case and checks the result, the message text and what the file
// control block holds afterwards. StatCase only builds the path and the request, so a test that
// needs a file writes it first and calls stat() next. Good heads come from indexed_head; the
// refusal cases then alter or replace one, or leave the disk as it is. The rows that refuse or
// damage an input also check that index_file is back at -1.
struct StatCase {
  Request request;
  testenv::TempDir dir;
  FileControlBlock* file = nullptr;
  StatCase(uint8_t form, uint32_t mode, const std::string& name)
      : request(DVX_TEST_FAKE_COBFS, form) {
    file = request.add_file(name.empty() ? dir.path() : dir.file(name), mode);
  }
  PluginResult stat() { return kzrfstat(&request.attr, file, &request.status); }
};

TEST(IndexedStat, RefusalsTable) {
  struct Row {
    const char* name;
    uint8_t form;
    uint32_t mode;
    const char* file;          // name in the folder ("" the folder itself)
    std::string content;       // written when not empty
    PluginResult result;
    int32_t os_error;
    const char* text;
  };
  HeadSpec variable_equal;       // min = max, read as variable
  std::string kind2 = indexed_head(HeadSpec{});
  kind2[1] = 2;
  const Row rows[] = {
      {"no record form", 0, OPEN_MODE_READ, "in.idx", indexed_head(HeadSpec{}), -3, -1, "none specify recform"},
      {"question mark", 'f', OPEN_MODE_READ, "in?.idx", "", -1, 123, "123"},
      {"asterisk in an output", 'f', OPEN_MODE_WRITE, "o*.idx", "", -1, 123, "123"},
      {"missing input", 'f', OPEN_MODE_READ, "none.idx", "", -1, 2, "2"},
      {"output in a missing folder", 'f', OPEN_MODE_WRITE, "no/out.idx", "", -1, 3, "3"},
      {"a folder", 'f', OPEN_MODE_READ, "", "", -1, 5, "5"},
      {"header kind 2", 'f', OPEN_MODE_READ, "in.idx", kind2, -1, 0, "KIB read error"},
      {"no mark", 'f', OPEN_MODE_READ, "in.idx", std::string(300, '\x01'), -1, 0, "KIB read error"},
      {"short file", 'f', OPEN_MODE_READ, "in.idx", std::string("\x00\x01", 2), -1, 0, "KIB read error"},
      {"variable file with min = max", 'v', OPEN_MODE_READ, "in.idx", indexed_head(variable_equal), -1, 0,
       "Reading COBOL Index"},
      {"other open mode", 'f', 'a', "in.idx", indexed_head(HeadSpec{}), -1, 0, "Invalid openmode"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StatCase c(row.form, row.mode, row.file);
    // Rows without content leave the disk alone, which the missing files, the refused names and
    // the folder row depend on.
    if (!row.content.empty()) testenv::write_file(c.file->path, row.content);
    EXPECT_EQ(c.stat(), row.result);
    // Lookup refusals give the same number twice, as with 3 and "3" for the missing folder.
    // Refused content or open mode leaves 0 here and puts words in the text.
    EXPECT_EQ(c.file->os_error, row.os_error);
    EXPECT_EQ(c.request.error(), row.text);
    EXPECT_EQ(c.file->index_file, -1);   // nothing left open
  }
}

TEST(IndexedStat, MissingOutputIsFine) {
  StatCase c('f', OPEN_MODE_WRITE, "out.idx");
  EXPECT_EQ(c.stat(), 0);
  EXPECT_EQ(c.file->not_found, 1u);
  // All bits set stands for "no size", so a missing output cannot be mistaken for an existing file
  // of 0 bytes.
  EXPECT_EQ(c.file->stat_record->file_size, ~0ull);
  EXPECT_NE(c.file->key_description_buffer, nullptr);
}

TEST(IndexedStat, InputDescriptionFromHeaderAndChainedKeyBlock) {
  HeadSpec spec;
  spec.min_length = 0;
  spec.max_length = 300;
  spec.data_compression = 2;
  spec.key_compression = 1;
  spec.code_set = 237;
  spec.collating = 4;
  // Block 0 has room for 21 entries of 36 bytes from byte 256 on, (1024 - 256) / 36, so 25 entries
  // put four into block 1 and the read has to follow the chain.
  spec.entries = spread_entries(25);
  spec.entries[0] = {0, 4, 2};   // a key of two items
  spec.entries[1] = {10, 6, 1};
  StatCase c('v', OPEN_MODE_READ, "in.idx");
  const std::string head = indexed_head(spec);
  // The 100 bytes behind the head show that file_size is the size of the whole file, not of the
  // head.
  testenv::write_file(c.file->path, head + std::string(100, 'x'));
  ASSERT_EQ(c.stat(), 0) << c.request.error();
  EXPECT_EQ(c.file->not_found, 0u);
  EXPECT_EQ(c.file->stat_record->file_size, head.size() + 100);
  const CobolIndexDescription* d = c.file->index_description;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->header.min_length, 0);
  EXPECT_EQ(d->header.max_length, 300);
  EXPECT_EQ(d->header.data_compression, 2);
  // Items are counted here, not keys: the first two entries form one key and count as two.
  EXPECT_EQ(d->header.key_count, 25);
  EXPECT_EQ(d->header.code_set, 237);
  EXPECT_EQ(d->header.collating, 4);
  EXPECT_EQ(d->header.highest_block, 1u);
  // 25 items of 4 bytes each make the 100 bytes compared.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(d->keys), 100), key_items(spec.entries));
  EXPECT_EQ(c.file->index_file, -1);
}

TEST(IndexedStat, DamagedKeyBlocksTable) {
  struct Row {
    const char* name;
    void (*damage)(std::string&);
    const char* text;
  };
  const Row rows[] = {
      {"chain ends before all items", [](std::string& f) { put_be(f, 2, 0, 4); }, "Reading COBOL Index"},
      // More items wanted than the two blocks hold, and block 1 names itself.
      {"block names itself", [](std::string& f) { f[25] = 60; put_be(f, 1024 + 2, 1, 4); }, "read indexkeyblock"},
      {"next block beyond the highest", [](std::string& f) { put_be(f, 42, 0, 4); }, "read indexkeyblock"},
      {"chained block not a key block", [](std::string& f) { f[1024 + 1] = 3; }, "Reading COBOL Index"},
      {"entry too long", [](std::string& f) { put_be(f, 256 + 2, 300, 2); }, "Reading COBOL Index"},
  };
  // 49 items: 21 in block 0, 28 filling block 1.
  HeadSpec spec;
  // Both blocks are exactly full, 21 + 28. Raising the count to 60 therefore leaves 11 items
  // wanted after block 1, which makes the read go on to the link naming itself.
  spec.entries = spread_entries(49);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StatCase c('f', OPEN_MODE_READ, "in.idx");
    // Each row damages a fresh head, so one row's change cannot cause another row's text.
    std::string head = indexed_head(spec);
    row.damage(head);
    testenv::write_file(c.file->path, head);
    EXPECT_EQ(c.stat(), -1);
    EXPECT_EQ(c.request.error(), row.text);
    EXPECT_EQ(c.file->index_file, -1);
  }
}

}  // namespace
}  // namespace test_indexed_stat
