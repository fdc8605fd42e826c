// dravo's record operations on real files through the real engine and
// native plug-in: selection (-p: AND inside one use, OR across uses),
// reconstruction (-e: fields, constants, to the end of the record), both
// together with sorting (also through work files), text lines, EBCDIC and
// UCS-2 constants, and kanji keys (-M) ordered by stroke count and by a
// reading field. Every expected output is worked out here from the input.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace test_dravo_recordops {
namespace {

using e2e::Workspace;

constexpr size_t kWidth = 20;   // "A 317 00970761xxxxx\n"

// n fixed records: a code letter A, B or C at 0, a three-digit number at 2,
// a unique eight-digit key at 6, filler and a line feed.
std::vector<std::string> make_coded_records(int n, unsigned seed = 11) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    const unsigned v = testlines::scrambled_number(i, seed);
    char rec[kWidth + 1];
    std::snprintf(rec, sizeof rec, "%c %03u %08uxxxxx\n", "ABC"[(v / 7) % 3], (v / 3) % 1000, v);
    out.push_back(std::string(rec, kWidth));
  }
  return out;
}

std::string join(const std::vector<std::string>& records) {
  std::string s;
  for (const auto& r : records) s += r;
  return s;
}

// The records kept by keep, rebuilt by rebuild, in the order of the bytes
// at [at, at + len) of the rebuilt records (stable).
std::string expected_output(const std::vector<std::string>& input, const std::function<bool(const std::string&)>& keep,
                            const std::function<std::string(const std::string&)>& rebuild, size_t at, size_t len,
                            bool descending = false) {
  std::vector<std::string> rebuilt;
  for (const auto& r : input) {
    if (keep(r)) rebuilt.push_back(rebuild(r));
  }
  std::stable_sort(rebuilt.begin(), rebuilt.end(), [&](const std::string& a, const std::string& b) {
    return descending ? b.substr(at, len) < a.substr(at, len) : a.substr(at, len) < b.substr(at, len);
  });
  return join(rebuilt);
}

int number_of(const std::string& r) { return std::stoi(r.substr(2, 3)); }

std::string same(const std::string& r) { return r; }

std::string sjis(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

}  // namespace

