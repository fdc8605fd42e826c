// The relative plug-in dvxcblrl and the sequential plug-ins dvxcblrt and
// dvxcblrtl, loaded as deliverables, against the scripted fake run-time:
// their type codes, open requests and flags, how each handles the end of
// a file, their read-variable step texts and their writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/cobol/cobol_harness.h"
#include "support/testenv.h"

namespace test_plain_requests {
namespace {

using namespace cobol_test;

// Loads each plug-in as a module and plays the run-time with FakeRuntime, which answers from
// queued replies and records each request as text. Plain takes a file through load and stat; its
// open() then queues a good reply with the handle "RH", which the later requests must carry. A
// test queues the replies it needs before a read, then compares the returned byte count, the error
// text and the requests sent. The order is load, stat, open, reads or writes, close.
struct Plugin {
  const char* name;
  const char* path;
  uint8_t type_code;
  int organisation;
};
const Plugin kRelative = {"dvxcblrl", DVX_TEST_DVXCBLRL, FS_TYPE_COBOL_RELATIVE, 4};
const Plugin kSequential = {"dvxcblrt", DVX_TEST_DVXCBLRT, FS_TYPE_COBOL_SEQUENTIAL, 2};
// Shares type code and organisation with kSequential. What differs in the open request is the
// first flag byte: 06 instead of 00 for input, 86 instead of 80 for output.
const Plugin kLine = {"dvxcblrtl", DVX_TEST_DVXCBLRTL, FS_TYPE_COBOL_SEQUENTIAL, 2};

// One file of a relative or sequential plug-in, loaded (the session's
// request consumed) and looked up.
struct Plain {
  // Members are built in this order and destroyed in reverse, so the folder and the fake run-time
  // outlive the module and the request that use them.
  testenv::TempDir dir;
  FakeRuntime fake{DVX_TEST_FAKE_COBFS};
  PluginModule plugin;
  Request r;
  FileControlBlock* file;

