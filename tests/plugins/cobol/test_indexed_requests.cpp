// The requests of the indexed plug-in, item by item, against the scripted
// fake run-time: the opens of an input (described by the file's head) and
// of an output (by the engine's index description), reads, writes and the
// close; the open flags, the output key checks with their texts, the key
// items built for the open, and the text of every request step that fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/cobol/cobol_harness.h"
#include "plugins/cobol/index_fixture.h"
#include "support/testenv.h"

namespace test_indexed_requests {
namespace {

using namespace cobol_test;

// Key types as the engine's index description gives them.
constexpr uint8_t kAsc = 161, kUc2 = 213;
// Sort orders of a key item; a value such as 0x30, with both bits set, is refused.
constexpr uint8_t kUp = 0x10, kDown = 0x20;
// Flags of a key item. An item without kLast is followed by another item of the same key. A
// description needs a main key, and kDup and kUnique exclude each other.
constexpr uint8_t kMain = 0x10, kAlt = 0x20, kDup = 0x02, kUnique = 0x04, kLast = 0x40;

// One file of the indexed plug-in, loaded (the session's request is
// consumed) and looked up, ready to be opened.
struct Indexed {
  // Members are built in this order and destroyed in reverse, so the fake is there before the
  // request and outlives it, and the directory goes last.
  testenv::TempDir dir;
  FakeRuntime fake{DVX_TEST_FAKE_COBFS};
  Request r;
  FileControlBlock* file;
  // Backing store for the description that index() hangs on the group, which keeps a bare pointer
  // into it. Changing this vector without setting the pointer again would leave it dangling.
  std::vector<uint8_t> keys;
  std::string path;

