// Extended requests end to end through the load stub: drvoopen loads the
// build's engine library through the build tree's registry store, the
// engine reads and writes real files through the real native plug-in, and
// drvoclse ends the request. Several input groups and outputs, per-output
// reconstruction, selection and line delimiters, record and size limits
// that move an output on to the next file of its list, merge and copy, and
// a merge from standard input whose byte-order mark is checked only when
// DRAVO_UNICODEBOM asks for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/capture_fd.h"
#include "engine/api_ex/ex_harness.h"
#include "support/testenv.h"

namespace test_ex_api {
namespace {

using ex_test::ExRequest;
using ex_test::key_entry;
using ex_test::recon_constant;
using ex_test::recon_field;
using ex_test::select_constant;
using ex_test::sum_field;

// A private environment: the build's registry store, English messages,
// none of the engine's options, work folders in a temporary folder.
class Workspace {
 public:
  Workspace() {
    set("DRAVONIX_HKLM", DVX_E2E_REGISTRY);
    set("DRAVONIX_HKCU", dir_.file("hkcu.ini").c_str());
    set("LC_ALL", "C");
    set("LANG", "C");
    set("LC_MESSAGES", nullptr);
    for (const char* name : {"TMPKEEP", "TMPOPENMAX", "TOPYY", "COMPRESS", "CMPMARK", "CHKLEVEL", "TMPDIR",
                             "USERATTR", "COBFSYS_MODE", "SUMOVERCONT", "UNICODEBOM", "MINUSZERO", "VQL_EMPTY",
                             "ERRCODE", "MSGLEVEL", "MSGFILE", "MSGOUT", "MEMSIZE", "EVENTLOG"}) {
      set((std::string("DRAVO_") + name).c_str(), nullptr);
      set((std::string("DVDBG_") + name).c_str(), nullptr);
    }
    set("TEMP", dir_.path().c_str());
  }
  void set(const char* name, const char* value) { guards_.emplace_back(std::make_unique<testenv::ScopedEnv>(name, value)); }
  std::string file(const std::string& name) const { return dir_.file(name); }
  void write(const std::string& name, const std::string& bytes) const { testenv::write_file(file(name), bytes); }
  std::string read(const std::string& name) const { return testenv::read_file(file(name)); }

 private:
  testenv::TempDir dir_;
  std::vector<std::unique_ptr<testenv::ScopedEnv>> guards_;
};

// One request through drvoopen and drvoclse.
class Api : public ExRequest {
 public:
  int32_t open() {
    finish();
    testenv::CaptureFd capture(2);
    const int32_t r = drvoopen(DRVO_WORD_2020, &func, &prim, &rec, key, &file, &opt);
    printed_ += capture.text();
    return r;
  }
  int32_t close() {
    testenv::CaptureFd capture(2);
    const int32_t r = drvoclse(DRVO_WORD_2020, &func, &prim, &rec);
    printed_ += capture.text();
    return r;
  }
  const std::string& printed() const { return printed_; }
  // One record through the put slot; its answer.
  int32_t put(const std::string& bytes) {
    rec.record = const_cast<char*>(bytes.data());
    rec.record_length = static_cast<uint32_t>(bytes.size());
    rec.request_status = DRVO_REQUEST_RECORD;
    return func.put(&rec);
  }
  // The end of the input through the put slot; its answer.
  int32_t end_puts() {
    rec.request_status = DRVO_REQUEST_END;
    rec.record = nullptr;
    rec.record_length = 0;
    return func.put(&rec);
  }
  // Every record the get slot hands out (at most `most` calls), joined;
  // a negative answer fails the test.
  std::string get_all(int most = 10) {
    std::string got;
    for (int i = 0; i < most; ++i) {
      const int32_t answer = func.get(&rec);
      EXPECT_GE(answer, 0) << printed_;
      if (answer != 0) break;
      got.append(static_cast<const char*>(rec.record), rec.record_length);
    }
    return got;
  }
  ~Api() {
    if (func.module != nullptr || rec.request_handle != nullptr) close();
  }