TEST(DravoRecordOps, SelectionKeepsRecordsThatAllConditionsOfOneUseAllow) {
  Workspace ws;
  const auto input = make_coded_records(3000);
  ws.write("in.dat", join(input));
  // Code A, or (number above 500 and code not C), or number 007.
  e2e::RunResult r = ws.run("dravo", {"-s", "-Z", "f", "-z", "20", "-6.8asc", "-p", "0.1asc.eq.'A'", "-p",
                                      "2.3zdu.gt.d500,0.1asc.ne.'C'", "-p", "2.3zdu.eq.d7", "-o", "out.dat", "in.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string want = expected_output(
      input,
      [](const std::string& rec) {
        return rec[0] == 'A' || (number_of(rec) > 500 && rec[0] != 'C') || number_of(rec) == 7;
      },
      same, 6, 8);
  ASSERT_FALSE(want.empty());
  EXPECT_LT(want.size(), input.size() * kWidth);
  EXPECT_TRUE(ws.read("out.dat") == want) << "selected records differ";
}

TEST(DravoRecordOps, ReconstructionRebuildsEveryRecordBeforeTheKeysAreTaken) {
  Workspace ws;
  const auto input = make_coded_records(2000);
  ws.write("in.dat", join(input));
  // key | code, the constant -7 zoned, the number, a line feed; the key is
  // taken from the rebuilt record, descending.
  e2e::RunResult r = ws.run("dravo", {"-s", "-Z", "f", "-z", "20", "-0.8ascr", "-e",
                                      "6.8,'|'.1asc,0.1,d-7.3zdl,2.3,x0A.1asc", "-o", "out.dat", "in.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string want = expected_output(
      input, [](const std::string&) { return true; },
      [](const std::string& rec) { return rec.substr(6, 8) + "|" + rec.substr(0, 1) + "00W" + rec.substr(2, 3) + "\n"; },
      0, 8, true);
  EXPECT_TRUE(ws.read("out.dat") == want) << "rebuilt records differ";
}

TEST(DravoRecordOps, SelectionAndReconstructionThroughWorkFiles) {
  Workspace ws;
  const auto input = make_coded_records(150000);
  ws.write("in.dat", join(input));
  // Selection reads the input record, the key the rebuilt one; the to-end
  // item copies the filler and the line feed.
  e2e::RunResult r = ws.run("dravo", {"-s", "-Z", "f", "-z", "20", "-y", "1024", "-2.8asc", "-p",
                                      "0.1asc.ne.'B'", "-e", "2.3,6.8,x2d2d.2asc,14", "-o", "out.dat", "in.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string want = expected_output(
      input, [](const std::string& rec) { return rec[0] != 'B'; },
      [](const std::string& rec) { return rec.substr(2, 3) + rec.substr(6, 8) + "--" + rec.substr(14); }, 2, 8);
  EXPECT_TRUE(ws.read("out.dat") == want) << "selected and rebuilt records differ";
}

TEST(DravoRecordOps, TextLinesAreSelectedAndRebuiltWithTheirSeparator) {
  Workspace ws;
  ws.write("in.txt", "b 5\nA 7\nc 9\na 1\nd 4\n");
  e2e::RunResult r = ws.run("dravo", {"-s", "-T", "fix", "-L", "lf", "-z", "200", "-0.1asc", "-p", "2.1asc.gt.'4'",
                                      "-e", "2.1,':'.1asc,0.1", "-o", "out.txt", "in.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("out.txt"), "5:b\n7:A\n9:c\n");
}

TEST(DravoRecordOps, ConstantsTakeTheCodeSetOfTheData) {
  Workspace ws;
  const std::string ucs2 = std::string("A\0B\0C\0\n\0B\0A\0A\0\n\0", 16);
  ws.write("u.dat", ucs2);
  // UCS-2 records: a uc2 constant compares as UTF-16.
  e2e::RunResult r = ws.run("dravo", {"-s", "-q", "u2", "-Z", "f", "-z", "8", "-0.4uc2", "-p", "4.2uc2.eq.'C'",
                                      "-o", "u.out", "u.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("u.out"), ucs2.substr(0, 8));
  // EBCDIC records: a character constant in EBCDIC, a zoned number with
  // an EBCDIC sign.
  ws.write("e.dat", "\xc2\xc1\xc3\xc4" "\xc1\xc1\xc1\xc1");
  r = ws.run("dravo", {"-s", "-q", "eb", "-Z", "f", "-z", "4", "-0.2ebc", "-e", "0.2,'ab'.3ebc,d-5.2zdl",
                       "-o", "e.out", "e.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("e.out"), "\xc1\xc1\x81\x82\x40\xf0\xd5" "\xc2\xc1\x81\x82\x40\xf0\xd5");
}

TEST(DravoRecordOps, KanjiKeysOrderByTheirDefinitions) {
  Workspace ws;
  // One kanji (Shift-JIS) and a two-digit number: 一 1 stroke, 人 2, 山 3,
  // 日 4, 田 5, 年 6, 花 7, 金 8, 南 9, 高 10, 鳥 11, written shuffled.
  const std::vector<std::string> by_strokes = {
      sjis({0x88, 0xEA}), sjis({0x90, 0x6C}), sjis({0x8E, 0x52}), sjis({0x93, 0xFA}),
      sjis({0x93, 0x63}), sjis({0x94, 0x4E}), sjis({0x89, 0xD4}), sjis({0x8B, 0xE0}),
      sjis({0x93, 0xEC}), sjis({0x8D, 0x82}), sjis({0x92, 0xB9})};
  const int shuffled[] = {7, 2, 10, 0, 5, 9, 1, 8, 3, 6, 4};
  std::string input;
  for (int i : shuffled) input += by_strokes[static_cast<size_t>(i)] + (i < 10 ? "0" : "") + std::to_string(i) + "\n";
  ws.write("k.dat", input);
  std::string ascending;
  std::string descending;
  for (int i = 0; i < 11; ++i) {
    ascending += by_strokes[static_cast<size_t>(i)] + (i < 10 ? "0" : "") + std::to_string(i) + "\n";
    const int j = 10 - i;
    descending += by_strokes[static_cast<size_t>(j)] + (j < 10 ? "0" : "") + std::to_string(j) + "\n";
  }

  e2e::RunResult r = ws.run("dravo", {"-s", "-Z", "f", "-z", "5", "-0.2sjim", "-M", "stdS", "-o", "k.out", "k.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ws.read("k.out") == ascending) << "not in stroke order";
  r = ws.run("dravo", {"-s", "-Z", "f", "-z", "5", "-0.2sjimr", "-M", "stdS", "-o", "k.out", "k.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ws.read("k.out") == descending) << "not in reverse stroke order";

  // The dictionary form orders by the reading at byte 2 first: 川 かわ,
  // 人 ひと, 山 やま (the bytes of the kanji give 山 人 川).
  const std::string yama = sjis({0x8E, 0x52, 0x82, 0xE2, 0x82, 0xDC}) + "1\n";
  const std::string hito = sjis({0x90, 0x6C, 0x82, 0xD0, 0x82, 0xC6}) + "2\n";
  const std::string kawa = sjis({0x90, 0xEC, 0x82, 0xA9, 0x82, 0xED}) + "3\n";
  ws.write("r.dat", yama + hito + kawa);
  r = ws.run("dravo", {"-s", "-Z", "f", "-z", "8", "-0.2sjim", "-M", "dicS2.4sji", "-o", "r.out", "r.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ws.read("r.out") == kawa + hito + yama) << "not in reading order";
  // Two kanji keys, two definitions: the second key (the number) never
  // decides here, but it must be accepted with its own definition.
  r = ws.run("dravo", {"-s", "-Z", "f", "-z", "8", "-0.2sjim,2.4sjim", "-M", "dicS2.4sji,stdS", "-o", "r.out", "r.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ws.read("r.out") == kawa + hito + yama);
}

TEST(DravoRecordOps, ArgumentFilesCarryRecordOperations) {
  Workspace ws;
  const auto input = make_coded_records(500);
  ws.write("in.dat", join(input));
  ws.write("args", "-s -Z f -z 20 -0.8asc\n-p 0.1asc.eq.x43\n-e 6.8,x0a.1asc\n-o out.dat\n");
  e2e::RunResult r = ws.run("dravo", {"-a", "args", "in.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string want = expected_output(
      input, [](const std::string& rec) { return rec[0] == 'C'; },
      [](const std::string& rec) { return rec.substr(6, 8) + "\n"; }, 0, 8);
  EXPECT_TRUE(ws.read("out.dat") == want);
}

TEST(DravoRecordOps, ABadDefinitionEndsTheCommandBeforeAnyFileIsWritten) {
  Workspace ws;
  ws.write("in.dat", join(make_coded_records(10)));
  struct Row {
    std::vector<std::string> words;   // before -o out.dat in.dat
    std::vector<std::string> last;    // behind them
    std::string message;
  };
  const Row rows[] = {
      {{"-p", "0.1asc.eq.'A',2.3zdu.eq.d-1"}, {}, "The mistake is found in the selection-field(1) specification.\r\n"},
      {{"-e", "6.8,'abc'.2asc"}, {}, "The mistake is found in the reconstruction-field(1) specification.\r\n"},
      {{"-0.2sjim", "-M", "std,xyz"}, {}, "Invalid value (-M) is specified.\r\n"},
      // An option that needs an operand, as the last word: a syntax error,
      // for the options parsed after the others too.
      {{}, {"-e"}, "Syntax error (-e).\r\n"},
      {{}, {"-p"}, "Syntax error (-p).\r\n"},
      {{"-0.2sjim"}, {"-M"}, "Syntax error (-M).\r\n"},
      {{}, {"-o"}, "Syntax error (-o).\r\n"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> words = {"-s", "-Z", "f", "-z", "20"};
    words.insert(words.end(), row.words.begin(), row.words.end());
    words.insert(words.end(), {"-o", "out.dat", "in.dat"});
    words.insert(words.end(), row.last.begin(), row.last.end());
    SCOPED_TRACE(row.message);
    e2e::RunResult r = ws.run("dravo", words);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err.substr(0, row.message.size()), row.message);
    EXPECT_NE(r.err.find("Usage: dravo"), std::string::npos);
    EXPECT_FALSE(ws.exists("out.dat"));
  }
}
}  // namespace test_dravo_recordops