  // The load sends the open-session request that sent() later skips. It is checked with EXPECT
  // because ASSERT_ macros cannot be used in a constructor.
  Indexed(uint8_t form, uint32_t mode, size_t block = 800) : r(DVX_TEST_FAKE_COBFS, form) {
    path = dir.file(mode == OPEN_MODE_READ ? "in.idx" : "out.idx");
    file = r.add_file(path, mode, block);
    EXPECT_EQ(kzrfload(&r.attr, &r.group, 80, file, &r.status), 0);
  }
  // Writes the head at the file's own path, so it has to come before stat() for an input.
  void head(const HeadSpec& spec) { testenv::write_file(path, indexed_head(spec)); }
  void index(std::initializer_list<KeyItem> items, uint8_t flags = 0) {
    keys = index_keys(items, flags);
    r.group.info.index_keys = reinterpret_cast<const IndexKeyDescription*>(keys.data());
  }
  PluginResult stat() { return kzrfstat(&r.attr, file, &r.status); }
  // The queued reply is a good one: status 0, handle "FH" and organisation 6, and later requests
  // are expected to carry that handle and organisation. Pass false when the open is to be refused
  // before it sends, or when the test has queued its own reply; otherwise a leftover reply would
  // answer a later request.
  PluginResult open(bool queue_reply = true) {
    if (queue_reply) fake.queue({status_item({0}), handle_item("FH"), organisation_item(6)});
    return kzrfopen(&r.attr, &r.group, file, &r.status);
  }
  // The requests sent since the session's start.
  std::vector<std::string> sent() {
    // Skipping the first entry relies on the constructor's load having sent its request.
    std::vector<std::string> all = fake.requests();
    return std::vector<std::string>(all.begin() + 1, all.end());
  }
  std::string name() const { return "6=\"" + path + "\""; }
};

// All values come from the head on disk. Item 18 holds 4 bytes a key item: 08 20 00 00 for {0, 8,
// 2}, with 0x20 printed as a space, and 04 10 08 00 for {8, 4, 1}. Items 10 and 9 are the maximum
// and minimum record lengths, 42 the block size, and 46 and 47 the data and key compression.
TEST(IndexedRequests, OpenInputCarriesTheFilesDescription) {
  Indexed x('f', OPEN_MODE_READ);
  HeadSpec spec;
  spec.entries = {{0, 8, 2}, {8, 4, 1}};
  spec.code_set = 237;
  spec.collating = 3;
  spec.data_compression = 2;
  x.head(spec);
  ASSERT_EQ(x.stat(), 0) << x.r.error();
  ASSERT_EQ(x.open(), 0) << x.r.error();
  EXPECT_EQ(x.sent(), std::vector<std::string>{"0=1 3=6 " + x.name() +
                                               " 22=575744 10=80 9=80 18=\"\\x08 \\x00\\x00\\x04\\x10\\x08\\x00\""
                                               " 19=237 20=3 42=1024 46=2 47=1"});
  // The state is 0 before an open, 1 while the file is open and 2 after the close.
  EXPECT_EQ(x.file->state, 1);
  EXPECT_EQ(x.file->cobol_handle_length, 2u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(x.file->cobol_handle), 2), "FH");
}

// Position 300 is 0x012C, so its bytes are 2C 01 and print as a comma and \x01; flag byte 0x30
// prints as 0 and 0x40 as @. Unlike an input, an output sends no code set (19) or collating
// sequence (20), but does send a block allocation (45).
TEST(IndexedRequests, OpenOutputCarriesTheIndexDescription) {
  Indexed x('f', OPEN_MODE_WRITE);
  x.index({{0, 8, kAsc, kUp, kMain | kLast}, {300, 4, kAsc, kDown, kAlt | kDup}, {10, 2, kUc2, kUp, kAlt | kLast}},
          0x09);
  ASSERT_EQ(x.stat(), 0);
  ASSERT_EQ(x.open(), 0) << x.r.error();
  // Items: the main key ends with its item; the alternate key's first item
  // allows duplicates and continues; its second is national.
  EXPECT_EQ(x.sent(), std::vector<std::string>{"0=1 3=6 " + x.name() +
                                               " 22=647296 10=80 9=80"
                                               " 18=\"\\x08\\x00\\x00\\x00\\x040,\\x01\\x02@\\x0A\\x00\""
                                               " 42=1024 45=16 46=2 47=2"});
}

TEST(IndexedRequests, OpenFlagsTable) {
  struct Row {
    uint8_t form;
    uint32_t mode;
    const char* flags;
  };
  // In both modes variable records add 0x400000 to the flags: 0x8C900 becomes 0x48C900 and 0x9E080
  // becomes 0x49E080.
  const Row rows[] = {
      {'f', OPEN_MODE_READ, "22=575744"},     // 0x8C900
      {'v', OPEN_MODE_READ, "22=4770048"},    // 0x48C900
      {'f', OPEN_MODE_WRITE, "22=647296"},    // 0x9E080
      {'v', OPEN_MODE_WRITE, "22=4841600"},   // 0x49E080
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flags);
    Indexed x(row.form, row.mode);
    HeadSpec spec;
    // The default head has equal lengths and so describes fixed records; a variable input needs a
    // smaller minimum.
    if (row.form == 'v') spec.min_length = 0;
    x.head(spec);
    x.index({{0, 8, kAsc, kUp, kMain | kLast}});
    ASSERT_EQ(x.stat(), 0) << x.r.error();
    ASSERT_EQ(x.open(), 0) << x.r.error();
    // The spaces on both sides make the whole item match, so that longer numbers with the same
    // digits do not pass.
    EXPECT_NE(x.sent().at(0).find(std::string(" ") + row.flags + " "), std::string::npos) << x.sent().at(0);
    // The output's minimum record length: the length for fixed records, 0
    // for variable ones.
    if (row.mode == OPEN_MODE_WRITE) {
      EXPECT_NE(x.sent().at(0).find(row.form == 'f' ? " 9=80 " : " 9=0 "), std::string::npos);
    }
  }
  Indexed x('f', OPEN_MODE_READ);
  // The mode is changed only after the load, so the refusal comes from the open. The name, item 6,
  // has been added by then, but the flag item has not and nothing is sent.
  x.file->open_mode = 'a';
  EXPECT_EQ(x.open(false), -1);
  EXPECT_EQ(x.r.error(), "invalid open flag");
  EXPECT_EQ(x.fake.calls().back(), "BldStrParm(6)");   // nothing after the name
}

