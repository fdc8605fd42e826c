// The copy function through kzr5init and kzr5term with the real native
// plug-in: files of fixed records and text lines copied in input order,
// over several buffers and several inputs; leading records skipped;
// records rebuilt by reconstruction; standard input with and without a
// byte-order mark, and standard output; UTF-16 lines counted by whole
// characters; the statistics and the counts handed back in DRVOREC.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/api/classic/init_classic.h"
#include "setup_harness.h"

namespace test_setup_copy {
namespace {

namespace fs = std::filesystem;
using setup_test::Block;
using setup_test::Environment;
using setup_test::message;
using setup_test::recon;
using setup_test::Request;

// Standard input read from a file while it lives.
class ScopedStdin {
 public:
  explicit ScopedStdin(const std::string& path) {
    saved_ = dup(0);
    int fd = open(path.c_str(), O_RDONLY);
    dup2(fd, 0);
    close(fd);
  }
  ~ScopedStdin() {
    dup2(saved_, 0);
    close(saved_);
  }
  ScopedStdin(const ScopedStdin&) = delete;
  ScopedStdin& operator=(const ScopedStdin&) = delete;

 private:
  int saved_;
};

// `n` fixed records of `width` bytes, each different.
std::string fixed_records(int n, int width, char first = 'a') {
  std::string out;
  for (int i = 0; i < n; ++i) {
    std::string r(static_cast<size_t>(width), static_cast<char>(first + i % 26));
    std::string number = std::to_string(i);
    r.replace(0, number.size(), number);
    out += r;
  }
  return out;
}

// `n` lines of varying length ending with `end`.
std::string text_lines(int n, const std::string& end) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 37), 'x') + end;
  return out;
}

struct CopyRow {
  const char* name;
  uint8_t recform;
  uint8_t fieldmode;
  uint8_t linedlmt;
  uint32_t reclen;
  std::vector<std::string> inputs;
  uint64_t records;      // records over all inputs
  std::string expected;  // the output; empty: the inputs one after the other
};

TEST(Copy, CopiesFilesInInputOrder) {
  const std::string big_fixed = fixed_records(40000, 100);  // 4 MB: several 1 MiB buffers
  const std::string big_text = text_lines(60000, "\r\n");
  const CopyRow rows[] = {
      {"fixed records, three inputs, one empty", 'f', 0, 0, 4, {"aaaabbbb", "", "cccc"}, 3, ""},
      {"fixed records over several buffers", 'f', 0, 0, 100, {big_fixed, fixed_records(1, 100, 'z')}, 40001, ""},
      {"text lines, LF", 0, 244, 1, 16, {"b\na\n", "c\nd\n"}, 4, ""},
      {"text lines, CR LF, several buffers", 0, 244, 0, 64, {big_text, "last\r\n"}, 60001, ""},
      {"text lines, a last line without separator gets one", 0, 244, 1, 16, {"x\ny", "z\n"}, 3, "x\ny\nz\n"},
  };
  for (const CopyRow& row : rows) {
    SCOPED_TRACE(row.name);
    Environment env;
    std::vector<std::string> paths;
    std::string expected;
    for (size_t i = 0; i < row.inputs.size(); ++i) {
      paths.push_back(env.file("in" + std::to_string(i)));
      testenv::write_file(paths.back(), row.inputs[i]);
      expected += row.inputs[i];
    }
    if (!row.expected.empty()) expected = row.expected;
    Request r;
    r.inputs(paths);
    r.output(env.file("out"));
    r.prim.function = 'c';
    r.prim.recform = row.recform;
    r.prim.fieldmode = row.fieldmode;
    r.prim.linedlmt = row.linedlmt;
    r.prim.reclen = row.reclen;
    ASSERT_EQ(r.init(), 0) << r.printed();
    SortContext* ctx = r.context();
    EXPECT_EQ(ctx->state, 5);
    EXPECT_EQ(ctx->input_count, row.records);
    EXPECT_EQ(ctx->output_count, row.records);
    EXPECT_EQ(ctx->final_output_count, row.records);
    EXPECT_EQ(ctx->record_sequence, 0u);  // nothing went through a sort
    EXPECT_EQ(r.term(), 0) << r.printed();
    EXPECT_EQ(r.rec.put_count, row.records);
    EXPECT_EQ(r.rec.get_count, row.records);
    EXPECT_TRUE(testenv::read_file(env.file("out")) == expected);
  }
}

