// The run-time stand-in's indexed files, driven through its entry points:
// records come back in primary-key order, the head is laid out as the
// plug-in and the preview read it, unique keys refuse duplicates, record
// lengths are checked, an input open must describe its file, and an output
// reaches its name only through a successful close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <string>
#include <vector>

#include "common/cobol_index_blocks.h"
#include "plugins/cobol/index_fixture.h"
#include "plugins/cobol/runtime_client.h"
#include "support/testenv.h"

namespace test_runtime_indexed {
namespace {

using namespace cobol_test;

constexpr int kIndexed = 6;
const std::string kInputFlags = std::string("\x00\x09\x08\x00", 4);   // the preview's form

std::vector<std::string> folder_names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string item_bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// An output description: record lengths, key items, compressions.
struct Output {
  int32_t max = 20;
  int32_t min = 20;
  std::string keys = item_bytes({4, 0x00, 0, 0});   // one key: bytes 0-3, unique
  int32_t data_compression = 1;
  int32_t key_compression = 1;
  bool variable = false;
};

Answer open_output(RuntimeClient& c, const std::string& path, const Output& o) {
  return c.send({num(0, 1), num(3, kIndexed), str(6, path), num(22, o.variable ? 0x49E080 : 0x9E080),
                 num(10, o.max), num(9, o.min), str(18, o.keys), num(42, 1024), num(45, 16),
                 num(46, o.data_compression), num(47, o.key_compression)});
}

// The input open the plug-in sends, from what the file's head says.
std::vector<ClientItem> input_items(const std::string& path, const std::string& file) {
  namespace ci = cobol_index;
  ci::IndexHeader h{};
  EXPECT_TRUE(ci::parse_index_header(reinterpret_cast<const uint8_t*>(file.data()), &h));
  std::vector<uint8_t> block(h.block_size());
  uint8_t keys[255 * 4];
  std::string copy = file;
  auto reader = [](void* s, uint64_t off, uint8_t* buf, uint32_t n) {
    const auto* f = static_cast<const std::string*>(s);
    std::memset(buf, 0, n);
    if (off < f->size()) std::memcpy(buf, f->data() + off, std::min<uint64_t>(n, f->size() - off));
    return true;
  };
  EXPECT_EQ(ci::read_key_chain(h, reader, &copy, block.data(), {false, 0}, keys), ci::CHAIN_OK);
  return {num(0, 1), num(3, kIndexed), str(6, path),
          num(22, h.min_length == h.max_length ? 0x8C900 : 0x48C900), num(10, h.max_length), num(9, h.min_length),
          str(18, std::string(reinterpret_cast<char*>(keys), h.key_count * 4u)), num(19, h.code_set),
          num(20, h.collating), num(42, h.block_size_a), num(46, h.data_compression), num(47, h.key_compression)};
}

// Reads a file to its end: its records, then the two end statuses.
std::vector<std::string> read_all(RuntimeClient& c, const std::string& handle, uint32_t room) {
  std::vector<std::string> records;
  for (int i = 0; i < 1000; ++i) {
    std::string record;
    const Answer a = c.read(handle, kIndexed, room, &record);
    if (a.status != 0) {
      EXPECT_EQ(a.status, 0x10);
      EXPECT_EQ(c.read(handle, kIndexed, room, &record).status, 0x96);
      EXPECT_EQ(c.read(handle, kIndexed, room, &record).status, 0x96);
      break;
    }
    records.push_back(record);
  }
  return records;
}

std::string record20(const std::string& key, const std::string& alt, char fill) {
  std::string r = key + std::string(6, fill) + alt + std::string(20 - 4 - 6 - alt.size(), fill);
  return r;
}

TEST(RuntimeIndexed, RecordsComeBackInPrimaryKeyOrder) {
  testenv::TempDir dir;
  const std::string path = dir.file("out.idx");
  RuntimeClient c(DVX_TEST_KLXFRM);
  Output o;
  o.keys = item_bytes({4, 0x00, 0, 0, 3, 0x10, 10, 0});   // primary 0-3 unique, alternate 10-12 duplicates
  Answer opened = open_output(c, path, o);
  ASSERT_EQ(opened.status, 0);
  EXPECT_EQ(opened.organisation, kIndexed);
  EXPECT_LE(opened.handle.size(), 12u);
  const std::vector<std::string> written = {record20("0300", "AAA", 'a'), record20("0100", "BBB", 'b'),
                                            record20("0500", "AAA", 'c'), record20("0200", "AAA", 'd'),
                                            record20("0400", "CCC", 'e')};
  for (const std::string& r : written) ASSERT_EQ(c.write(14, opened.handle, kIndexed, r).status, 0);
  // While the output is written, its name is not there yet.
  EXPECT_FALSE(testenv::read_file(path).size() > 0);
  ASSERT_EQ(c.close(opened.handle, kIndexed).status, 0);
  EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"out.idx"});