// Each row breaks one rule and keeps the rest valid, so the text names the check that refused it.
// The texts that stop in the middle of a sentence are 31 characters long and are compared as the
// plug-in leaves them.
TEST(IndexedRequests, OutputKeyChecksTable) {
  struct Row {
    const char* name;
    std::vector<KeyItem> items;
    bool none;
    const char* text;
  };
  // Each of these items is valid by itself, with length 1 at position 0, so the number of items is
  // the first thing to object to.
  std::vector<KeyItem> many(256, KeyItem{0, 1, kAsc, kUp, kMain});
  // In the row with two items of 200 each length is accepted alone; the sum of 400 is what is
  // refused.
  const Row rows[] = {
      {"no description", {}, true, "invalid specify in index"},
      {"256 items", many, false, "Invalid number of indexkeys is "},
      {"position 32761", {{32761, 4, kAsc, kUp, kMain | kLast}}, false, "Invalid indexkey-field is speci"},
      {"length 255", {{0, 255, kAsc, kUp, kMain | kLast}}, false, "Invalid indexkey length is spec"},
      {"type 200", {{0, 4, 200, kUp, kMain | kLast}}, false, "invalid key-type"},
      {"order 0x30", {{0, 4, kAsc, 0x30, kMain | kLast}}, false, "invalid order"},
      {"duplicate and unique", {{0, 4, kAsc, kUp, kMain | kLast | kDup | kUnique}}, false,
       "both duplicate and unique key"},
      {"two items of 200", {{0, 200, kAsc, kUp, kMain}, {200, 200, kAsc, kUp, kMain | kLast}}, false,
       "Invalid total of idxkey length"},
      {"no main key", {{0, 4, kAsc, kUp, kAlt | kLast}}, false, "must specify main key"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Indexed x('f', OPEN_MODE_WRITE);
    // The description is laid out by hand because index() takes an initializer_list, which cannot
    // be made from a vector. It lives in x.keys so that it lasts through the open. The row without
    // a description leaves the group's pointer untouched.
    if (!row.none) {
      x.keys = std::vector<uint8_t>(sizeof(IndexKeyDescription) + row.items.size() * sizeof(IndexKeyDescriptionItem));
      auto* d = reinterpret_cast<IndexKeyDescription*>(x.keys.data());
      d->count = static_cast<uint32_t>(row.items.size());
      for (size_t i = 0; i < row.items.size(); ++i) {
        d->items[i].position = row.items[i].position;
        d->items[i].length = row.items[i].length;
        d->items[i].type = row.items[i].type;
        d->items[i].order = row.items[i].order;
        d->items[i].flags = row.items[i].flags;
      }
      x.r.group.info.index_keys = d;
    }
    // An output's stat does not object to a bad key description; the checks run in the open.
    ASSERT_EQ(x.stat(), 0);
    EXPECT_EQ(x.open(false), -1);
    EXPECT_EQ(x.r.error(), row.text);
    EXPECT_TRUE(x.sent().empty());   // refused before anything is sent
  }
}

TEST(IndexedRequests, AcceptedKeyTypes) {
  // Each type gets a new fixture because a successful open leaves the file open. The table above
  // has the opposite case, type 200.
  for (int type : {161, 162, 167, 168, 169, 172, 173, 174, 175, 194, 197, 198, 199, 213}) {
    Indexed x('f', OPEN_MODE_WRITE);
    x.index({{0, 4, static_cast<uint8_t>(type), kUp, kMain | kLast}});
    ASSERT_EQ(x.stat(), 0);
    EXPECT_EQ(x.open(), 0) << type << ": " << x.r.error();
  }
}

// Fixed reads: a block of 10 records of 80; three records, then status
// 0x10 gives 3 x 80; the next read answered 0x96 gives 0.
TEST(IndexedRequests, ReadToTheEnd) {
  // The block has room for ten records, so the read ends because of status 0x10 and not for lack
  // of space.
  Indexed x('f', OPEN_MODE_READ, 800);
  x.head(HeadSpec{});
  ASSERT_EQ(x.stat(), 0);
  ASSERT_EQ(x.open(), 0);
  for (char c : {'a', 'b', 'c'}) x.fake.queue({status_item({0}), length_item(80)}, std::string(80, c));
  x.fake.queue({status_item({0x10})});
  EXPECT_EQ(kzrfreadf(&x.r.attr, &x.r.info(), x.file, &x.r.status), 240);
  Block& block = x.r.block_of(x.file);
  EXPECT_EQ(block.desc.record_count, 3u);
  EXPECT_EQ(block.data(), std::string(80, 'a') + std::string(80, 'b') + std::string(80, 'c'));
  // The records read before the end are delivered first, and this flag remembers that the end was
  // met. It is what lets the next read take 0x96 as a plain end of file.
  EXPECT_EQ(x.file->index_end_seen, 1);
  EXPECT_EQ(x.sent().at(1), "0=10 3=6 5=\"FH\" 25=[80] 30=80 +area");
  // The open and four reads: three that gave a record and the one answered 0x10.
  EXPECT_EQ(x.sent().size(), 5u);

  x.fake.queue({status_item({0x96})});
  EXPECT_EQ(kzrfreadf(&x.r.attr, &x.r.info(), x.file, &x.r.status), 0);
  EXPECT_EQ(block.desc.record_count, 0u);
  // The end is reported once and the flag cleared, so a further 0x96 would count as an error, as
  // in the first row of the next table.
  EXPECT_EQ(x.file->index_end_seen, 0);
}

// A status other than 0 becomes the error text in hexadecimal, with the detail kept in
// detail_code. A good status is still refused when the length is missing or, for fixed records, is
// not exactly 80.
TEST(IndexedRequests, ReadFailuresTable) {
  struct Row {
    const char* name;
    std::vector<FakeItem> reply;
    const char* text;
    int32_t detail;
  };
  const Row rows[] = {
      {"0x96 without an end before", {status_item({0x96})}, "0x96", 0},
      {"I/O error", {status_item({0x30}, 5)}, "0x30", 5},
      {"no length", {status_item({0})}, "read record-length", 0},
      {"other length", {status_item({0}), length_item(79)}, "miss match record-length", 0},
      {"no status", {length_item(80)}, "get error-code", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Indexed x('f', OPEN_MODE_READ);
    x.head(HeadSpec{});
    ASSERT_EQ(x.stat(), 0);
    ASSERT_EQ(x.open(), 0);
    // Record bytes come with every reply, so a row fails because of its items and not for want of
    // data.
    x.fake.queue(row.reply, std::string(80, 'r'));
    EXPECT_EQ(kzrfreadf(&x.r.attr, &x.r.info(), x.file, &x.r.status), -1);
    EXPECT_EQ(x.r.error(), row.text);
    EXPECT_EQ(x.r.status.detail_code, row.detail);
  }
}

// Variable reads: each record a 4-byte little-endian length, its bytes and
// padding to 4; a record is asked for only while 4 + 80 bytes remain.
TEST(IndexedRequests, ReadVariableRecords) {
  // The block is 168 bytes, room for exactly two records of the greatest length with their 4-byte
  // prefixes.
  Indexed x('v', OPEN_MODE_READ, 4 + 80 + 4 + 80);
  HeadSpec spec;
  spec.min_length = 0;
  x.head(spec);
  ASSERT_EQ(x.stat(), 0);
  ASSERT_EQ(x.open(), 0);
  x.fake.queue({status_item({0}), length_item(5)}, "hello");
  x.fake.queue({status_item({0}), length_item(80)}, std::string(80, 'z'));
  // 4 + 8 + 4 + 80 = 96 bytes used; 72 left, not enough for another record.
  EXPECT_EQ(kzrfreadv(&x.r.attr, &x.r.info(), x.file, &x.r.status), 96);
  const std::string data = x.r.block_of(x.file).data();
  EXPECT_EQ(data.substr(0, 9), std::string("\x05\x00\x00\x00hello", 9));
  // The second record starts at 12: a 4-byte prefix, 5 bytes of "hello" and 3 of padding. Its
  // prefix 0x50 is 80.
  EXPECT_EQ(data.substr(12, 4), std::string("\x50\x00\x00\x00", 4));
  EXPECT_EQ(x.fake.queued(), 0u);
  // The open and two reads; no third request went out.
  EXPECT_EQ(x.sent().size(), 3u);

  // One byte more than the file's maximum of 80 is refused. Shorter records are fine here, unlike
  // in a fixed read.
  x.fake.queue({status_item({0}), length_item(81)}, std::string(81, 'y'));
  EXPECT_EQ(kzrfreadv(&x.r.attr, &x.r.info(), x.file, &x.r.status), -1);
  EXPECT_EQ(x.r.error(), "miss match record-length");
}

// Writes: request 14 with the write flag 00, the record's length and type
// 2; a record-count limit of 2 and a block of 5 records writes 2.
TEST(IndexedRequests, WriteUpToTheRecordLimit) {
  Indexed x('f', OPEN_MODE_WRITE);
  x.index({{0, 8, kAsc, kUp, kMain | kLast}});
  ASSERT_EQ(x.stat(), 0);
  ASSERT_EQ(x.open(), 0);
  // The limit is set after the open and counts records, so the write stops after 2 x 80 = 160
  // bytes and reports success with limit_reached set.
  x.r.info().record_limit = 2;
  std::string records;
  for (char c : {'1', '2', '3', '4', '5'}) records += std::string(80, c);
  x.r.block_of(x.file).load(records, 5);
  EXPECT_EQ(kzrfwritef(&x.r.attr, &x.r.info(), x.file, &x.r.status), 160);
  EXPECT_EQ(x.file->limit_reached, 1);
  EXPECT_EQ(x.file->records_written, 2u);
  // record_count goes down as records are written; the 3 left are those the limit held back.
  EXPECT_EQ(x.r.block_of(x.file).desc.record_count, 3u);
  const std::vector<std::string> sent = x.sent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1], "0=14 3=6 5=\"FH\" 26=[00] 30=80 37=2 area=\"" + std::string(80, '1') + "\"");
  EXPECT_EQ(sent[2], "0=14 3=6 5=\"FH\" 26=[00] 30=80 37=2 area=\"" + std::string(80, '2') + "\"");
}