// The request end's figures for the copy of 5 fixed records from two files
// of 2 and 3 records into one output file.
TEST(Copy, StatisticsOfFiveRecords) {
  Environment env;
  testenv::write_file(env.file("in1"), fixed_records(2, 80));
  testenv::write_file(env.file("in2"), fixed_records(3, 80, 'k'));
  Request r;
  r.inputs({env.file("in1"), env.file("in2")});
  r.output(env.file("out"));
  r.prim.function = 'c';
  r.prim.reclen = 80;
  r.prim.msglevel = 6;
  r.message_file(env.file("messages"));
  ASSERT_EQ(r.init(), 0) << r.printed();
  EXPECT_EQ(r.context()->input_slots[0], 2u);
  EXPECT_EQ(r.context()->input_slots[1], 3u);
  EXPECT_EQ(r.term(), 0) << r.printed();
  EXPECT_EQ(r.rec.put_count, 5u);
  EXPECT_EQ(r.rec.get_count, 5u);
  EXPECT_EQ(testenv::read_file(env.file("out")), fixed_records(2, 80) + fixed_records(3, 80, 'k'));

  const std::string text = testenv::read_file(env.file("messages"));
  const std::vector<std::string> in_order = {
      message(1047, env.file("in1").c_str(), "2"), message(1047, env.file("in2").c_str(), "3"),
      message(1044, "5"),
      message(1048, env.file("out").c_str(), "5"),
      message(1060, 2),  // one output block per input buffer
      message(1045, "5"),
  };
  size_t at = 0;
  for (const std::string& m : in_order) {
    size_t found = text.find(m, at);
    ASSERT_NE(found, std::string::npos) << m << "\n" << text;
    at = found + m.size();
  }
  EXPECT_NE(text.find("ELAPSED TIME of 0 phase is 0 : "), std::string::npos) << text;
}