  const std::string file = testenv::read_file(path);
  Answer in = c.send(input_items(path, file));
  ASSERT_EQ(in.status, 0);
  std::vector<std::string> sorted = written;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(read_all(c, in.handle, 20), sorted);
  EXPECT_EQ(c.close(in.handle, kIndexed).status, 0);
}

TEST(RuntimeIndexed, EqualPrimaryKeysKeepTheirWriteOrder) {
  testenv::TempDir dir;
  const std::string path = dir.file("dup.idx");
  RuntimeClient c(DVX_TEST_KLXFRM);
  Output o;
  o.keys = item_bytes({2, 0x10, 0, 0});   // primary key with duplicates
  Answer out = open_output(c, path, o);
  ASSERT_EQ(out.status, 0);
  const std::vector<std::string> written = {"zz" + std::string(18, '1'), "aa" + std::string(18, '2'),
                                            "zz" + std::string(18, '3'), "aa" + std::string(18, '4')};
  for (const std::string& r : written) ASSERT_EQ(c.write(14, out.handle, kIndexed, r).status, 0);
  ASSERT_EQ(c.close(out.handle, kIndexed).status, 0);
  Answer in = c.send(input_items(path, testenv::read_file(path)));
  ASSERT_EQ(in.status, 0);
  EXPECT_EQ(read_all(c, in.handle, 20),
            (std::vector<std::string>{written[1], written[3], written[0], written[2]}));
}

// The head as the plug-in and the preview read it: 25 key items spread
// over block 0 and block 1, the values of the open and the session.
TEST(RuntimeIndexed, HeadLayout) {
  testenv::TempDir dir;
  const std::string path = dir.file("head.idx");
  RuntimeClient c(DVX_TEST_KLXFRM);
  Output o;
  o.max = 300;
  o.min = 0;
  o.variable = true;
  o.data_compression = 2;
  o.key_compression = 1;
  o.keys.clear();
  for (int i = 0; i < 25; ++i) o.keys += item_bytes({2, i == 24 ? 0x40 : 0x00, 2 * i, 0});
  Answer out = open_output(c, path, o);
  ASSERT_EQ(out.status, 0);
  ASSERT_EQ(c.write(14, out.handle, kIndexed, std::string(60, 'v')).status, 0);
  ASSERT_EQ(c.close(out.handle, kIndexed).status, 0);

  const std::string f = testenv::read_file(path);
  ASSERT_GE(f.size(), 2048u);
  auto byte = [&](size_t i) { return static_cast<uint8_t>(f[i]); };
  EXPECT_EQ(byte(1), 1);
  EXPECT_EQ(f.substr(6, 4), "RMKF");
  EXPECT_EQ(f.substr(16, 4), item_bytes({0, 0, 1, 0x2C}));   // min 0, max 300
  EXPECT_EQ(byte(20), 2);
  EXPECT_EQ(byte(23), 1);
  EXPECT_EQ(byte(25), 25);
  EXPECT_EQ(f.substr(26, 2), item_bytes({0x04, 0x00}));
  EXPECT_EQ(f.substr(30, 3), item_bytes({0, 0, 0}));
  EXPECT_EQ(f.substr(42, 4), item_bytes({0, 0, 0, 1}));      // the last key block
  EXPECT_EQ(f.substr(2, 4), item_bytes({0, 0, 0, 1}));       // block 0 names block 1
  EXPECT_EQ(byte(105), 2);                                   // the session's code set
  EXPECT_EQ(byte(1024 + 1), 1);
  EXPECT_EQ(f.substr(1024 + 2, 4), item_bytes({0, 0, 0, 0}));
  // Entry 0 at byte 256 of block 0; entry 21 at byte 6 of block 1.
  EXPECT_EQ(f.substr(256, 5), item_bytes({0, 0, 0, 2, 0}));
  EXPECT_EQ(f.substr(1024 + 6, 5), item_bytes({0, 42, 0, 2, 0}));
  EXPECT_EQ(f.substr(1024 + 6 + 3 * 36, 5), item_bytes({0, 48, 0, 2, 4}));   // national

  // The same items come back through the open the plug-in would send.
  std::vector<ClientItem> items = input_items(path, f);
  EXPECT_EQ(items[6].bytes, o.keys);
  Answer in = c.send(items);
  ASSERT_EQ(in.status, 0);
  EXPECT_EQ(read_all(c, in.handle, 300), std::vector<std::string>{std::string(60, 'v')});
}

