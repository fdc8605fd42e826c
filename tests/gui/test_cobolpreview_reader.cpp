// The record preview's readers of COBOL inputs against the scripted fake
// run-time (found as klxfrm.so through the machine store's Quellan product
// folder): how many records fit, variable length words, the end of the file,
// the requests in order, refused replies, and the indexed reader's look at
// the file's header and key blocks. One test runs the real run-time
// stand-in over a file it wrote itself.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gui/cobolpreview/cobol_preview.h"
#include "plugins/cobol/cobol_harness.h"
#include "plugins/cobol/index_fixture.h"
#include "plugins/cobol/runtime_client.h"
#include "support/testenv.h"

namespace test_cobolpreview_reader {
namespace {

using cobol_test::FakeItem;
using cobol_test::FakeRuntime;
using cobol_test::handle_item;
using cobol_test::length_item;
using cobol_test::organisation_item;
using cobol_test::status_item;

// A machine store whose Quellan product folder holds klxfrm.so, a link to
// the run-time under test.
class RuntimeFolder {
 public:
  // The link gives the library under test the file name the reader looks for, and registry.ini
  // plays the machine store that names this folder. DRAVONIX_HKLM belongs to the whole process, so
  // two of these objects must not overlap: the end of one would remove the setting of the other.
  explicit RuntimeFolder(const char* runtime) {
    EXPECT_EQ(symlink(runtime, dir_.file("klxfrm.so").c_str()), 0);
    testenv::write_file(dir_.file("registry.ini"),
                        "[SOFTWARE\\Talvera\\Quellan]\nProduct_Directory=sz:" + dir_.path() + "\n");
    setenv("DRAVONIX_HKLM", dir_.file("registry.ini").c_str(), 1);
  }
  // Members are destroyed after the destructor's body, so the variable is gone before the folder
  // it names is deleted.
  ~RuntimeFolder() { unsetenv("DRAVONIX_HKLM"); }
  std::string file(const std::string& name) { return dir_.file(name); }

 private:
  testenv::TempDir dir_;
};

// target.raw_data points into raw, so a copy of a Preview would still write into the first
// object's buffer. The folder comes first because the input's name is made from it.
struct Preview {
  RuntimeFolder folder{DVX_TEST_FAKE_COBFS};
  FakeRuntime fake{DVX_TEST_FAKE_COBFS};
  std::vector<uint8_t> raw;
  CobolPreviewTarget target;