TEST(Copy, SkipsLeadingRecordsPerInput) {
  struct Row {
    const char* name;
    uint8_t fieldmode;
    std::vector<uint32_t> skips;
    std::string expected;
    uint64_t records;
  };
  // Inputs: "aaaa bbbb cccc" and "dddd eeee" (fixed), or the same as lines.
  const Row rows[] = {
      {"fixed, skip 1 and 0", 0, {1, 0}, "bbbbccccddddeeee", 4},
      {"fixed, a skip count larger than the first input", 0, {5, 1}, "eeee", 1},
      {"text, skip 2 and 1", 244, {2, 1}, "cccc\neeee\n", 2},
      {"text, skip exactly the first input", 244, {3, 0}, "dddd\neeee\n", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Environment env;
    const bool text = row.fieldmode != 0;
    testenv::write_file(env.file("in1"), text ? "aaaa\nbbbb\ncccc\n" : "aaaabbbbcccc");
    testenv::write_file(env.file("in2"), text ? "dddd\neeee\n" : "ddddeeee");
    Request r;
    r.inputs({env.file("in1"), env.file("in2")});
    r.output(env.file("out"));
    r.prim.function = 'c';
    r.prim.recform = text ? 0 : 'f';
    r.prim.fieldmode = row.fieldmode;
    r.prim.linedlmt = 1;
    r.prim.reclen = text ? 8 : 4;
    Block skips(sizeof(InputSkipList) + row.skips.size() * sizeof(uint32_t));
    auto* list = skips.as<InputSkipList>();
    list->count = static_cast<uint32_t>(row.skips.size());
    for (size_t i = 0; i < row.skips.size(); ++i) list->skip[i] = row.skips[i];
    r.opt.skip_list = list;
    ASSERT_EQ(r.init(), 0) << r.printed();
    EXPECT_EQ(r.context()->input_count, row.records);
    EXPECT_EQ(r.term(), 0) << r.printed();
    EXPECT_EQ(r.rec.put_count, row.records);
    EXPECT_EQ(r.rec.get_count, row.records);
    EXPECT_EQ(testenv::read_file(env.file("out")), row.expected);
  }
}

TEST(Copy, RebuildsRecordsByReconstruction) {
  struct Row {
    const char* name;
    uint8_t fieldmode;
    uint32_t reclen;
    std::vector<ReconstructionItem> items;
    std::string input;
    std::string expected;
  };
  const Row rows[] = {
      // Fixed 6-byte records: bytes 4..5, a constant, bytes 0..1.
      {"fixed", 0, 6, {recon(240, 4, 2), recon(241, 0, 1, "-"), recon(240, 0, 2)}, "ab12XYcd34ZW",
       "XY-abZW-cd"},
      // Lines at fixed positions: from byte 2 to the end, a constant.
      {"text at fixed positions", 244, 16, {recon(244, 2, 0), recon(241, 0, 2, "<>")}, "abcdef\nxyz\n",
       "cdef<>\nz<>\n"},
      // Split fields joined by the field separator (one blank): field 1, field 0.
      {"split text", 243, 16, {recon(240, 1, 8), recon(240, 0, 8)}, "one two\nthree four\n",
       "two one\nfour three\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Environment env;
    testenv::write_file(env.file("in"), row.input);
    Request r;
    r.inputs({env.file("in")});
    r.output(env.file("out"));
    r.prim.function = 'c';
    r.prim.recform = row.fieldmode != 0 ? 0 : 'f';
    r.prim.fieldmode = row.fieldmode;
    r.prim.linedlmt = 1;
    r.prim.reclen = row.reclen;
    r.prim.optionfunc = 0x10;
    r.reconstruction(row.items);
    ASSERT_EQ(r.init(), 0) << r.printed();
    EXPECT_EQ(r.term(), 0) << r.printed();
    EXPECT_EQ(r.rec.put_count, 2u);
    EXPECT_EQ(r.rec.get_count, 2u);
    EXPECT_EQ(testenv::read_file(env.file("out")), row.expected);
  }
}

// Many rebuilt records fill several output buffers; each is written when
// it is full and the last one at the end.
TEST(Copy, RebuiltRecordsOverSeveralBuffers) {
  Environment env;
  const std::string input = fixed_records(30000, 100);
  testenv::write_file(env.file("in1"), input.substr(0, 1500000));
  testenv::write_file(env.file("in2"), input.substr(1500000));
  std::string expected;
  for (size_t p = 0; p < input.size(); p += 100) expected += input.substr(p + 90, 10) + input.substr(p, 60);
  Request r;
  r.inputs({env.file("in1"), env.file("in2")});
  r.output(env.file("out"));
  r.prim.function = 'c';
  r.prim.recform = 'f';
  r.prim.reclen = 100;
  r.prim.optionfunc = 0x10;
  r.reconstruction({recon(240, 90, 10), recon(240, 0, 60)});
  ASSERT_EQ(r.init(), 0) << r.printed();
  EXPECT_EQ(r.context()->output_count, 30000u);
  EXPECT_EQ(r.term(), 0) << r.printed();
  EXPECT_TRUE(testenv::read_file(env.file("out")) == expected);
}

// Input-side selection: the records move one by one; the dropped ones are
// counted, also when every record of the last buffer is dropped.
TEST(Copy, SelectsRecords) {
  struct Row {
    const char* name;
    uint8_t fieldmode;
    uint32_t reclen;
    std::vector<std::string> inputs;
    std::string expected;
    uint64_t read;
    uint64_t dropped;
  };
  std::string many_b;  // several buffers of records that are all dropped
  for (int i = 0; i < 30000; ++i) many_b += "b" + std::to_string(100000 + i).substr(0, 99) + std::string(93, '.');
  const Row rows[] = {
      {"fixed", 0, 4, {"a001b002a003", "c004a005"}, "a001a003a005", 5, 2},
      {"text", 244, 8, {"a1\nb2\naa3\n", "c4\n"}, "a1\naa3\n", 4, 2},
      {"fixed, the last input dropped whole", 0, 100, {std::string(100, 'a'), many_b}, std::string(100, 'a'), 30001,
       30000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Environment env;
    std::vector<std::string> paths;
    for (size_t i = 0; i < row.inputs.size(); ++i) {
      paths.push_back(env.file("in" + std::to_string(i)));
      testenv::write_file(paths.back(), row.inputs[i]);
    }
    Request r;
    r.inputs(paths);
    r.output(env.file("out"));
    r.prim.function = 'c';
    r.prim.recform = row.fieldmode != 0 ? 0 : 'f';
    r.prim.fieldmode = row.fieldmode;
    r.prim.linedlmt = 1;
    r.prim.reclen = row.reclen;
    r.prim.optionfunc = 0x08;
    r.prim.msglevel = 3;
    r.message_file(env.file("messages"));
    r.selection({setup_test::select_constant(0, 1, 161, r.keep("a"), 1)});
    ASSERT_EQ(r.init(), 0) << r.printed();
    EXPECT_EQ(r.context()->dropped_by_select, row.dropped);
    EXPECT_EQ(r.term(), 0) << r.printed();
    EXPECT_EQ(r.rec.put_count, row.read);
    EXPECT_EQ(r.rec.get_count, row.read - row.dropped);
    EXPECT_EQ(testenv::read_file(env.file("out")), row.expected);
    const std::string text = testenv::read_file(env.file("messages"));
    EXPECT_NE(text.find(message(1049, std::to_string(row.dropped).c_str())), std::string::npos) << text;
    EXPECT_NE(text.find(message(1046, std::to_string(row.dropped).c_str())), std::string::npos) << text;
  }
}

// Standard input: the copy reads nothing itself. With DRAVO_UNICODEBOM on,
// the reader drops a real mark and the output gets one; bytes that only
// start like a mark stay data; with the option off a mark is data.
TEST(Copy, StandardInputAndItsByteOrderMark) {
  struct Row {
    const char* name;
    bool option_on;
    std::string input;
    std::string expected;
    uint64_t records;
  };
  const std::string mark = "\xEF\xBB\xBF";
  const Row rows[] = {
      {"a real mark, option on", true, mark + "b\na\n", mark + "b\na\n", 2},
      {"no mark, option on", true, "abc\nd\n", "abc\nd\n", 2},
      {"the first byte of a mark only, option on", true, "\xEF" "bc\nd\n", "\xEF" "bc\nd\n", 2},
      {"a real mark, option off", false, mark + "b\na\n", mark + "b\na\n", 2},
      {"no mark, option off", false, "abc\nd\n", "abc\nd\n", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Environment env;
    if (row.option_on) env.set("DRAVO_UNICODEBOM", "ON");
    testenv::write_file(env.file("in"), row.input);
    ScopedStdin in(env.file("in"));
    Request r;
    r.output(env.file("out"));
    r.prim.function = 'c';
    r.prim.fileoprat = 0x40;
    r.prim.fieldmode = 244;
    r.prim.linedlmt = 1;
    r.prim.cdmode = 241;
    r.prim.reclen = 16;
    r.prim.msglevel = 4;
    r.message_file(env.file("messages"));
    ASSERT_EQ(r.init(), 0) << r.printed();
    EXPECT_EQ(r.term(), 0) << r.printed();
    EXPECT_EQ(r.rec.put_count, row.records);
    EXPECT_EQ(testenv::read_file(env.file("out")), row.expected);
    // Text copies report no per-input figures, only the totals.
    EXPECT_EQ(testenv::read_file(env.file("messages")).find(message(1047, "stdin", "2")), std::string::npos);
  }
}

// Standard output: UTF-8 text starts with its mark at once, and only once
// even when the input's mark also asks the outputs for one; fixed records
// get none.
TEST(Copy, StandardOutput) {
  struct Row {
    const char* name;
    uint8_t fieldmode;
    uint8_t cdmode;
    bool option_on;
    std::string input;
    std::string expected;
  };
  const std::string mark = "\xEF\xBB\xBF";
  const Row rows[] = {
      {"UTF-8 text", 244, 241, false, "b\na\n", mark + "b\na\n"},
      {"UTF-8 text whose input has a mark, option on", 244, 241, true, mark + "b\n", mark + "b\n"},
      {"ASCII text", 244, 0, false, "b\na\n", "b\na\n"},
      {"fixed records", 0, 241, false, "abcdefgh", "abcdefgh"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Environment env;
    if (row.option_on) env.set("DRAVO_UNICODEBOM", "ON");
    testenv::write_file(env.file("in"), row.input);
    Request r;
    r.inputs({env.file("in")});
    r.prim.function = 'c';
    r.prim.fileoprat = 0x20;
    r.prim.recform = row.fieldmode != 0 ? 0 : 'f';
    r.prim.fieldmode = row.fieldmode;
    r.prim.linedlmt = 1;
    r.prim.cdmode = row.cdmode;
    r.prim.reclen = 4;
    std::string written;
    {
      testenv::CaptureFd out(1);
      ASSERT_EQ(r.init(), 0) << r.printed();
      written = out.text();
    }
    EXPECT_EQ(written, row.expected);
    EXPECT_EQ(r.term(), 0) << r.printed();
  }
}

// UTF-16 lines are counted by whole characters: the bytes 0A 00 inside
// the characters U+0A41 U+4E00 ("41 0A 00 4E") are no line end.
TEST(Copy, CountsUtf16LinesByWholeCharacters) {
  Environment env;
  const std::string line = std::string("\x41\x0A\x00\x4E\x0A\x00", 6);
  testenv::write_file(env.file("in"), line + line + line);
  Request r;
  r.inputs({env.file("in")});
  r.output(env.file("out"));
  r.prim.function = 'c';
  r.prim.fieldmode = 244;
  r.prim.linedlmt = 1;
  r.prim.cdmode = 240;
  r.prim.reclen = 16;
  ASSERT_EQ(r.init(), 0) << r.printed();
  EXPECT_EQ(r.context()->input_count, 3u);
  EXPECT_EQ(r.term(), 0) << r.printed();
  EXPECT_EQ(r.rec.put_count, 3u);
  EXPECT_EQ(testenv::read_file(env.file("out")), line + line + line);
}

// A pump that hands over "no folder" during the set-up and cancels as soon
// as the run has begun (state 1).
int cancel_once_running(void* user) {
  auto* ctx = static_cast<SortContext*>(static_cast<DRVOREC*>(user)->request_handle);
  if (ctx->gui_temp_directory == nullptr) ctx->gui_temp_directory = "\x03";
  if (ctx->state == 1) ctx->cancel_requested = 1;
  return 1;
}

// A copy that the caller cancels during the run: result 1, no result code.
TEST(Copy, CancelledDuringTheRun) {
  Environment env;
  testenv::write_file(env.file("in"), fixed_records(10, 4));
  Request r;
  r.inputs({env.file("in")});
  r.output(env.file("out"));
  r.prim.function = 'c';
  r.prim.recform = 'f';
  r.prim.reclen = 4;
  dvx_set_message_pump(cancel_once_running, &r.rec);
  const int32_t result = r.init();
  dvx_set_message_pump(nullptr, nullptr);
  EXPECT_EQ(result, 1) << r.printed();
  EXPECT_EQ(r.rec.result_code, 0);
  EXPECT_EQ(r.context()->state, 1);
  EXPECT_EQ(r.term(), 1);  // closed before completion, no failure recorded
}

// An output list: the copy writes the first file; a later listed file that
// exists from an earlier run is emptied, a missing one is not created.
TEST(Copy, ListedOutputsTheCopyDoesNotReach) {
  Environment env;
  testenv::write_file(env.file("in"), "aaaabbbb");
  testenv::write_file(env.file("old"), "stale data");
  Request r;
  r.inputs({env.file("in")});
  r.output_list({env.file("out1"), env.file("old"), env.file("missing")});
  r.prim.function = 'c';
  r.prim.recform = 'f';
  r.prim.reclen = 4;
  ASSERT_EQ(r.init(), 0) << r.printed();
  EXPECT_EQ(r.term(), 0) << r.printed();
  EXPECT_EQ(testenv::read_file(env.file("out1")), "aaaabbbb");
  EXPECT_EQ(testenv::read_file(env.file("old")), "");
  EXPECT_FALSE(fs::exists(env.file("missing")));
}

// A file that cannot be read ends the copy with message 35 and the
// plug-in's detail code; the request end then closes what is open.
TEST(Copy, UnreadableInput) {
  Environment env;
  testenv::write_file(env.file("in"), "ab\nthe last line is too long for its separator");
  Request r;
  r.inputs({env.file("in")});
  r.output(env.file("out"));
  r.prim.function = 'c';
  r.prim.fieldmode = 244;
  r.prim.linedlmt = 1;
  r.prim.reclen = 8;
  EXPECT_EQ(r.init(), -1);
  EXPECT_EQ(r.rec.result_code, 200);
  EXPECT_NE(r.printed().find(message(35, env.file("in").c_str(), "record is longer than buffer")), std::string::npos)
      << r.printed();
  EXPECT_NE(r.context()->state, 5);
  EXPECT_EQ(r.term(), 0) << r.printed();
}

}  // namespace
}  // namespace test_setup_copy