TEST(IndexedRequests, WriteVariableRecordsBackToBack) {
  Indexed x('v', OPEN_MODE_WRITE);
  x.index({{0, 2, kAsc, kUp, kMain | kLast}});
  ASSERT_EQ(x.stat(), 0);
  ASSERT_EQ(x.open(), 0);
  // Records to be written follow each other without the padding that a variable read adds: 4 + 3 +
  // 4 + 5 = 16 bytes. The literals are split because a, b, c, d, e and f are hexadecimal digits
  // and would be taken into the \x00 before them, and the explicit 16 keeps the zero bytes in the
  // string.
  x.r.block_of(x.file).load(std::string("\x03\x00\x00\x00" "abc" "\x05\x00\x00\x00" "defgh", 16), 2);
  EXPECT_EQ(kzrfwritev(&x.r.attr, &x.r.info(), x.file, &x.r.status), 16);
  const std::vector<std::string> sent = x.sent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1], "0=14 3=6 5=\"FH\" 26=[00] 30=3 37=2 area=\"abc\"");
  EXPECT_EQ(sent[2], "0=14 3=6 5=\"FH\" 26=[00] 30=5 37=2 area=\"defgh\"");
  // The write-variable entry point's own text for a missing status.
  x.r.block_of(x.file).load(std::string("\x01\x00\x00\x00" "z", 5), 1);
  // A reply with a length but no status item. The expected text has no hyphen here, while the
  // fixed read's "get error-code" has one.
  x.fake.queue({length_item(1)});
  EXPECT_EQ(kzrfwritev(&x.r.attr, &x.r.info(), x.file, &x.r.status), -1);
  EXPECT_EQ(x.r.error(), "get error code");
}