TEST(RuntimeIndexed, UniqueKeysRefuseDuplicates) {
  testenv::TempDir dir;
  const std::string path = dir.file("u.idx");
  RuntimeClient c(DVX_TEST_KLXFRM);
  Output o;
  // Primary bytes 0-3 unique; alternate of two items 10-11 + 14-15 unique;
  // alternate 16-17 with duplicates.
  o.keys = item_bytes({4, 0x00, 0, 0, 2, 0x20, 10, 0, 2, 0x00, 14, 0, 2, 0x10, 16, 0});
  Answer out = open_output(c, path, o);
  ASSERT_EQ(out.status, 0);
  struct Row {
    std::string record;
    uint8_t status;
  };
  const Row rows[] = {
      {"KEY1......AA..BBxx..", 0x00},
      {"KEY1......CC..DDxx..", 0x22},   // primary taken
      {"KEY2......AA..BBxx..", 0x22},   // alternate taken
      {"KEY2......AA..BCxx..", 0x00},   // alternate differs in its second item
      {"KEY3......CC..DDxx..", 0x00},   // the values of the refused record were not kept
      {"KEY4......EE..FFxx..", 0x00},   // duplicates allowed on the third key
  };
  std::vector<std::string> kept;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.record);
    EXPECT_EQ(c.write(14, out.handle, kIndexed, row.record).status, row.status);
    if (row.status == 0) kept.push_back(row.record);
  }
  ASSERT_EQ(c.close(out.handle, kIndexed).status, 0);
  Answer in = c.send(input_items(path, testenv::read_file(path)));
  ASSERT_EQ(in.status, 0);
  EXPECT_EQ(read_all(c, in.handle, 20), kept);
}

TEST(RuntimeIndexed, RecordLengthsTable) {
  struct Row {
    const char* name;
    bool variable;
    std::string record;
    uint8_t status;
  };
  const Row rows[] = {
      {"fixed of the length", false, std::string(20, 'f'), 0x00},
      {"fixed too short", false, std::string(19, 'f'), 0x44},
      {"fixed too long", false, std::string(21, 'f'), 0x44},
      {"variable", true, std::string(13, 'v'), 0x00},
      {"variable at the maximum", true, std::string(20, 'v'), 0x00},
      {"variable too long", true, std::string(21, 'v'), 0x44},
      {"variable without its key", true, std::string(12, 'v'), 0x44},   // the key is bytes 10-12
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testenv::TempDir dir;
    RuntimeClient c(DVX_TEST_KLXFRM);
    Output o;
    o.variable = row.variable;
    o.min = row.variable ? 0 : 20;
    o.keys = item_bytes({3, 0x00, 10, 0});
    Answer out = open_output(c, dir.file("l.idx"), o);
    ASSERT_EQ(out.status, 0);
    EXPECT_EQ(c.write(14, out.handle, kIndexed, row.record).status, row.status);
  }
}

