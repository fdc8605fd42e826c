// dravo sorts real files through the engine library and the native
// plug-in: fixed records and text lines, keys at an offset in both orders,
// several inputs, inputs far larger than the memory given (runs on work
// files and their merge), an empty input and a missing one.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace test_dravo_sort {
namespace {

using e2e::Workspace;

struct SortCase {
  const char* name;
  int records;
  bool text;            // text lines (-T fix) instead of fixed records (-Z f)
  const char* line_end; // text: "\n" (-L lf) or "\r\n" (default separator)
  int key_at;           // key position (0-based)
  bool descending;
  const char* memory_kb;  // -y operand, or nullptr for the default
};

std::string to_line_end(const std::string& lf_text, const std::string& line_end) {
  if (line_end == std::string("\n")) return lf_text;
  std::string out;
  for (char c : lf_text) {
    if (c == '\n') out += line_end; else out += c;
  }
  return out;
}

class DravoSort : public ::testing::TestWithParam<SortCase> {};

TEST_P(DravoSort, OutputIsTheInputInKeyOrder) {
  const SortCase& c = GetParam();
  Workspace ws;
  const int width = 100;
  std::string data = to_line_end(e2e::make_records(c.records, width, c.key_at), c.line_end);
  ws.write("in.dat", data);

  std::vector<std::string> args = {"-s"};
  if (c.text) {
    args.insert(args.end(), {"-T", "fix", "-z", "200"});
    if (std::string(c.line_end) == "\n") args.insert(args.end(), {"-L", "lf"});
  } else {
    args.insert(args.end(), {"-Z", "f", "-z", std::to_string(width)});
  }
  args.push_back("-" + std::to_string(c.key_at) + ".8asc" + (c.descending ? "r" : ""));
  if (c.memory_kb != nullptr) args.insert(args.end(), {"-y", c.memory_kb});
  args.insert(args.end(), {"-o", "out.dat", "in.dat"});

  e2e::RunResult r = ws.run("dravo", args);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string expected = e2e::sort_lines_by(data, static_cast<size_t>(c.key_at), 8, c.descending, c.line_end);
  std::string got = ws.read("out.dat");
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "output differs from the input in key order";
}

INSTANTIATE_TEST_SUITE_P(
    MainRoad, DravoSort,
    ::testing::Values(
        SortCase{"FixedAscending", 2000, false, "\n", 10, false, nullptr},
        SortCase{"FixedDescending", 2000, false, "\n", 10, true, nullptr},
        SortCase{"FixedKeyAtRecordEnd", 500, false, "\n", 91, false, nullptr},
        SortCase{"TextLfAscending", 2000, true, "\n", 5, false, nullptr},
        SortCase{"TextCrLfDescending", 2000, true, "\r\n", 5, true, nullptr},
        SortCase{"FixedThroughWorkFiles", 200000, false, "\n", 20, false, "1024"},
        SortCase{"FixedThroughWorkFilesDescending", 200000, false, "\n", 20, true, "1024"},
        SortCase{"TextThroughWorkFiles", 200000, true, "\n", 3, false, "1024"},
        SortCase{"TextCrLfThroughWorkFiles", 100000, true, "\r\n", 0, true, "1024"}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

TEST(DravoSortFiles, AgreesWithGnuSortOnAKeyAtTheLineStart) {
  Workspace ws;
  std::string data = e2e::make_records(5000, 100, 0);
  ws.write("in.dat", data);
  e2e::RunResult r = ws.run("dravo", {"-s", "-Z", "f", "-z", "100", "-0.8asc", "-o", "out.dat", "in.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ws.read("out.dat") == ws.gnu_sort("in.dat"));
}

TEST(DravoSortFiles, SeveralInputsGiveOneSortedOutput) {
  Workspace ws;
  std::string all = e2e::make_records(3000, 100, 10);
  ws.write("a.dat", all.substr(0, 100 * 1000));
  ws.write("b.dat", all.substr(100 * 1000, 100 * 1500));
  ws.write("c.dat", all.substr(100 * 2500));
  e2e::RunResult r =
      ws.run("dravo", {"-s", "-Z", "f", "-z", "100", "-10.8asc", "-o", "out.dat", "a.dat", "b.dat", "c.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ws.read("out.dat") == e2e::sort_lines_by(all, 10, 8, false));
}

TEST(DravoSortFiles, SeveralTextInputsLargerThanMemory) {
  Workspace ws;
  std::string all = e2e::make_records(120000, 60, 7, 11);
  ws.write("a.txt", all.substr(0, 60 * 70000));
  ws.write("b.txt", all.substr(60 * 70000));
  e2e::RunResult r = ws.run("dravo", {"-s", "-T", "fix", "-L", "lf", "-z", "100", "-7.8asc", "-y", "1024", "-o",
                                      "out.txt", "a.txt", "b.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ws.read("out.txt") == e2e::sort_lines_by(all, 7, 8, false));
}

// Records rebuilt shorter than they are read (-e: 8 bytes inside the
// sort instead of 28) fill a work block with many more records, and each
// merge buffer's record places grow with them: where the sort without -e
// runs in 1 MB, the same sort with -e runs too, on work files, and gives
// what it gives with memory to spare. The rebuilt record is byte 23, the
// constant 58 2E 74 and a blank, byte 11, and the byte 127.
TEST(DravoSortFiles, RebuiltSmallRecordsMergeInTheMemoryTheSortNeedsWithoutRebuilding) {
  Workspace ws;
  std::mt19937 random(20261225);
  std::string data(40000 * 25, '\0');
  for (char& c : data) c = static_cast<char>(random() & 0xFF);
  ws.write("in.dat", data);
  std::vector<std::string> rebuilt;
  for (size_t at = 0; at < data.size(); at += 25)
    rebuilt.push_back(std::string(1, data[at + 23]) + "\x58\x2e\x74\x20" + data[at + 11] + "\x7f");
  std::sort(rebuilt.begin(), rebuilt.end());
  auto words = [](const char* memory_kb, const char* out) {
    return std::vector<std::string>{"-s", "-z", "25", "-0.7fbi", "-e", "23.1,x582e74.4asc,11.1,d127.1fbl", "-y",
                                    memory_kb, "-l", "5", "-o", out, "in.dat"};
  };
  const e2e::RunResult spare = ws.run("dravo", words("16384", "spare.dat"));
  ASSERT_EQ(spare.exit_code, 0) << spare.err;
  const std::string expected = ws.read("spare.dat");
  ASSERT_EQ(expected.size(), rebuilt.size() * 7);
  std::vector<std::string> got;
  for (size_t at = 0; at < expected.size(); at += 7) got.push_back(expected.substr(at, 7));
  std::sort(got.begin(), got.end());
  EXPECT_TRUE(got == rebuilt) << "every record rebuilt once";
  for (const char* memory_kb : {"1024", "1100", "1200"}) {
    SCOPED_TRACE(std::string("-y ") + memory_kb);
    const std::string out = std::string("out") + memory_kb + ".dat";
    const e2e::RunResult r = ws.run("dravo", words(memory_kb, out.c_str()));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("Number of created strings is 1."), std::string::npos) << "merged from work files\n" << r.err;
    EXPECT_NE(r.err.find("Number of created strings is "), std::string::npos) << r.err;
    EXPECT_TRUE(ws.read(out) == expected);
    // The same sort without -e ran in this memory before, and still does.
    const e2e::RunResult plain = ws.run("dravo", {"-s", "-z", "25", "-0.7fbi", "-y", memory_kb, "-o", "plain.dat", "in.dat"});
    EXPECT_EQ(plain.exit_code, 0) << plain.err;
  }
}

TEST(DravoSortFiles, AnEmptyInputGivesAnEmptyOutput) {
  Workspace ws;
  ws.write("empty.dat", "");
  e2e::RunResult r = ws.run("dravo", {"-s", "-Z", "f", "-z", "100", "-0.8asc", "-o", "out.dat", "empty.dat"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ASSERT_TRUE(ws.exists("out.dat"));
  EXPECT_EQ(ws.read("out.dat"), "");
}

TEST(DravoSortFiles, AMissingInputFailsWithItsMessageAndLeavesNoOutput) {
  Workspace ws;
  e2e::RunResult r = ws.run("dravo", {"-s", "-Z", "f", "-z", "100", "-0.8asc", "-o", "out.dat", "nothere.dat"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("File(nothere.dat) does not exist."), std::string::npos) << r.err;
  EXPECT_FALSE(ws.exists("out.dat"));
}

TEST(DravoSortFiles, WorkFilesAreGoneAfterTheRun) {
  Workspace ws;
  ASSERT_EQ(ws.shell("mkdir work").exit_code, 0);
  std::string data = e2e::make_records(100000, 100, 30);
  ws.write("in.dat", data);
  testenv::ScopedEnv tmp("DRAVO_TMPDIR", ws.path("work").c_str());
  e2e::RunResult r =
      ws.run("dravo", {"-s", "-Z", "f", "-z", "100", "-30.8asc", "-y", "1024", "-o", "out.dat", "in.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ws.read("out.dat") == e2e::sort_lines_by(data, 30, 8, false));
  EXPECT_EQ(ws.shell("ls -A work").out, "");
}

}  // namespace
}  // namespace test_dravo_sort