TEST(IndexedRequests, FailedWriteStopsAtItsRecord) {
  Indexed x('f', OPEN_MODE_WRITE);
  x.index({{0, 8, kAsc, kUp, kMain | kLast}});
  ASSERT_EQ(x.stat(), 0);
  ASSERT_EQ(x.open(), 0);
  Block& block = x.r.block_of(x.file);
  block.load(std::string(80, 'a') + std::string(80, 'b') + std::string(80, 'c'), 3);
  // The first record is accepted and the second answered with 0x22, so the third must never be
  // sent.
  x.fake.queue({status_item({0})});
  x.fake.queue({status_item({0x22}, 0)});
  EXPECT_EQ(kzrfwritef(&x.r.attr, &x.r.info(), x.file, &x.r.status), -1);
  EXPECT_EQ(x.r.error(), "0x22");
  EXPECT_EQ(x.file->records_written, 1u);
  EXPECT_EQ(block.desc.record_count, 2u);
  // The block still begins at the refused record: one record of 80 bytes was consumed, and the
  // count of 2 includes the one that failed.
  EXPECT_EQ(block.desc.current, block.desc.data_start + 80);
}

TEST(IndexedRequests, SizeLimitIsNotSupported) {
  Indexed x('f', OPEN_MODE_WRITE);
  x.index({{0, 8, kAsc, kUp, kMain | kLast}});
  ASSERT_EQ(x.stat(), 0);
  ASSERT_EQ(x.open(), 0);
  // The size limit gives -2 instead of the usual -1, and the write is refused before any request
  // is built and sent.
  x.r.info().size_limit = 1000;
  x.r.block_of(x.file).load(std::string(80, 'a'), 1);
  EXPECT_EQ(kzrfwritef(&x.r.attr, &x.r.info(), x.file, &x.r.status), -2);
  EXPECT_EQ(x.sent().size(), 1u);   // the open only
}