  // The default block of 800 bytes holds ten records of 80, the record length given to load.
  Plain(const Plugin& p, uint8_t form, uint32_t mode, size_t block = 800)
      : plugin(p.path), r(DVX_TEST_FAKE_COBFS, form) {
    file = r.add_file(dir.file("f.dat"), mode, block);
    // An input must exist or stat refuses it; a missing output is accepted, so none is created.
    if (mode == OPEN_MODE_READ) testenv::write_file(file->path, "any bytes: the plug-in does not read them");
    // EXPECT is used because a constructor cannot return early through ASSERT; after a failure
    // here the test body still runs.
    EXPECT_EQ(plugin.load(&r.attr, &r.group, 80, file, &r.status), 0);
    EXPECT_EQ(plugin.stat(&r.attr, file, &r.status), 0) << r.error();
  }
  PluginResult open() {
    // The reply is queued just before the call, so replies for later reads must be queued after
    // open(), or the open would take one of them.
    fake.queue({status_item({0}), handle_item("RH")});
    return plugin.open(&r.attr, &r.group, file, &r.status);
  }
  PluginResult readf() { return plugin.readf(&r.attr, &r.info(), file, &r.status); }
  PluginResult readv() { return plugin.readv(&r.attr, &r.info(), file, &r.status); }
  // Skips the session's request, so index 0 is the open and index 1 the first read or write. At
  // least one request must have been recorded. The result is a copy, to be fetched again after
  // each call.
  std::vector<std::string> sent() {
    std::vector<std::string> all = fake.requests();
    return std::vector<std::string>(all.begin() + 1, all.end());
  }
};

TEST(PlainRequests, TypeCodesAndTheOpenRequest) {
  for (const Plugin* p : {&kRelative, &kSequential, &kLine}) {
    SCOPED_TRACE(p->name);
    Plain x(*p, 'f', OPEN_MODE_READ);
    EXPECT_EQ(x.r.status.type_code, p->type_code);
    ASSERT_EQ(x.open(), 0) << x.r.error();
    // Five items; the reply's organisation is not looked at.
    const std::string flags = p == &kLine ? "[06 09 08]" : "[00 09 08]";
    // Item 0 is the request number: 1 opens, 3 closes, 10 reads and 15 writes in these tests. Item
    // 10 carries the record length.
    EXPECT_EQ(x.sent(), std::vector<std::string>{"0=1 3=" + std::to_string(p->organisation) + " 6=\"" +
                                                 std::string(x.file->path) + "\" 22=" + flags + " 10=80"});
    EXPECT_EQ(x.file->state, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(x.file->cobol_handle), x.file->cobol_handle_length), "RH");
    ASSERT_EQ(x.plugin.close(&x.r.attr, x.file, &x.r.status, &x.r.info()), 0);
    EXPECT_EQ(x.sent().back(), "0=3 3=" + std::to_string(p->organisation) + " 5=\"RH\"");
  }
}

TEST(PlainRequests, OpenFlagsTable) {
  struct Row {
    const Plugin* plugin;
    uint8_t form;
    uint32_t mode;
    const char* flags;
  };
  // The flags add up from parts: output has 80 in the first byte, the line plug-in adds 06 there,
  // and variable records add 40 to the last byte. A variable line output thus gives 86 60 49.
  const Row rows[] = {
      {&kSequential, 'f', OPEN_MODE_WRITE, "[80 60 09]"}, {&kSequential, 'v', OPEN_MODE_WRITE, "[80 60 49]"},
      {&kSequential, 'f', OPEN_MODE_READ, "[00 09 08]"},  {&kSequential, 'v', OPEN_MODE_READ, "[00 09 48]"},
      {&kLine, 'f', OPEN_MODE_WRITE, "[86 60 09]"},       {&kLine, 'v', OPEN_MODE_WRITE, "[86 60 49]"},
      {&kLine, 'f', OPEN_MODE_READ, "[06 09 08]"},        {&kLine, 'v', OPEN_MODE_READ, "[06 09 48]"},
      {&kRelative, 'f', OPEN_MODE_WRITE, "[80 60 09]"},   {&kRelative, 'v', OPEN_MODE_READ, "[00 09 48]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.plugin->name) + " " + row.flags);
    Plain x(*row.plugin, row.form, row.mode);
    ASSERT_EQ(x.open(), 0) << x.r.error();
    // The leading " 22=" and the closing blank tie the match to the whole flags item, not to a
    // part of another one.
    EXPECT_NE(x.sent().at(0).find(std::string(" 22=") + row.flags + " "), std::string::npos) << x.sent().at(0);
  }
  Plain x(kSequential, 'f', OPEN_MODE_READ);
  // Changed only after the lookup, so that the refusal comes from the open itself. The module is
  // called directly because the helper would queue a reply that is not wanted here.
  x.file->open_mode = 'x';
  EXPECT_EQ(x.plugin.open(&x.r.attr, &x.r.group, x.file, &x.r.status), -1);
  EXPECT_EQ(x.r.error(), "invalid open flag");
}

// A relative input of 7 records and a block with room for 5: 5 records,
// then 2 (status 0x10), then 0 without a request, and a block that holds
// no record.
TEST(PlainRequests, RelativeEndIsRemembered) {
  Plain x(kRelative, 'f', OPEN_MODE_READ, 400);
  ASSERT_EQ(x.open(), 0);
  for (int i = 0; i < 7; ++i) x.fake.queue({status_item({0}), length_item(80)}, std::string(80, static_cast<char>('a' + i)));
  x.fake.queue({status_item({0x10})});
  EXPECT_EQ(x.readf(), 400);
  EXPECT_EQ(x.sent().at(1), "0=10 3=4 5=\"RH\" 25=[80] 30=80 +area");
  // Two records of 80 bytes and then status 0x10 in the same call: the end does not turn a partly
  // filled block into an error.
  EXPECT_EQ(x.readf(), 160);
  EXPECT_EQ(x.file->relative_end_seen, 1);
  // Nine by now: the open, seven records and the request that met the end.
  const size_t requests = x.sent().size();
  Block& block = x.r.block_of(x.file);
  block.desc.record_count = 99;   // whatever the last call left
  EXPECT_EQ(x.readf(), 0);
  EXPECT_EQ(x.sent().size(), requests);
  EXPECT_EQ(block.desc.record_count, 0u);
  // No request is made on this call, so the plug-in has to empty the block itself or the caller
  // would see old records.
  EXPECT_EQ(block.desc.data_end, block.desc.data_start);
}

TEST(PlainRequests, RelativeReadAfterEndStatusFails) {
  Plain x(kRelative, 'f', OPEN_MODE_READ);
  ASSERT_EQ(x.open(), 0);
  // Unlike 0x10, this status is not an end of file: the read fails and the status becomes the
  // text.
  x.fake.queue({status_item({0x96})});
  EXPECT_EQ(x.readf(), -1);
  EXPECT_EQ(x.r.error(), "0x96");
}

// A sequential input of 3 records and a block for 10: 3 records (the
// fourth request ends with 0x10); the next read asks once more and gets 0.
TEST(PlainRequests, SequentialEndIsAskedAgain) {
  for (const Plugin* p : {&kSequential, &kLine}) {
    SCOPED_TRACE(p->name);
    Plain x(*p, 'f', OPEN_MODE_READ, 800);
    ASSERT_EQ(x.open(), 0);
    for (char c : {'x', 'y', 'z'}) x.fake.queue({status_item({0}), length_item(80)}, std::string(80, c));
    x.fake.queue({status_item({0x10})});
    EXPECT_EQ(x.readf(), 240);
    // The open, three records and the request answered with 0x10.
    EXPECT_EQ(x.sent().size(), 5u);
    x.fake.queue({status_item({0x10})});
    EXPECT_EQ(x.readf(), 0);
    EXPECT_EQ(x.sent().size(), 6u);
    // The end is not remembered, so a third read asks again and passes on whatever the run-time
    // answers, here a failure.
    x.fake.queue({status_item({0x96})});
    EXPECT_EQ(x.readf(), -1);
    EXPECT_EQ(x.r.error(), "0x96");
  }
}

TEST(PlainRequests, ReadVariableStepTexts) {
  struct Row {
    const Plugin* plugin;
    int item;
    const char* text;
  };
  const Row rows[] = {
      {&kRelative, 0, "set read-sequential"}, {&kRelative, 3, "set relative-type"},
      {&kRelative, 5, "reading file-handle"}, {&kSequential, 0, "set read-sequential"},
      {&kSequential, 3, "set sequential-type"}, {&kLine, 5, "reading file-handle"},
      {&kSequential, 25, "set read-flag"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.plugin->name) + " " + std::to_string(row.item));
    Plain x(*row.plugin, 'v', OPEN_MODE_READ);
    ASSERT_EQ(x.open(), 0);
    // Armed only after the open, which builds items 0 and 3 as well and would otherwise be the
    // call that fails.
    x.fake.fail_builder(row.item);
    EXPECT_EQ(x.readv(), -1);
    EXPECT_EQ(x.r.error(), row.text);
  }
  Plain x(kRelative, 'v', OPEN_MODE_READ);
  ASSERT_EQ(x.open(), 0);
  // Here the request is built and the scan of the reply fails, which has a text of its own.
  x.fake.fail_next_scan();
  EXPECT_EQ(x.readv(), -1);
  EXPECT_EQ(x.r.error(), "reed message");
  // The fixed read keeps the plain texts.
  x.fake.fail_builder(0);
  EXPECT_EQ(x.readf(), -1);
  EXPECT_EQ(x.r.error(), "set read-request");
}

// Writes: request 15 with no write flag.
TEST(PlainRequests, WritesCarryNoWriteFlag) {
  for (const Plugin* p : {&kRelative, &kSequential}) {
    SCOPED_TRACE(p->name);
    Plain x(*p, 'v', OPEN_MODE_WRITE);
    ASSERT_EQ(x.open(), 0);
    // Two records, each behind a 4-byte length with the low byte first: 4 + 2 bytes for "ab" and 4
    // + 0 for an empty one.
    x.r.block_of(x.file).load(std::string("\x02\x00\x00\x00" "ab" "\x00\x00\x00\x00", 10), 2);
    // The result counts the length fields too, hence 10 and not 2.
    EXPECT_EQ(x.plugin.writev(&x.r.attr, &x.r.info(), x.file, &x.r.status), 10);
    const std::string org = std::to_string(p->organisation);
    // Item 30 is the record's own length, 2 and then 0; the length field in the block is not sent
    // as data.
    EXPECT_EQ(x.sent().at(1), "0=15 3=" + org + " 5=\"RH\" 30=2 37=2 area=\"ab\"");
    EXPECT_EQ(x.sent().at(2), "0=15 3=" + org + " 5=\"RH\" 30=0 37=2 area=\"\"");
    // Equal to the 10 bytes just written; the next write answers -2, which sets the limit apart
    // from a failure with -1.
    x.r.info().size_limit = 10;
    EXPECT_EQ(x.plugin.writef(&x.r.attr, &x.r.info(), x.file, &x.r.status), -2);
  }
}

TEST(PlainRequests, LoadAllocationTexts) {
  for (const Plugin* p : {&kRelative, &kSequential}) {
    SCOPED_TRACE(p->name);
    FakeRuntime fake(DVX_TEST_FAKE_COBFS);
    PluginModule plugin(p->path);
    Request r(fake.path(), 'f');
    FileControlBlock* file = r.add_file("f.dat", OPEN_MODE_READ);
    // Without a context load reports that it has no memory. The code is the same for both
    // plug-ins, the text is not.
    r.status.context = nullptr;
    EXPECT_EQ(plugin.load(&r.attr, &r.group, 80, file, &r.status), PLUGIN_NO_MEMORY);
    EXPECT_EQ(r.error(), p == &kRelative ? "memory alloc" : "");
  }
}

TEST(PlainRequests, StatLooksNoFurther) {
  testenv::TempDir dir;
  FakeRuntime fake(DVX_TEST_FAKE_COBFS);
  PluginModule plugin(DVX_TEST_DVXCBLRL);
  Request r(fake.path(), 'f');
  FileControlBlock* missing_in = r.add_file(dir.file("none.dat"), OPEN_MODE_READ);
  FileControlBlock* missing_out = r.add_file(dir.file("new.dat"), OPEN_MODE_WRITE);
  FileControlBlock* odd_mode = r.add_file(dir.file("odd.dat"), 'a');
  testenv::write_file(odd_mode->path, "x");
  // Called without a load before it, so the lookup must not depend on anything load prepares.
  EXPECT_EQ(plugin.stat(&r.attr, missing_in, &r.status), -1);
  EXPECT_EQ(r.error(), "2");
  EXPECT_EQ(plugin.stat(&r.attr, missing_out, &r.status), 0);
  EXPECT_EQ(missing_out->not_found, 1u);
  // An unknown open mode passes the lookup here and is refused by the open, whereas kzrfstat
  // refuses it at once.
  EXPECT_EQ(plugin.stat(&r.attr, odd_mode, &r.status), 0);
  EXPECT_EQ(odd_mode->stat_record->file_size, 1u);
}

}  // namespace
}  // namespace test_plain_requests