 private:
  std::string printed_;
};

std::string records(const std::string& letters, size_t width = 4) {
  std::string out;
  for (char c : letters) out += std::string(width, c);
  return out;
}

TEST(ExApi, SeveralInputGroupsToSeveralOutputs) {
  Workspace w;
  w.write("a1", records("dg"));
  w.write("a2", records("b"));
  w.write("b1", records("fcea"));
  Api r;
  r.prim.reclen = 4;
  r.input({w.file("a1"), w.file("a2")}, 4);
  r.input({w.file("b1")}, 4);
  r.output({w.file("o1")});
  r.output({w.file("o2")});
  ASSERT_EQ(r.open(), 0) << r.printed();
  EXPECT_EQ(r.rec.result_code, 0);
  EXPECT_EQ(r.close(), 0) << r.printed();
  EXPECT_EQ(w.read("o1"), records("abcdefg"));
  EXPECT_EQ(w.read("o2"), records("abcdefg"));
}

TEST(ExApi, PerOutputReconstructionAndDescendingKey) {
  Workspace w;
  w.write("in", "a1xYb2xZc3xW");
  Api r;
  r.prim.reclen = 4;
  r.keys({key_entry(3, 1, 161, 0x20)});
  r.input({w.file("in")}, 4);
  r.output({w.file("plain")});
  DVOUTFILE_ATTR& rebuilt = r.output({w.file("rebuilt")});
  rebuilt.reconstruction = r.reconstruction({recon_field(3, 1), recon_constant("-", 1), recon_field(0, 2)});
  ASSERT_EQ(r.open(), 0) << r.printed();
  EXPECT_EQ(r.close(), 0) << r.printed();
  EXPECT_EQ(w.read("plain"), "b2xZa1xYc3xW");
  EXPECT_EQ(w.read("rebuilt"), "Z-b2Y-a1W-c3");
}

TEST(ExApi, TextOutputsWithTheirOwnLineDelimiters) {
  Workspace w;
  w.write("in", "pear\napple\nfig\n");
  Api r;
  r.prim.recform = 0;
  r.prim.fieldmode = 244;
  r.prim.reclen = 16;
  r.input({w.file("in")}, 16);
  r.output({w.file("lf")});
  r.output({w.file("crlf")}).linedlmt = 3;
  ASSERT_EQ(r.open(), 0) << r.printed();
  EXPECT_EQ(r.close(), 0) << r.printed();
  EXPECT_EQ(w.read("lf"), "apple\nfig\npear\n");
  EXPECT_EQ(w.read("crlf"), "apple\r\nfig\r\npear\r\n");
}

TEST(ExApi, LimitsMoveEachOutputOnToItsNextFile) {
  Workspace w;
  w.write("in", records("edcbaedcba"));
  Api r;
  r.prim.reclen = 4;
  r.input({w.file("in")}, 4);
  DVOUTFILE_ATTR& by_count = r.output({w.file("c1"), w.file("c2"), w.file("c3"), w.file("c4")});
  by_count.max_records = 4;
  DVOUTFILE_ATTR& by_size = r.output({w.file("s1"), w.file("s2")});
  by_size.max_size = 28;  // seven 4-byte records
  r.output({w.file("whole")});
  w.write("c4", "old contents");
  ASSERT_EQ(r.open(), 0) << r.printed();
  EXPECT_EQ(r.close(), 0) << r.printed();
  EXPECT_EQ(w.read("c1"), records("aabb"));
  EXPECT_EQ(w.read("c2"), records("ccdd"));
  EXPECT_EQ(w.read("c3"), records("ee"));
  EXPECT_EQ(w.read("c4"), "");  // a listed file the output never reached is emptied
  EXPECT_EQ(w.read("s1"), records("aabbccd"));
  EXPECT_EQ(w.read("s2"), records("dee"));
  EXPECT_EQ(w.read("whole"), records("aabbccddee"));
}

TEST(ExApi, TooFewFilesForTheLimitFailTheRequest) {
  Workspace w;
  w.write("in", records("cba"));
  Api r;
  r.prim.reclen = 4;
  r.input({w.file("in")}, 4);
  r.output({w.file("x1"), w.file("x2")}).max_records = 1;
  EXPECT_EQ(r.open(), -1);
  EXPECT_EQ(r.rec.result_code, 201);
  EXPECT_NE(r.printed().find("Not enough output file after"), std::string::npos) << r.printed();
  r.close();
}

TEST(ExApi, PerOutputSelection) {
  Workspace w;
  w.write("in", "a1b2a3b4");
  Api r;
  r.prim.reclen = 2;
  r.input({w.file("in")}, 2);
  r.output({w.file("only_a")}).selection = r.selection({select_constant(0, 1, 161, "a", 1)});
  r.output({w.file("all")});
  ASSERT_EQ(r.open(), 0) << r.printed();
  EXPECT_EQ(r.close(), 0) << r.printed();
  EXPECT_EQ(w.read("only_a"), "a1a3");
  EXPECT_EQ(w.read("all"), "a1a3b2b4");
}

TEST(ExApi, MergeOfPresortedGroups) {
  Workspace w;
  w.write("m1", records("acf"));
  w.write("m2", records("bd"));
  w.write("m3", records("eg"));
  Api r;
  r.prim.function = 'm';
  r.prim.reclen = 4;
  r.prim.input_string = 3;
  r.input({w.file("m1"), w.file("m2")}, 4);
  r.input({w.file("m3")}, 4);
  r.output({w.file("o1"), w.file("o2")}).max_records = 4;
  r.output({w.file("all")});
  r.output({w.file("short")}).reconstruction = r.reconstruction({recon_field(0, 1)});
  r.output({w.file("not_c")}).selection = r.selection({select_constant(0, 1, 161, "c", 1, 210)});
  ASSERT_EQ(r.open(), 0) << r.printed();
  EXPECT_EQ(r.close(), 0) << r.printed();
  EXPECT_EQ(w.read("o1"), records("abcd"));
  EXPECT_EQ(w.read("o2"), records("efg"));
  EXPECT_EQ(w.read("all"), records("abcdefg"));
  EXPECT_EQ(w.read("short"), "abcdefg");
  EXPECT_EQ(w.read("not_c"), records("abdefg"));
}

TEST(ExApi, CopyKeepsTheInputOrder) {
  Workspace w;
  w.write("c1", records("zy"));
  w.write("c2", records("x"));
  Api r;
  r.prim.function = 'c';
  r.prim.reclen = 4;
  r.input({w.file("c1")}, 4);
  r.input({w.file("c2")}, 4);
  r.output({w.file("p1"), w.file("p2")}).max_size = 8;
  r.output({w.file("short")}).reconstruction = r.reconstruction({recon_field(0, 1)});
  ASSERT_EQ(r.open(), 0) << r.printed();
  EXPECT_EQ(r.close(), 0) << r.printed();
  EXPECT_EQ(w.read("p1"), records("zy"));
  EXPECT_EQ(w.read("p2"), records("x"));
  EXPECT_EQ(w.read("short"), "zyx");
  EXPECT_EQ(r.rec.put_count, 3u);
  EXPECT_EQ(r.rec.get_count, 3u);
}

// Standard input of a merge: nothing is read when it is taken; the native
// reader drops a byte-order mark only when one is expected (the option on)
// and present, and keeps any other leading bytes as data.
TEST(ExApi, MergeFromStandardInputAndTheByteOrderMark) {
  struct Case {
    const char* name;
    const char* option;       // DRAVO_UNICODEBOM
    std::string input;
    std::string output;
  };
  const std::string mark = "\xEF\xBB\xBF";
  const Case cases[] = {
      {"option off: the first bytes are data", "OFF", "abc\nabd\n", "abc\nabd\n"},
      {"option off: a mark stays data", "OFF", mark + "x\n" + mark + "y\n", mark + "x\n" + mark + "y\n"},
      {"option on, no mark: nothing dropped", "ON", "abc\nabd\n", "abc\nabd\n"},
      {"option on, a mark: dropped and written again", "ON", mark + "abc\nabd\n", mark + "abc\nabd\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace w;
    w.set("DRAVO_UNICODEBOM", c.option);
    w.write("stdin", c.input);
    const int saved = dup(0);
    const int fd = open(w.file("stdin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    dup2(fd, 0);
    ::close(fd);
    Api r;
    r.prim.function = 'm';
    r.prim.recform = 0;
    r.prim.fieldmode = 244;
    r.prim.cdmode = 241;
    r.prim.reclen = 16;
    r.prim.input_string = 1;
    r.input({}, 16);
    r.output({w.file("out")});
    const int32_t opened = r.open();
    const int32_t closed = r.close();
    dup2(saved, 0);
    ::close(saved);
    ASSERT_EQ(opened, 0) << r.printed();
    EXPECT_EQ(closed, 0) << r.printed();
    EXPECT_EQ(w.read("out"), c.output);
  }
}

TEST(ExApi, RefusalsComeBackThroughTheStub) {
  Workspace w;
  w.write("in", records("ab"));
  Api r;
  r.prim.reclen = 4;
  r.input({w.file("in")}, 4);
  r.input({w.file("in")}, 8);
  r.output({w.file("out")});
  EXPECT_EQ(r.open(), -1);
  EXPECT_EQ(r.rec.result_code, 111);
  EXPECT_NE(r.printed().find("The mistake is found in record length after the input process."), std::string::npos)
      << r.printed();
  EXPECT_EQ(r.close(), 0);
}

TEST(ExApi, SummationAndEqualKeyChoices) {
  struct Case {
    const char* name;
    std::function<void(Api&)> options;
    std::string output;
  };
  const Case cases[] = {
      {"summation of a zoned field",
       [](Api& r) { r.opt.summation = r.summation({sum_field(2, 2, 167)}); }, "a104b102c101"},
      {"suppression keeps the first", [](Api& r) { r.opt.optfunc = 0xB2; r.opt.outrecpos = 0xA1; },
       "a101b102c101"},
      {"suppression keeps the last", [](Api& r) { r.opt.optfunc = 0xB2; r.opt.outrecpos = 0xA2; },
       "a302b102c101"},
      {"equal keys keep the input order", [](Api& r) { r.opt.optfunc = 0xB1; }, "a101a201a302b102c101"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace w;
    w.write("in", "c101a101b102a201a302");
    Api r;
    r.prim.reclen = 4;
    r.keys({key_entry(0, 1, 161)});
    r.input({w.file("in")}, 4);
    r.output({w.file("out")});
    c.options(r);
    ASSERT_EQ(r.open(), 0) << r.printed();
    EXPECT_EQ(r.close(), 0) << r.printed();
    EXPECT_EQ(w.read("out"), c.output);
  }
}

TEST(ExApi, InputSideSelectionAndReconstructionOfTheGroups) {
  Workspace w;
  w.write("g1", "a123x999");
  w.write("g2", "b456x000c789");
  Api r;
  r.prim.reclen = 4;
  // One selection and one reconstruction block serve both groups.
  ExSelectionCondition not_x = select_constant(0, 1, 161, "x", 1, 210);
  const ExSelectionBlock* selection = r.selection({not_x});
  const ExReconstructionBlock* rebuild = r.reconstruction({recon_field(1, 3)});
  for (const char* name : {"g1", "g2"}) {
    DVINFILE_ATTR& attr = r.input({w.file(name)}, 4);
    attr.selection = selection;
    attr.reconstruction = rebuild;
  }
  r.output({w.file("out")});
  ASSERT_EQ(r.open(), 0) << r.printed();
  EXPECT_EQ(r.close(), 0) << r.printed();
  EXPECT_EQ(w.read("out"), "123456789");
}

TEST(ExApi, SplitTextOutputRebuiltFromItsFields) {
  Workspace w;
  w.write("in", "pear 3\napple 1\nfig 2\n");
  Api r;
  r.prim.recform = 0;
  r.prim.fieldmode = 243;
  r.prim.reclen = 32;
  r.keys({key_entry(1, 4, 161)});
  r.input({w.file("in")}, 32);
  r.output({w.file("plain")});
  r.output({w.file("swapped")}).reconstruction = r.reconstruction({recon_field(1, 8), recon_field(0, 8)});
  ASSERT_EQ(r.open(), 0) << r.printed();
  EXPECT_EQ(r.close(), 0) << r.printed();
  EXPECT_EQ(w.read("plain"), "apple 1\nfig 2\npear 3\n");
  EXPECT_EQ(w.read("swapped"), "1 apple\n2 fig\n3 pear\n");
}

// Records the caller puts and gets, with operations on the put records.
TEST(ExApi, CallerPutsAndGetsRecords) {
  Workspace w;
  Api r;
  r.prim.reclen = 4;
  r.prim.recoprat = 0x01 | 0x02;
  PutSideOperations put{};
  put.selection = r.selection({select_constant(0, 1, 161, "x", 1, 210)});
  put.reconstruction = r.reconstruction({recon_field(2, 2), recon_field(0, 2)});
  r.rec.put_side_operations = &put;
  ASSERT_EQ(r.open(), 0) << r.printed();
  for (const char* record : {"d1zz", "xxxx", "b2yy", "c3ww"}) ASSERT_EQ(r.put(record), 0) << r.printed();
  ASSERT_GE(r.end_puts(), 0) << r.printed();
  EXPECT_EQ(r.get_all(), "wwc3yyb2zzd1");
  EXPECT_EQ(r.close(), 0) << r.printed();
}

// A sort larger than its memory goes through work files; every output
// still gets every record, and the divided output splits at its limit.
TEST(ExApi, SortThroughWorkFilesToSeveralOutputs) {
  Workspace w;
  std::vector<std::string> list;
  uint32_t x = 12345;
  std::string input;
  for (int i = 0; i < 200000; ++i) {
    x = x * 1103515245u + 12345u;
    char record[17];
    std::snprintf(record, sizeof record, "%010u%06d", x, i);
    list.emplace_back(record, 16);
    input += list.back();
  }
  std::sort(list.begin(), list.end());
  std::string sorted;
  for (const std::string& rec : list) sorted += rec;
  w.write("in", input);
  Api r;
  r.prim.reclen = 16;
  r.prim.memsize = 2 * 1024 * 1024;
  r.keys({key_entry(0, 10, 161)});
  r.opt.optfunc = 0xB1;  // equal keys keep their input order, as the comparison above
  r.input({w.file("in")}, 16);
  r.output({w.file("d1"), w.file("d2"), w.file("d3")}).max_records = 80000;
  r.output({w.file("whole")});
  ASSERT_EQ(r.open(), 0) << r.printed();
  EXPECT_EQ(r.close(), 0) << r.printed();
  EXPECT_EQ(w.read("whole"), sorted);
  EXPECT_EQ(w.read("d1") + w.read("d2") + w.read("d3"), sorted);
  EXPECT_EQ(w.read("d1").size(), 80000u * 16);
  EXPECT_EQ(w.read("d2").size(), 80000u * 16);
}

// Standard input and standard output as the single input group and the
// single output of a sort.
TEST(ExApi, SortFromStandardInputToStandardOutput) {
  Workspace w;
  w.write("stdin", "pear\napple\nfig\n");
  const int saved = dup(0);
  const int fd = open(w.file("stdin").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  dup2(fd, 0);
  ::close(fd);
  Api r;
  r.prim.recform = 0;
  r.prim.fieldmode = 244;
  r.prim.reclen = 16;
  r.input({}, 16);
  r.output({});
  int32_t opened;
  std::string out;
  {
    testenv::CaptureFd capture(1);
    opened = r.open();
    out = capture.text();
  }
  dup2(saved, 0);
  ::close(saved);
  ASSERT_EQ(opened, 0) << r.printed();
  EXPECT_EQ(r.close(), 0) << r.printed();
  EXPECT_EQ(out, "apple\nfig\npear\n");
}

TEST(ExApi, Utf16TextWithItsOwnDelimiterPerOutput) {
  Workspace w;
  const std::string lf("\n\0", 2);
  w.write("in", std::string("b\0", 2) + lf + std::string("a\0", 2) + lf);
  Api r;
  r.prim.recform = 0;
  r.prim.fieldmode = 244;
  r.prim.cdmode = 240;
  r.prim.reclen = 16;
  r.input({w.file("in")}, 16);
  r.output({w.file("lf")});
  r.output({w.file("crlf")}).linedlmt = 3;
  ASSERT_EQ(r.open(), 0) << r.printed();
  EXPECT_EQ(r.close(), 0) << r.printed();
  EXPECT_EQ(w.read("lf"), std::string("a\0", 2) + lf + std::string("b\0", 2) + lf);
  const std::string crlf("\r\0\n\0", 4);
  EXPECT_EQ(w.read("crlf"), std::string("a\0", 2) + crlf + std::string("b\0", 2) + crlf);
}

// An extended request names no record separator: the first line the caller
// puts decides it, whichever entry the put slot holds, and the lines come
// back sorted with it.
TEST(ExApi, CallerPutsTextLinesWithoutANamedSeparator) {
  struct Row {
    const char* name;
    uint8_t put_bits;                // 0x01 one line per call, 0x04 blocks
    const char* check_level;         // DRAVO_CHKLEVEL, or nullptr
    std::vector<std::string> puts;   // what each put call hands over
    std::string sorted;              // every line the gets hand out
  };
  const Row rows[] = {
      {"one LF line per call", 0x01, nullptr, {"pear\n", "apple\n", "fig\n"}, "apple\nfig\npear\n"},
      {"CR LF lines in blocks", 0x04, nullptr, {"pear\r\napple\r\n", "fig\r\n"}, "apple\r\nfig\r\npear\r\n"},
      {"one line per call through the checked entry", 0x01, "1", {"pear\n", "apple\n", "fig\n"},
       "apple\nfig\npear\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Workspace w;
    if (row.check_level != nullptr) w.set("DRAVO_CHKLEVEL", row.check_level);
    Api r;
    r.prim.recform = 0;
    r.prim.fieldmode = 244;
    r.prim.reclen = 16;
    r.prim.recoprat = static_cast<uint8_t>(row.put_bits | 0x02);
    ASSERT_EQ(r.open(), 0) << r.printed();
    for (const std::string& bytes : row.puts) ASSERT_EQ(r.put(bytes), 0) << r.printed();
    ASSERT_EQ(r.end_puts(), 1) << r.printed();
    EXPECT_EQ(r.get_all(), row.sorted);
    EXPECT_EQ(r.rec.put_count, 3u);
    EXPECT_EQ(r.close(), 0) << r.printed();
  }
}

}  // namespace
}  // namespace test_ex_api