// A close needs state 1. It is refused with -1 both before the open and after a first close, and
// the early one sends nothing.
TEST(IndexedRequests, Close) {
  Indexed x('f', OPEN_MODE_READ);
  x.head(HeadSpec{});
  ASSERT_EQ(x.stat(), 0);
  EXPECT_EQ(kzrfclose(&x.r.attr, x.file, &x.r.status, &x.r.info()), -1);
  EXPECT_EQ(x.r.error(), "file is not opened");
  EXPECT_TRUE(x.sent().empty());
  ASSERT_EQ(x.open(), 0);
  EXPECT_EQ(kzrfclose(&x.r.attr, x.file, &x.r.status, &x.r.info()), 0);
  EXPECT_EQ(x.sent().back(), "0=3 3=6 5=\"FH\"");
  EXPECT_EQ(x.file->state, 2);
  EXPECT_EQ(kzrfclose(&x.r.attr, x.file, &x.r.status, &x.r.info()), -1);
}

// An output of a request that has already failed, or that was cancelled,
// is not closed: the library discards it with the session instead of
// giving it its name. An input is closed all the same.
TEST(IndexedRequests, OutputOfAFailedRequestIsNotClosed) {
  for (bool cancelled : {false, true}) {
    SCOPED_TRACE(cancelled ? "cancelled" : "failed");
    Indexed x('f', OPEN_MODE_WRITE);
    x.index({{0, 8, kAsc, kUp, kMain | kLast}});
    ASSERT_EQ(x.stat(), 0);
    ASSERT_EQ(x.open(), 0);
    if (cancelled) x.r.cancel();
    else x.r.record_failure();
    // The close still returns 0 and moves the state to 2, so the engine sees a normal close; the
    // single request sent is the open.
    EXPECT_EQ(kzrfclose(&x.r.attr, x.file, &x.r.status, &x.r.info()), 0);
    EXPECT_EQ(x.file->state, 2);
    EXPECT_EQ(x.sent().size(), 1u);
  }
  // The same failure on an input, where the close request does go out.
  Indexed in('f', OPEN_MODE_READ);
  in.head(HeadSpec{});
  ASSERT_EQ(in.stat(), 0);
  ASSERT_EQ(in.open(), 0);
  in.r.record_failure();
  EXPECT_EQ(kzrfclose(&in.r.attr, in.file, &in.r.status, &in.r.info()), 0);
  EXPECT_EQ(in.sent().back(), "0=3 3=6 5=\"FH\"");
}