TEST(RuntimeIndexed, OutputOpenRefusalsTable) {
  struct Row {
    const char* name;
    void (*change)(Output&);
  };
  const Row rows[] = {
      {"fixed with min below max", [](Output& o) { o.min = 10; }},
      {"variable with min = max", [](Output& o) { o.variable = true; }},
      {"key beyond the record", [](Output& o) { o.keys = item_bytes({4, 0, 17, 0}); }},
      {"key of length 0", [](Output& o) { o.keys = item_bytes({0, 0, 0, 0}); }},
      {"key attribute 0x01", [](Output& o) { o.keys = item_bytes({4, 0x01, 0, 0}); }},
      {"no key items", [](Output& o) { o.keys.clear(); }},
      {"compression 3", [](Output& o) { o.data_compression = 3; }},
      {"record of 0", [](Output& o) { o.max = o.min = 0; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testenv::TempDir dir;
    RuntimeClient c(DVX_TEST_KLXFRM);
    Output o;
    row.change(o);
    EXPECT_EQ(open_output(c, dir.file("r.idx"), o).status, 0x39);
    EXPECT_TRUE(folder_names(dir.path()).empty());
  }
}

// An input open must describe its file: each item that differs gives 39.
TEST(RuntimeIndexed, InputOpenMustMatchTheFile) {
  testenv::TempDir dir;
  const std::string path = dir.file("in.idx");
  {
    RuntimeClient c(DVX_TEST_KLXFRM);
    Answer out = open_output(c, path, Output{});
    ASSERT_EQ(out.status, 0);
    ASSERT_EQ(c.write(14, out.handle, kIndexed, std::string(20, 'r')).status, 0);
    ASSERT_EQ(c.close(out.handle, kIndexed).status, 0);
  }
  const std::string file = testenv::read_file(path);
  struct Row {
    const char* name;
    size_t item;          // index in the open's items
    ClientItem replaced;
  };
  const Row rows[] = {
      {"open flags of variable records", 3, num(22, 0x48C900)},
      {"maximum", 4, num(10, 21)},
      {"minimum", 5, num(9, 19)},
      {"key description", 6, str(18, item_bytes({4, 0x10, 0, 0}))},
      {"code set", 7, num(19, 237)},
      {"collating sequence", 8, num(20, 1)},
      {"block size", 9, num(42, 2048)},
      {"data compression", 10, num(46, 2)},
      {"key compression", 11, num(47, 2)},
  };
  RuntimeClient c(DVX_TEST_KLXFRM);
  ASSERT_EQ(c.send(input_items(path, file)).status, 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<ClientItem> items = input_items(path, file);
    items[row.item] = row.replaced;
    EXPECT_EQ(c.send(items).status, 0x39);
  }
  // The preview's four flag bytes open it too.
  std::vector<ClientItem> preview = input_items(path, file);
  preview[3] = flags(22, kInputFlags);
  EXPECT_EQ(c.send(preview).status, 0);
}

TEST(RuntimeIndexed, InputOpenFailuresTable) {
  testenv::TempDir dir;
  testenv::write_file(dir.file("plain.dat"), std::string(2048, 'p'));
  testenv::write_file(dir.file("foreign.idx"), indexed_head(HeadSpec{}));   // no format mark of ours
  struct Row {
    const char* name;
    std::string path;
    uint8_t status;
    int32_t detail;
  };
  const Row rows[] = {
      {"missing", dir.file("none.idx"), 0x35, ENOENT},
      {"missing folder", dir.file("no/none.idx"), 0x35, ENOENT},
      {"not an indexed file", dir.file("plain.dat"), 0x39, 0},
      {"another system's file", dir.file("foreign.idx"), 0x39, 0},
      {"a folder", dir.path(), 0x30, EISDIR},
  };
  RuntimeClient c(DVX_TEST_KLXFRM);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Answer a = c.send({num(0, 1), num(3, kIndexed), str(6, row.path), num(22, 0x8C900), num(10, 80)});
    EXPECT_EQ(a.status, row.status);
    EXPECT_EQ(a.detail, row.detail);
  }
}

// An output that is never closed never gets its name: not when its session
// is released, not when the session ends without a release.
TEST(RuntimeIndexed, UnclosedOutputsAreDiscarded) {
  for (bool release : {true, false}) {
    SCOPED_TRACE(release ? "release" : "terminate");
    testenv::TempDir dir;
    {
      RuntimeClient c(DVX_TEST_KLXFRM);
      Answer out = open_output(c, dir.file("o.idx"), Output{});
      ASSERT_EQ(out.status, 0);
      ASSERT_EQ(c.write(14, out.handle, kIndexed, std::string(20, 'x')).status, 0);
      EXPECT_TRUE(folder_names(dir.path()).empty());    // no name until the close, not even a temporary one
      if (release) EXPECT_EQ(c.send({num(0, 17)}).status, 0);
      else EXPECT_EQ(c.terminate(), 0);
    }
    EXPECT_TRUE(folder_names(dir.path()).empty());
  }
}

TEST(RuntimeIndexed, HandlesAndOpenStates) {
  testenv::TempDir dir;
  RuntimeClient c(DVX_TEST_KLXFRM);
  Answer out = open_output(c, dir.file("o.idx"), Output{});
  ASSERT_EQ(out.status, 0);
  // A second output of the same name while the first is open.
  EXPECT_EQ(open_output(c, dir.file("o.idx"), Output{}).status, 0x41);
  std::string record;
  EXPECT_EQ(c.read(out.handle, kIndexed, 20, &record).status, 0x42);   // an output is not read
  ASSERT_EQ(c.write(14, out.handle, kIndexed, std::string(20, 'k')).status, 0);
  EXPECT_EQ(c.write(15, out.handle, kIndexed, std::string(20, 'k')).status, 0x30);   // not an indexed write
  ASSERT_EQ(c.close(out.handle, kIndexed).status, 0);
  EXPECT_EQ(c.close(out.handle, kIndexed).status, 0x42);              // closed already
  EXPECT_EQ(c.write(14, out.handle, kIndexed, std::string(20, 'k')).status, 0x42);
  EXPECT_EQ(c.read("12345678", kIndexed, 20, &record).status, 0x42);

  // A record longer than the read's area is refused, the area untouched.
  Answer in = c.send(input_items(dir.file("o.idx"), testenv::read_file(dir.file("o.idx"))));
  ASSERT_EQ(in.status, 0);
  EXPECT_EQ(c.read(in.handle, kIndexed, 19, &record).status, 0x44);
}

// A file system that fills up while the output is written: the write that
// meets it answers 34 with the detail ENOSPC, and the close discards the
// file and answers the same.
TEST(RuntimeIndexed, FullDiskSpoilsTheOutput) {
  testenv::TempDir dir;
  testenv::ScopedEnv faults("DVX_FAULT_INJECT", "write:full.idx:5000:ENOSPC");
  RuntimeClient c(DVX_TEST_KLXFRM);
  Output o;
  o.max = o.min = 100;
  Answer out = open_output(c, dir.file("full.idx"), o);
  ASSERT_EQ(out.status, 0);
  Answer a;
  int written = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string record(100, 'f');
    for (int b = 0; b < 4; ++b) record[static_cast<size_t>(b)] = static_cast<char>(i >> (24 - 8 * b));
    a = c.write(14, out.handle, kIndexed, record);
    if (a.status != 0) break;
    ++written;
  }
  EXPECT_EQ(a.status, 0x34);
  EXPECT_EQ(a.detail, ENOSPC);
  EXPECT_LT(written, 20000);
  const Answer closed = c.close(out.handle, kIndexed);
  EXPECT_EQ(closed.status, 0x34);
  EXPECT_TRUE(folder_names(dir.path()).empty());
}

}  // namespace
}  // namespace test_runtime_indexed