  // The buffer is filled with 0xEE so that a test can see which bytes the reader left alone. The
  // input is only named here: the sequential tests get their records from the fake's replies, and
  // the indexed ones write a file under this name first.
  Preview(uint8_t format, uint32_t record_length, uint32_t room) : raw(room, 0xEE) {
    target.input_name = folder.file("in.dat");
    target.input_format_code = format;
    target.record_length = record_length;
    target.raw_data = raw.data();
    target.raw_size = room;
  }
  // Replies are used up in the order they are queued, so this must come before the records: first
  // the session's reply, then the open's with the handle H1 that later requests repeat. For an
  // indexed file the open's reply also names organisation 6.
  void session_and_open(bool indexed = false) {
    fake.queue({status_item({0})});
    std::vector<FakeItem> open = {status_item({0}), handle_item("H1")};
    if (indexed) open.push_back(organisation_item(6));
    fake.queue(open);
  }
  // The length item carries the real number of bytes, which may be less than the record length;
  // the readers judge a record by it.
  void record(const std::string& bytes) { fake.queue({status_item({0}), length_item(int32_t(bytes.size()))}, bytes); }
  // Status 0x10 ends the reading without being an error.
  void end_of_file() { fake.queue({status_item({0x10})}); }
  std::string stored() const { return std::string(raw.begin(), raw.begin() + target.data_length); }
};

std::string record_of(char c, size_t n) { return std::string(n, c); }

TEST(CobolPreview, FixedRecordsFillTheRoomWithWholeRecords) {
  Preview p(0xE5, 100, 8191);
  p.session_and_open();
  // 8191 / 100 gives 81 whole records, 8100 bytes, and 91 bytes stay unused. No end of file is
  // queued: the reader must stop by itself, as one more read would take the reply meant for the
  // close.
  for (int i = 0; i < 81; ++i) p.record(record_of(static_cast<char>('A' + i % 26), 100));
  p.fake.queue({status_item({0})});  // the close
  ASSERT_EQ(load_cobol_preview(p.target), 1);
  EXPECT_FALSE(p.target.preview_failed);
  EXPECT_EQ(p.target.data_length, 8100u);
  // The last record is number 80 counted from 0, and 80 % 26 = 2 makes it a row of C.
  EXPECT_EQ(p.stored().substr(8000), record_of('A' + 80 % 26, 100));
  EXPECT_EQ(p.raw[8100], 0xEE) << "nothing beyond the last whole record";
  std::vector<std::string> r = p.fake.requests();
  // One session request, one open, 81 reads, the close and the session's end make 85.
  ASSERT_EQ(r.size(), 85u);
  EXPECT_EQ(r[0], "0=16 19=2 34=5 35=1");
  EXPECT_EQ(r[1], "0=1 3=2 16=2 6=\"" + p.target.input_name + "\" 22=[00 09 08 00] 10=100");
  for (size_t i = 2; i < 83; ++i) EXPECT_EQ(r[i], "0=10 3=2 5=\"H1\" 25=[80] 30=100 +area") << i;
  EXPECT_EQ(r[83], "0=3 3=2 5=\"H1\"");
  EXPECT_EQ(r[84], "0=17");
  std::vector<std::string> calls = p.fake.calls();
  // 7 is the session number the fake hands out; the same number must go into each FileManager call
  // and into the last call, which ends the session.
  EXPECT_EQ(calls.back(), "TermFileManager(7)");
  EXPECT_NE(std::find(calls.begin(), calls.end(), "InitMsgScan(2, 2947)"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "FileManager(7, 0, buffer, 2947, 0)"), calls.end());
}

TEST(CobolPreview, VariableRecordsCarryTheirLengthWords) {
  Preview p(0xEC, 100, 8191);
  p.session_and_open();
  // Each record takes 4 + 100 = 104 bytes, so 78 of them fill 8112, and the 79 bytes left cannot
  // hold another.
  for (int i = 0; i < 78; ++i) p.record(record_of('v', 100));
  p.fake.queue({status_item({0})});
  ASSERT_EQ(load_cobol_preview(p.target), 1);
  EXPECT_EQ(p.target.data_length, 8112u);
  std::vector<std::string> r = p.fake.requests();
  // Compared with the fixed format, the open request differs in item 3, with 4 for 2, and in the
  // third byte of item 22, with 0x48 for 0x08.
  EXPECT_EQ(r[1], "0=1 3=4 16=2 6=\"" + p.target.input_name + "\" 22=[00 09 48 00] 10=100");
  EXPECT_EQ(r[2], "0=10 3=4 5=\"H1\" 25=[80] 30=100 +area");
  const std::string s = p.stored();
  // A length word has 4 bytes with the lowest first, so 100 is 64 00 00 00. The second record's
  // word starts at 104.
  EXPECT_EQ(s.substr(0, 4), std::string("\x64\0\0\0", 4));
  EXPECT_EQ(s.substr(104, 4), std::string("\x64\0\0\0", 4));

  // Shorter records: each length word right behind the previous record.
  Preview q(0xE6, 10, 100);
  // The three records take 4 + 3, 4 + 0 and 4 + 10 bytes, 25 in all. The empty one still gets its
  // length word.
  q.session_and_open();
  q.record("abc");
  q.record("");
  q.record("0123456789");
  q.end_of_file();
  q.fake.queue({status_item({0})});
  ASSERT_EQ(load_cobol_preview(q.target), 1);
  // The literal is split before the digits because a \0 followed by 0 and 1 would be read as one
  // octal escape. The length 25 is given because the text holds zero bytes.
  EXPECT_EQ(q.stored(), std::string("\3\0\0\0abc\0\0\0\0\x0A\0\0\0" "0123456789", 25));
}

TEST(CobolPreview, EndOfFileAtTheFirstReadIsAnEmptyPreview) {
  Preview p(0xEB, 80, 4096);
  p.session_and_open();
  p.end_of_file();
  p.fake.queue({status_item({0})});
  // An empty file is a success without data, not a failure, and the close and the session's end
  // are sent as usual.
  ASSERT_EQ(load_cobol_preview(p.target), 1);
  EXPECT_EQ(p.target.data_length, 0u);
  EXPECT_FALSE(p.target.preview_failed);
  std::vector<std::string> r = p.fake.requests();
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[3], "0=3 3=4 5=\"H1\"");
}

// Failures: what was sent, and that the file and the session are still
// closed and ended where the reader got that far.
TEST(CobolPreview, FailuresTable) {
  struct Row {
    const char* name;
    uint8_t format;
    std::function<void(Preview&)> script;
    std::vector<std::string> last_requests;  // the request codes sent, in order
  } rows[] = {
      {"short fixed read", 0xE5,
       [](Preview& p) {
         p.session_and_open();
         // 80 bytes arrive where a fixed record needs 100; the reader fails instead of filling up
         // the rest.
         p.record(record_of('s', 80));
       },
       {"16", "1", "10", "3", "17"}},
      {"variable record over the record length", 0xE6,
       [](Preview& p) {
         p.session_and_open();
         // 101 is one over the record length of 100, so the length alone refuses the record; no
         // bytes come with it.
         p.fake.queue({status_item({0}), length_item(101)});
       },
       {"16", "1", "10", "3", "17"}},
      {"read status 30", 0xE5,
       [](Preview& p) {
         p.session_and_open();
         p.fake.queue({status_item({0x30}, 5)});
       },
       {"16", "1", "10", "3", "17"}},
      {"read status 96", 0xEB,
       [](Preview& p) {
         p.session_and_open();
         p.fake.queue({status_item({0x96})});
       },
       {"16", "1", "10", "3", "17"}},
      {"handle over 12 bytes", 0xE5,
       [](Preview& p) {
         p.fake.queue({status_item({0})});
         // 13 bytes are one too many for a handle. Without a usable handle no close is sent, and
         // only the session is ended.
         p.fake.queue({status_item({0}), handle_item(std::string(13, 'h'))});
       },
       {"16", "1", "17"}},
      {"open without a handle", 0xE5,
       [](Preview& p) {
         p.fake.queue({status_item({0})});
         p.fake.queue({status_item({0})});
       },
       {"16", "1", "17"}},
      {"open status 35", 0xE5,
       [](Preview& p) {
         p.fake.queue({status_item({0})});
         p.fake.queue({status_item({0x35}, 2)});
       },
       {"16", "1", "17"}},
      {"session refused", 0xE5, [](Preview& p) { p.fake.queue({status_item({0x30})}); }, {"16"}},
      {"session reply without status", 0xE5, [](Preview& p) { p.fake.queue({handle_item("x")}); }, {"16"}},
      {"close refused", 0xE5,
       [](Preview& p) {
         p.session_and_open();
         p.end_of_file();
         // The reading itself ended normally, but a refused close still fails the whole preview.
         // The session's end is sent all the same.
         p.fake.queue({status_item({0x42})});
       },
       {"16", "1", "10", "3", "17"}},
      {"session end refused", 0xE5,
       [](Preview& p) {
         p.session_and_open();
         p.end_of_file();
         p.fake.set_term_result(1);
       },
       {"16", "1", "10", "3", "17"}},
      {"no session", 0xE5, [](Preview& p) { p.fake.set_session(0); }, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Preview p(r.format, 100, 1000);
    r.script(p);
    EXPECT_EQ(load_cobol_preview(p.target), 0);
    EXPECT_TRUE(p.target.preview_failed);
    std::vector<std::string> codes;
    // Cuts the request code out of a line: "0=16 19=2 34=5 35=1" from index 2 up to the first
    // blank gives "16". The line "0=17" has no blank, so find returns npos and substr takes the
    // whole rest, "17".
    for (const std::string& line : p.fake.requests()) codes.push_back(line.substr(2, line.find(' ') - 2));
    EXPECT_EQ(codes, r.last_requests);
    // A session that InitFileManager began (not 0) is always ended.
    const std::vector<std::string> calls = p.fake.calls();
    // A refused session sends no request 17, yet TermFileManager must still be the last call. The
    // size test leaves out the case where InitFileManager is the only call and there is no session
    // to end.
    if (calls.size() > 1 && calls[0] == "InitFileManager") {
      EXPECT_EQ(calls.back(), "TermFileManager(7)");
    }
  }
}

TEST(CobolPreview, RefusedBeforeAnyRequest) {
  {
    Preview p(0xE8, 100, 1000);  // an indexed format is the other reader's
    EXPECT_EQ(load_cobol_preview(p.target), 0);
    EXPECT_TRUE(p.target.preview_failed);
    // Not even InitFileManager was called, so the format is refused before a session is begun.
    EXPECT_TRUE(p.fake.calls().empty());
  }
  {
    Preview p(0xE5, 0, 1000);  // no record length: nothing could be read
    EXPECT_EQ(load_cobol_preview(p.target), 0);
    EXPECT_TRUE(p.fake.calls().empty());
  }
  {
    // A run-time without one of its entry points.
    RuntimeFolder folder(DVX_TEST_FAKE_COBFS_NOSCAN);
    // There is nothing to script here, so the target is set up without a Preview and its
    // FakeRuntime. Its values are good, which leaves the library as the only cause of the failure.
    std::vector<uint8_t> raw(100);
    CobolPreviewTarget t;
    t.input_name = "x";
    t.input_format_code = 0xE5;
    t.record_length = 10;
    t.raw_data = raw.data();
    t.raw_size = 100;
    EXPECT_EQ(load_cobol_preview(t), 0);
    EXPECT_TRUE(t.preview_failed);
  }
  {
    // No run-time in the product folder.
    testenv::TempDir empty;
    testenv::write_file(empty.file("registry.ini"),
                        "[SOFTWARE\\Talvera\\Quellan]\nProduct_Directory=sz:" + empty.path() + "\n");
    // The variable is set by hand because a RuntimeFolder would put a link to a library into the
    // folder.
    setenv("DRAVONIX_HKLM", empty.file("registry.ini").c_str(), 1);
    std::vector<uint8_t> raw(100);
    CobolPreviewTarget t;
    t.input_name = "x";
    t.input_format_code = 0xEC;
    t.record_length = 10;
    t.raw_data = raw.data();
    t.raw_size = 100;
    EXPECT_EQ(load_cobol_preview(t), 0);
    EXPECT_TRUE(t.preview_failed);
    unsetenv("DRAVONIX_HKLM");
  }
}

// ---- indexed inputs ----

using cobol_test::HeadSpec;
using cobol_test::KeyEntry;

TEST(CobolIndexedPreview, OpenDescribesTheFileThenReadsInKeyOrder) {
  Preview p(0xE8, 80, 8191);
  HeadSpec spec;
  spec.entries = cobol_test::spread_entries(25);  // 21 in block 0, 4 in block 1
  spec.entries[3].attributes = 1;
  spec.entries[4].attributes = 2;
  // These three values of the head must come back in the open request: 2 in item 19, 3 in item 20
  // and 2 in item 46.
  spec.code_set = 2;
  spec.collating = 3;
  spec.data_compression = 2;
  // The indexed reader takes lengths and keys from the file itself, so the file must really exist;
  // the records still come from the fake's replies.
  testenv::write_file(p.target.input_name, cobol_test::indexed_head(spec) + std::string(1024, 'r'));
  p.session_and_open(true);
  p.record(record_of('1', 80));
  p.record(record_of('2', 80));
  p.end_of_file();
  p.fake.queue({status_item({0})});
  ASSERT_EQ(load_cobol_indexed_preview(p.target), 1);
  EXPECT_EQ(p.stored(), record_of('1', 80) + record_of('2', 80));
  std::vector<std::string> r = p.fake.requests();
  // Session, open, two records, the read that meets the end of the file, the close and the
  // session's end make 7.
  ASSERT_EQ(r.size(), 7u);
  std::string keys;
  // Writes the key bytes the way the fake prints them in a request line: printable characters as
  // they are, everything else, the quote and the backslash as a hexadecimal escape.
  for (char c : cobol_test::key_items(spec.entries)) {
    // A char may be signed, and a byte from 0x80 up would then be negative and print as more than
    // two digits.
    const uint8_t b = static_cast<uint8_t>(c);
    if (b >= 0x20 && b < 0x7F && c != '"' && c != '\\') {
      keys += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      keys += hex;
    }
  }
  EXPECT_EQ(r[1], "0=1 3=6 6=\"" + p.target.input_name + "\" 22=[00 09 08 00] 10=80 9=80 18=\"" + keys +
                      "\" 19=2 20=3 42=1024 46=2 47=1");
  EXPECT_EQ(r[2], "0=10 3=6 5=\"H1\" 25=[80] 30=80 +area");
  EXPECT_EQ(r[5], "0=3 3=6 5=\"H1\"");
}

TEST(CobolIndexedPreview, VariableRecords) {
  Preview p(0xE9, 50, 200);
  HeadSpec spec;
  spec.min_length = 10;
  spec.max_length = 50;
  testenv::write_file(p.target.input_name, cobol_test::indexed_head(spec));
  p.session_and_open(true);
  p.record(record_of('a', 12));
  p.record(record_of('b', 50));
  p.end_of_file();
  p.fake.queue({status_item({0})});
  ASSERT_EQ(load_cobol_indexed_preview(p.target), 1);
  EXPECT_EQ(p.stored(), std::string("\x0C\0\0\0", 4) + record_of('a', 12) + std::string("\x32\0\0\0", 4) +
                            record_of('b', 50));
  // The head's longest and shortest record go into items 10 and 9, here 50 and 10; for the fixed
  // file above both were 80.
  EXPECT_NE(p.fake.requests()[1].find("22=[00 09 48 00] 10=50 9=10"), std::string::npos);
}

// Heads the preview refuses before it loads a session: no request is sent.
TEST(CobolIndexedPreview, RefusedHeadsTable) {
  // The preview below asks for records of 80 bytes. A key of 6 bytes at 75 would end at 81, past
  // the maximum, and a fixed file of 90 does not match either. The last three rows break the chain
  // of key blocks instead, which needs more than the 21 entries block 0 can hold.
  struct Row {
    const char* name;
    uint8_t format;
    std::function<std::string()> file;
  } rows[] = {
      {"national key", 0xE8, [] { HeadSpec s; s.entries = {{0, 8, 4}}; return cobol_test::indexed_head(s); }},
      {"key beyond the maximum", 0xE8,
       [] { HeadSpec s; s.entries = {{0, 8, 0}, {75, 6, 0}}; return cobol_test::indexed_head(s); }},
      {"fixed file of another length", 0xE8,
       [] { HeadSpec s; s.min_length = s.max_length = 90; return cobol_test::indexed_head(s); }},
      {"fixed preview of a variable file", 0xE8,
       [] { HeadSpec s; s.min_length = 10; return cobol_test::indexed_head(s); }},
      {"variable preview of a fixed file", 0xE9, [] { return cobol_test::indexed_head(HeadSpec()); }},
      {"not an indexed file", 0xE8, [] { return std::string(1024, 'x'); }},
      {"empty file", 0xE8, [] { return std::string(); }},
      {"key count 0", 0xE8, [] { HeadSpec s; s.key_count = 0; return cobol_test::indexed_head(s); }},
      {"compression 3", 0xE8, [] { HeadSpec s; s.key_compression = 3; return cobol_test::indexed_head(s); }},
      {"selector without block size B", 0xE8,
       [] { HeadSpec s; s.selector = 1; s.block_size_b = 0; return cobol_test::indexed_head(s); }},
      {"chain that ends early", 0xE8,
       [] {
         HeadSpec s;
         s.entries = cobol_test::spread_entries(25);
         // The 25 entries need block 1, which starts at byte 1024; cutting the file there leaves
         // the chain leading past its end.
         return cobol_test::indexed_head(s).substr(0, 1024);
       }},
      {"chain beyond the highest block", 0xE8,
       [] {
         HeadSpec s;
         s.entries = cobol_test::spread_entries(25);
         // The chain goes on to block 1 while the head says that block 0 is the highest.
         s.highest_block = 0;
         return cobol_test::indexed_head(s);
       }},
      {"chain in a ring", 0xE8,
       [] {
         HeadSpec s;
         s.entries = cobol_test::spread_entries(25);
         // With 60 keys announced, the 25 real entries do not satisfy the count, and with blocks
         // up to 5 allowed, block 1 is a number in range. So the reader still wants keys when it
         // meets the link back to block 1, and has to refuse the ring.
         s.key_count = 60;
         s.highest_block = 5;
         std::string f = cobol_test::indexed_head(s);
         cobol_test::put_be(f, 1024 + 2, 1, 4);  // block 1 names itself
         return f;
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Preview p(r.format, 80, 1000);
    testenv::write_file(p.target.input_name, r.file());
    EXPECT_EQ(load_cobol_indexed_preview(p.target), 0);
    EXPECT_TRUE(p.target.preview_failed);
    EXPECT_EQ(p.target.data_length, 0u);
    EXPECT_TRUE(p.fake.requests().empty());
  }
  // No file is written for this one, so the name leads nowhere.
  Preview missing(0xE8, 80, 1000);
  EXPECT_EQ(load_cobol_indexed_preview(missing.target), 0);
  EXPECT_TRUE(missing.target.preview_failed);
}

TEST(CobolIndexedPreview, OpenReplyMustNameAnIndexedFile) {
  // -1 leaves the organisation out of the open's reply and 4 names a different one;
  // session_and_open(true) gives 6, the one that is accepted.
  for (int organisation : {-1, 4}) {
    SCOPED_TRACE(organisation);
    Preview p(0xE8, 80, 1000);
    testenv::write_file(p.target.input_name, cobol_test::indexed_head(HeadSpec()));
    p.fake.queue({status_item({0})});
    std::vector<FakeItem> open = {status_item({0}), handle_item("H1")};
    if (organisation >= 0) open.push_back(organisation_item(organisation));
    p.fake.queue(open);
    EXPECT_EQ(load_cobol_indexed_preview(p.target), 0);
    EXPECT_TRUE(p.target.preview_failed);
    EXPECT_EQ(p.fake.requests().size(), 3u) << "session, open, session end";
  }
}

// The real run-time stand-in: an indexed file it wrote, previewed in key
// order; and a line-sequential file, which the preview opens as record
// sequential like every sequential file, shows its bytes with the line ends
// cut into records.
TEST(CobolPreviewStandIn, IndexedAndLineSequentialFiles) {
  using cobol_test::flags;
  using cobol_test::num;
  using cobol_test::str;
  RuntimeFolder folder(DVX_TEST_KLXFRM);
  const std::string idx = folder.file("in.idx");
  {
    // The inner block ends this client before the preview starts a session of its own with the
    // same library.
    cobol_test::RuntimeClient client(DVX_TEST_KLXFRM);
    cobol_test::Answer open = client.send({num(0, 1), num(3, 6), str(6, idx), num(22, 0x9E080), num(10, 20),
                                           num(9, 20), str(18, std::string("\x04\x00\x00\x00", 4)), num(42, 1024),
                                           num(45, 16), num(46, 1), num(47, 1)});
    ASSERT_EQ(open.status, 0);
    // The keys are written out of order, so only reading by key can give 0001, 0002, 0003. Each
    // record has 4 + 16 = 20 bytes, as the open above and record_length below say.
    for (const char* key : {"0003", "0001", "0002"}) {
      ASSERT_EQ(client.write(14, open.handle, 6, std::string(key) + std::string(16, '.')).status, 0);
    }
    ASSERT_EQ(client.close(open.handle, 6).status, 0);
  }
  std::vector<uint8_t> raw(1000);
  CobolPreviewTarget t;
  t.input_name = idx;
  t.input_format_code = 0xE8;
  t.record_length = 20;
  t.raw_data = raw.data();
  t.raw_size = 1000;
  ASSERT_EQ(load_cobol_indexed_preview(t), 1);
  ASSERT_EQ(t.data_length, 60u);
  EXPECT_EQ(std::string(raw.begin(), raw.begin() + 60),
            "0001................0002................0003................");

  testenv::write_file(folder.file("lines.txt"), "abc\ndefg\nhi\n");
  CobolPreviewTarget lines;
  lines.input_name = folder.file("lines.txt");
  lines.input_format_code = 0xE5;
  // Records of 4 cut the 12 bytes into "abc\n", "defg" and "\nhi\n", with the line ends counting
  // as data. A raw_size of 8 takes only the first two, although the buffer itself is larger.
  lines.record_length = 4;
  lines.raw_data = raw.data();
  lines.raw_size = 8;
  ASSERT_EQ(load_cobol_preview(lines), 1);
  EXPECT_EQ(std::string(raw.begin(), raw.begin() + lines.data_length), "abc\ndefg");
}

}  // namespace
}  // namespace test_cobolpreview_reader