TEST(IndexedRequests, OpenReplyFaultsTable) {
  struct Row {
    const char* name;
    std::vector<FakeItem> reply;
    const char* text;
  };
  // The reply is checked in the order status, handle, organisation. The organisation must be the 6
  // that was asked for, so 4 is refused even though the item is there.
  const Row rows[] = {
      {"status", {status_item({0x35}, 2)}, "0x35"},
      {"no handle", {status_item({0}), organisation_item(6)}, "reading file-handle"},
      {"handle of 13 bytes", {status_item({0}), handle_item(std::string(13, 'h')), organisation_item(6)},
       "file-handle too long"},
      {"no organisation", {status_item({0}), handle_item("FH")}, "reading index-type"},
      {"relative organisation", {status_item({0}), handle_item("FH"), organisation_item(4)}, "set index-type"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Indexed x('f', OPEN_MODE_READ);
    x.head(HeadSpec{});
    ASSERT_EQ(x.stat(), 0);
    // The row's reply takes the place of the default one, hence open(false).
    x.fake.queue(row.reply);
    EXPECT_EQ(x.open(false), -1);
    EXPECT_EQ(x.r.error(), row.text);
    // A failed open leaves the file in its first state, so it does not count as open.
    EXPECT_EQ(x.file->state, 0);
  }
}

// Each builder that refuses its item stops the request with the step's text.
TEST(IndexedRequests, StepTextsTable) {
  struct Row {
    const char* step;
    uint32_t mode;
    int item;
    const char* text;
  };
  // The same item can have a different text for an input and an output: 42 is "set disk-block" in
  // one and "set block-size" in the other. The spellings are compared as they stand.
  const Row rows[] = {
      {"open", OPEN_MODE_READ, 0, "set open-request"},
      {"open", OPEN_MODE_READ, 3, "set index-type"},
      {"open", OPEN_MODE_READ, 6, "set user-filename"},
      {"open", OPEN_MODE_READ, 22, "set open-flag"},
      {"open", OPEN_MODE_READ, 10, "set max-record-length"},
      {"open", OPEN_MODE_READ, 9, "set min-record-length"},
      {"open", OPEN_MODE_READ, 18, "set index-key"},
      {"open", OPEN_MODE_READ, 19, "set code-set"},
      {"open", OPEN_MODE_READ, 20, "set collating-sequence"},
      {"open", OPEN_MODE_READ, 42, "set disk-block"},
      {"open", OPEN_MODE_READ, 46, "set date-compress"},
      {"open", OPEN_MODE_READ, 47, "set key-compress"},
      {"open", OPEN_MODE_WRITE, 18, "set key-description"},
      {"open", OPEN_MODE_WRITE, 42, "set block-size"},
      {"open", OPEN_MODE_WRITE, 45, "set block-allocation"},
      {"open", OPEN_MODE_WRITE, 46, "set data-compression"},
      {"open", OPEN_MODE_WRITE, 47, "set key-compression"},
      {"read", OPEN_MODE_READ, 0, "set read-request"},
      {"read", OPEN_MODE_READ, 3, "set index-type"},
      {"read", OPEN_MODE_READ, 5, "set file-handle"},
      {"read", OPEN_MODE_READ, 25, "set read-flag"},
      {"read", OPEN_MODE_READ, 30, "set record-length"},
      {"write", OPEN_MODE_WRITE, 0, "set write-request"},
      {"write", OPEN_MODE_WRITE, 5, "set file-handle"},
      {"write", OPEN_MODE_WRITE, 26, "set write-flag"},
      {"write", OPEN_MODE_WRITE, 30, "set record-length"},
      {"write", OPEN_MODE_WRITE, 37, "set record-type"},
      {"close", OPEN_MODE_READ, 0, "set close-request"},
      {"close", OPEN_MODE_READ, 5, "set file-handle"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.step) + " " + std::to_string(row.item));
    Indexed x('f', row.mode);
    // Both descriptions are given in each row, so that one body serves inputs, which use the head,
    // and outputs, which use the index.
    x.head(HeadSpec{});
    x.index({{0, 8, kAsc, kUp, kMain | kLast}});
    ASSERT_EQ(x.stat(), 0);
    const std::string open_step = "open";
    // Comparing with a std::string compares the characters; two plain char pointers would be
    // compared by address.
    if (row.step != open_step) {
      ASSERT_EQ(x.open(), 0);
    }
    // The builder is made to fail only after the preparing open. Items 0 and 3 belong to the open
    // request as well, and an earlier failure would stop the test there.
    x.fake.fail_builder(row.item);
    PluginResult result = 0;
    const std::string step = row.step;
    if (step == "open") {
      result = x.open(false);
    } else if (step == "read") {
      result = kzrfreadf(&x.r.attr, &x.r.info(), x.file, &x.r.status);
    } else if (step == "write") {
      // Without a record in the block there would be nothing to write and so no request whose item
      // could fail.
      x.r.block_of(x.file).load(std::string(80, 'w'), 1);
      result = kzrfwritef(&x.r.attr, &x.r.info(), x.file, &x.r.status);
    } else {
      result = kzrfclose(&x.r.attr, x.file, &x.r.status, &x.r.info());
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(x.r.error(), row.text);
  }
}

TEST(IndexedRequests, SendAndScanFailures) {
  Indexed x('f', OPEN_MODE_READ);
  x.head(HeadSpec{});
  ASSERT_EQ(x.stat(), 0);
  ASSERT_EQ(x.open(), 0);
  // Each failure is meant for one call only: the second read has to get past the manager call to
  // reach the scan that fails.
  x.fake.fail_next_manager(2);
  EXPECT_EQ(kzrfreadf(&x.r.attr, &x.r.info(), x.file, &x.r.status), -1);
  EXPECT_EQ(x.r.error(), "send message");
  x.fake.fail_next_scan();
  // The second failure goes through the variable entry point, which shows that it reports a failed
  // scan as well.
  EXPECT_EQ(kzrfreadv(&x.r.attr, &x.r.info(), x.file, &x.r.status), -1);
  EXPECT_EQ(x.r.error(), "read message");
}

}  // namespace
}  // namespace test_indexed_requests
