// dravo -P on real files: stored requests of the windowed front end run
// through the engine library and the native plug-in. Each case compares
// the output bytes with the order, selection, sums or rebuilt records the
// request asks for: computed here, or, where the command line can say the
// same, produced by the same command from its options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/dravo/proc_file.h"
#include "e2e/e2e_support.h"

namespace test_dravo_procfile {
namespace {

using dravotest::ProcFile;
using e2e::RunResult;
using e2e::Workspace;

// A sort of the text file "in" (CR LF lines, fixed positions) into "out".
ProcFile text_request(const std::string& keys, const std::string& record_length) {
  ProcFile f = dravotest::good_request();
  f.set("Sort", "InputFiles", "in")
      .set("Sort", "OutputFile", "out")
      .set("Sort", "Keys", keys)
      .set("Sort", "InputFileFormat", "Text")
      .set("Sort", "OutputFileFormat", "Text")
      .set("Sort", "RecordLength", record_length);
  return f;
}

// A sort of the file "in" of fixed binary records into "out".
ProcFile binary_request(const std::string& keys, int record_length) {
  ProcFile f = dravotest::good_request();
  f.set("Sort", "InputFiles", "in")
      .set("Sort", "OutputFile", "out")
      .set("Sort", "Keys", keys)
      .set("Sort", "RecordLength", std::to_string(record_length));
  return f;
}

RunResult run_request(const Workspace& ws, const ProcFile& file) {
  ws.write("request.ini", file.text());
  return ws.run("dravo", {"-P", "request.ini"});
}

std::string lines(const std::vector<std::string>& items, const std::string& end = "\r\n") {
  std::string out;
  for (const std::string& s : items) out += s + end;
  return out;
}

TEST(DravoProcfile, SortsTextRecordsByTheStoredKeysAndOrder) {
  Workspace ws;
  const std::vector<std::string> records = {"pear 3", "fig  1", "kiwi 2", "apple9", "date 2", "lime 7"};
  ws.write("in", lines(records));

  RunResult r = run_request(ws, text_request("0.4asc", "20"));
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(ws.read("out"), e2e::sort_lines_by(lines(records), 0, 4, false, "\r\n"));

  // A descending key, and the reverse order of the whole sort.
  ASSERT_EQ(run_request(ws, text_request("5.1ascr", "20")).exit_code, 0);
  EXPECT_EQ(ws.read("out"), e2e::sort_lines_by(lines(records), 5, 1, true, "\r\n"));
  // Reverse order applies to a sort of whole records (no key items).
  ASSERT_EQ(run_request(ws, text_request("", "20").set("Dravomat", "Order", "Reverse")).exit_code, 0);
  EXPECT_EQ(ws.read("out"), e2e::sort_lines_by(lines(records), 0, 20, true, "\r\n"));

  // LF lines with RecordSeparator LF.
  ws.write("in", lines(records, "\n"));
  ASSERT_EQ(run_request(ws, text_request("0.4asc", "20").set("Dravomat", "RecordSeparator", "LF")).exit_code, 0);
  EXPECT_EQ(ws.read("out"), e2e::sort_lines_by(lines(records, "\n"), 0, 4, false));
}

TEST(DravoProcfile, TheLetterNComparesKeysAndConditionsAsNumbers) {
  Workspace ws;
  const std::vector<int> values = {-5, 10, 9, 3, -12, 0, 100, -6, 7};
  std::vector<std::string> records;
  for (int v : values) {
    char text[16];
    std::snprintf(text, sizeof text, "%-4d|", v);
    records.push_back(text);
  }
  ws.write("in", lines(records));

  // Numbers, not characters: -12 before -6 before -5 ... before 100.
  RunResult r = run_request(ws, text_request("0.4ascn", "10"));
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  std::vector<int> sorted = values;
  std::stable_sort(sorted.begin(), sorted.end());
  std::vector<std::string> want;
  for (int v : sorted) {
    char text[16];
    std::snprintf(text, sizeof text, "%-4d|", v);
    want.push_back(text);
  }
  EXPECT_EQ(ws.read("out"), lines(want));

  // The same comparison in a condition: above -6 as a number.
  r = run_request(ws, text_request("0.4ascn", "10")
                          .set("Sort", "Select", "0.4ascn.gt.'-6'")
                          .set("Sort", "SelectCond", "OR"));
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  want.erase(want.begin(), want.begin() + 2);   // -12 and -6 are dropped
  EXPECT_EQ(ws.read("out"), lines(want));
}

TEST(DravoProcfile, SelectionsCombinedByOrAndAndExpressions) {
  Workspace ws;
  std::string data;
  std::vector<std::string> records;
  for (int i = 0; i < 40; ++i) {
    char rec[16];
    std::snprintf(rec, sizeof rec, "%c%c%03d\n", 'A' + i % 3, 'x' + i % 2, (i * 37) % 101);
    records.push_back(rec);
    data += rec;
  }
  ws.write("in", data);
  auto kept = [&](auto keep) {
    std::vector<std::string> out;
    for (const std::string& r : records) {
      if (keep(r)) out.push_back(r);
    }
    std::stable_sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
      return a.substr(2, 3) < b.substr(2, 3);
    });
    std::string joined;
    for (const std::string& r : out) joined += r;
    return joined;
  };
  auto run_select = [&](const std::string& select, const std::string& cond) {
    ProcFile f = binary_request("2.3zdl", 6);
    f.set("Sort", "Select", select).set("Sort", "SelectCond", cond).set("Dravomat", "EqualKey", "FIFO");
    RunResult r = run_request(ws, f);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    return ws.read("out");
  };

