// dravo -m merges files that are each in key order: fixed records and text
// lines from several inputs agree with GNU sort -m on the same files, also
// on standard output, and an input whose records go down stops the merge
// with "The string was not sorted." and a failure exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace test_dravo_merge {
namespace {

using e2e::Workspace;

// Writes `parts` sorted inputs in0.dat.. made of the records of `data`
// dealt out in turn; returns their names.
std::vector<std::string> write_sorted_inputs(Workspace& ws, const std::string& data, int width, int parts) {
  std::vector<std::string> piles(static_cast<size_t>(parts));
  for (size_t at = 0, i = 0; at + static_cast<size_t>(width) <= data.size(); at += static_cast<size_t>(width), ++i)
    piles[i % piles.size()] += data.substr(at, static_cast<size_t>(width));
  std::vector<std::string> names;
  for (int k = 0; k < parts; ++k) {
    names.push_back("in" + std::to_string(k) + ".dat");
    ws.write(names.back(), e2e::sort_lines_by(piles[static_cast<size_t>(k)], 0, static_cast<size_t>(width), false));
  }
  return names;
}

std::string gnu_merge(const Workspace& ws, const std::vector<std::string>& names) {
  std::string line = "LC_ALL=C sort -m";
  for (const std::string& n : names) line += " " + e2e::quote(n);
  e2e::RunResult r = ws.shell(line);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

struct MergeCase {
  const char* name;
  bool text;        // text lines (-T fix -L lf) instead of fixed records (-Z f)
  bool key;         // -0.8asc instead of the whole record as the key
  bool to_stdout;   // -w instead of -o out.dat
  int parts;
};

class DravoMerge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(DravoMerge, AgreesWithGnuSortMerge) {
  const MergeCase& c = GetParam();
  Workspace ws;
  const int width = 100;
  const std::vector<std::string> names =
      write_sorted_inputs(ws, e2e::make_records(3000, width, 0), width, c.parts);

  std::vector<std::string> args = {"-m"};
  if (c.text) {
    args.insert(args.end(), {"-T", "fix", "-z", "200", "-L", "lf"});
  } else {
    args.insert(args.end(), {"-Z", "f", "-z", std::to_string(width)});
  }
  if (c.key) args.push_back("-0.8asc");
  if (c.to_stdout) {
    args.push_back("-w");
  } else {
    args.insert(args.end(), {"-o", "out.dat"});
  }
  args.insert(args.end(), names.begin(), names.end());

  e2e::RunResult r = ws.run("dravo", args);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string got = c.to_stdout ? r.out : ws.read("out.dat");
  const std::string expected = gnu_merge(ws, names);
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "output differs from sort -m";
}

INSTANTIATE_TEST_SUITE_P(
    Files, DravoMerge,
    ::testing::Values(MergeCase{"FixedWholeRecord", false, false, false, 4},
                      MergeCase{"FixedKeyAtTheStart", false, true, false, 8},
                      MergeCase{"TextWholeLine", true, false, false, 5},
                      MergeCase{"TextToStandardOutput", true, false, true, 3},
                      MergeCase{"OneInput", true, true, false, 1}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

TEST(DravoMergeFiles, AnInputOutOfSequenceStopsTheMerge) {
  Workspace ws;
  ws.write("a.txt", "apple\ncherry\nfig\n");
  ws.write("b.txt", "banana\ndate\ncoconut\n");
  e2e::RunResult r = ws.run("dravo", {"-m", "-T", "fix", "-z", "20", "-L", "lf", "-o", "out.txt", "a.txt", "b.txt"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("The string was not sorted."), std::string::npos) << r.err;
}

TEST(DravoMergeFiles, EqualKeysComeInInputOrder) {
  // Key on columns 0..1 only: the records of the first input come first.
  Workspace ws;
  ws.write("a.txt", "aa1\nbb1\n");
  ws.write("b.txt", "aa2\nbb2\n");
  e2e::RunResult r =
      ws.run("dravo", {"-m", "-T", "fix", "-z", "20", "-L", "lf", "-0.2asc", "-o", "out.txt", "a.txt", "b.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("out.txt"), "aa1\naa2\nbb1\nbb2\n");
}

}  // namespace
}  // namespace test_dravo_merge