  const std::string three = "0.1asc.eq.'A' 0.1asc.eq.'B' 1.1asc.eq.x79";
  EXPECT_EQ(run_select(three, "OR"),
            kept([](const std::string& r) { return r[0] == 'A' || r[0] == 'B' || r[1] == 'y'; }));
  EXPECT_EQ(run_select("0.1asc.ne.'A',1.1asc.eq.'x'", "and"),
            kept([](const std::string& r) { return r[0] != 'A' && r[1] == 'x'; }));
  EXPECT_EQ(run_select(three, "(C1|C2)&C3"),
            kept([](const std::string& r) { return (r[0] == 'A' || r[0] == 'B') && r[1] == 'y'; }));
  EXPECT_EQ(run_select(three + " 2.3zdl.lt.d50", "C1&C4|C3"),
            kept([](const std::string& r) { return (r[0] == 'A' && std::stoi(r.substr(2, 3)) < 50) || r[1] == 'y'; }));
}

TEST(DravoProcfile, SummationSumsEveryFieldOfTheSumValue) {
  Workspace ws;
  std::string data;
  for (int i = 0; i < 30; ++i) {
    char rec[16];
    std::snprintf(rec, sizeof rec, "K%d%03d%03d\n", i % 3, i, 2 * i + 1);
    data += rec;
  }
  ws.write("in", data);
  ws.write("copy", data);

  // Fields joined by a comma without a blank are two fields, as on the
  // command line.
  RunResult r = run_request(ws, binary_request("0.2asc", 9).set("Sort", "Sum", "2.3zdl,5.3zdl"));
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string stored = ws.read("out");
  EXPECT_EQ(stored.size(), 27u);

  r = ws.run("dravo", {"-s", "-Z", "f", "-z", "9", "-0.2asc", "-g", "2.3zdl,5.3zdl", "-o", "cmdline", "copy"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(stored, ws.read("cmdline"));
  r = ws.run("dravo", {"-s", "-Z", "f", "-z", "9", "-0.2asc", "-g", "2.3zdl", "-o", "first", "copy"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(stored, ws.read("first"));
}

TEST(DravoProcfile, ReconstructionRebuildsEveryRecord) {
  Workspace ws;
  std::string data;
  std::string want;
  for (int i = 0; i < 12; ++i) {
    char rec[16];
    std::snprintf(rec, sizeof rec, "%02d%c%c%c\n", (i * 7) % 12, 'a' + i, 'b' + i, 'c' + i);
    data += rec;
  }
  ws.write("in", data);
  // Sorted by the two digits, then: the digits, an X, -12 zoned in four
  // bytes, the three letters, the 'a b' text padded to four, 0x21.
  for (int k = 0; k < 12; ++k) {
    for (size_t at = 0; at < data.size(); at += 6) {
      if (std::stoi(data.substr(at, 2)) != k) continue;
      want += data.substr(at, 2) + "X001R" + data.substr(at + 2, 3) + "a b !";
    }
  }
  RunResult r = run_request(ws, binary_request("0.2asc", 6).set("Sort", "Reconstruct",
                                                                 "0.2 'X'.1asc d-12.4zdl 2.3 'a b'.4asc x21.1asc"));
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(ws.read("out"), want);
}

// The col keys of a stored request share one table of zero weights that
// only its collating items change: a byte no item names weighs 0, so
// equal-weighing records keep their input order (FIFO).
TEST(DravoProcfile, CollatingItemsWeighColKeysOnATableOfZeros) {
  struct Row {
    const char* keys;
    const char* input;
    const char* expected;
  };
  const Row rows[] = {
      // Without items every record is equal on the key.
      {"0.1col", "b\na\nc\n", "b\na\nc\n"},
      // A weighs 0x61, a 0x41, everything else 0.
      {"-x4161,6141 0.1col", "b\nA\nZ\na\nB\n", "b\nZ\nB\na\nA\n"},
      // The second key decides where the col key weighs all alike.
      {"0.1col,1.1asc", "b2\na1\nc0\n", "c0\na1\nb2\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys);
    Workspace ws;
    ws.write("in", row.input);
    const int length = row.input[1] == '\n' ? 2 : 3;
    RunResult r = run_request(ws, binary_request(row.keys, length).set("Dravomat", "EqualKey", "FIFO"));
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(ws.read("out"), row.expected);
  }
}

TEST(DravoProcfile, MergeCopyAndSplitFields) {
  Workspace ws;
  ws.write("a b.txt", "apple\r\ncherry\r\nmango\r\n");
  ws.write("c.txt", "banana\r\ndate\r\nzucchini\r\n");
  ProcFile merge = text_request("0.3asc", "12");
  merge.set("Dravomat", "Proc", "Merge")
      .set("Merge", "InputFiles", "/\"a b.txt\" c.txt")
      .set("Merge", "OutputFile", "merged")
      .set("Merge", "Keys", "0.3asc")
      .set("Merge", "InputFileFormat", "Text")
      .set("Merge", "OutputFileFormat", "Text")
      .set("Merge", "RecordLength", "12");
  RunResult r = run_request(ws, merge);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(ws.read("merged"), "apple\r\nbanana\r\ncherry\r\ndate\r\nmango\r\nzucchini\r\n");

  // Copy keeps the input order; its selection still applies.
  ProcFile copy = merge;
  copy.set("Dravomat", "Proc", "Copy")
      .set("Copy", "InputFiles", "c.txt")
      .set("Copy", "OutputFile", "copied")
      .set("Copy", "InputFileFormat", "Text")
      .set("Copy", "OutputFileFormat", "Text")
      .set("Copy", "RecordLength", "12")
      .set("Copy", "Select", "0.1asc.ne.'d'")
      .set("Copy", "SelectCond", "OR");
  r = run_request(ws, copy);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(ws.read("copied"), "banana\r\nzucchini\r\n");

  // Split fields: the key is the second field after the separator ','.
  ws.write("in", "x,pear,1\r\ny,fig,2\r\nz,apple,3\r\n");
  ProcFile split = text_request("1.5asc", "20");
  split.set("Dravomat", "FieldPosition", "Field").set("Dravomat", "FieldSeparator", "c','");
  r = run_request(ws, split);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(ws.read("out"), "z,apple,3\r\ny,fig,2\r\nx,pear,1\r\n");
  r = ws.run("dravo", {"-T", "flt", "-t", ",", "-z", "20", "-1.5asc", "-L", "cl", "-o", "cmdline", "in"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(ws.read("out"), ws.read("cmdline"));
}

TEST(DravoProcfile, AHugeMemorySizeIsCappedNotWrapped) {
  Workspace ws;
  ws.write("in", "b\r\na\r\nc\r\n");
  // 4194305 KB would wrap to 1 KB in 32 bits; capped it is the largest size.
  RunResult r = run_request(ws, text_request("0.1asc", "10").set("Dravomat", "MemorySize", "4194305"));
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(ws.read("out"), "a\r\nb\r\nc\r\n");
  // The command line's -y 1 shows what 1 KB would have done.
  EXPECT_EQ(ws.run("dravo", {"-y", "1", "-z", "10", "-1.1asc", "-L", "cl", "-o", "small", "in"}).exit_code, 1);
}

// A stored request that fails says why: the reader's notice on standard
// output and message 4 naming -P for a fault of the file, the engine's
// message for a fault it finds. Statistics and the banner stay hidden, and
// DVDBG_MSGLEVEL still sets the level (0: nothing but the exit code).
TEST(DravoProcfile, AFailingRequestSaysWhyAndNothingElse) {
  struct Row {
    const char* name;
    ProcFile request;
    const char* msglevel;   // DVDBG_MSGLEVEL, or nullptr
    std::string out;
    std::string err;        // all of standard error, or with banner the message inside it
    bool banner = false;    // level 3: the banner around the message
  };
  const Row rows[] = {
      {"invalid value", text_request("0.1asc", "10").set("Dravomat", "EqualKey", "Twice"), nullptr,
       "In the key EqualKey in the file, value (Twice) is incident.\n", "Invalid option (-P) is specified.\r\n"},
      {"missing key", text_request("0.1asc", "10").drop("Sort", "OutputFile"), nullptr,
       "In the [Sort] section in the file, key OutputFile does not exist.\n", "Invalid option (-P) is specified.\r\n"},
      // A failure without a notice: only message 4.
      {"bad kanji group", text_request("0.1ascm M tel", "10"), nullptr, "", "Invalid option (-P) is specified.\r\n"},
      // Faults the engine finds, after the reader succeeded.
      {"sum outside the rebuilt record",
       binary_request("0.4asc", 20).set("Sort", "Reconstruct", "0.8 9.5").set("Sort", "Sum", "9.5asc"), nullptr, "",
       "The mistake is found in the summation-field(0) specification.\r\n"},
      {"missing input", text_request("0.1asc", "10").set("Sort", "InputFiles", "nothere"), nullptr, "",
       "File(nothere) does not exist.\r\n"},
      {"missing input, level 1", text_request("0.1asc", "10").set("Sort", "InputFiles", "nothere"), "0", "", ""},
      {"missing input, level 3", text_request("0.1asc", "10").set("Sort", "InputFiles", "nothere"), "2", "",
       "File(nothere) does not exist.\r\n", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Workspace ws;
    ws.write("in", "b\r\na\r\n");
    ws.write("in1", std::string(40, 'x'));
    ws.write("in2", std::string(20, 'y'));
    testenv::ScopedEnv level("DVDBG_MSGLEVEL", row.msglevel);
    RunResult r = run_request(ws, row.request);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, row.out);
    if (row.banner) {
      EXPECT_NE(r.err.find(row.err), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("Dravo Kernel"), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.err, row.err);
    }
    EXPECT_FALSE(ws.exists("out"));
  }
}

}  // namespace
}  // namespace test_dravo_procfile
