// Summation end to end: classic requests run through kzr5init on real files
// with the native plug-in, in memory and through work files. Equal keys
// are folded with their sums; an overflow, a short line and invalid digits
// leave the completion codes 115, 116 and 119 in DRVOREC while the request
// itself ends well and writes every record from that pair on unsummed;
// with DRAVO_SUMOVERCONT=ON an overflowing pair stays unsummed, the other
// keys are still summed and message 41 is given once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/api/classic/init_classic.h"
#include "engine/api/setup_harness.h"

namespace test_sum_engine {
namespace {

using setup_test::Environment;
using setup_test::key_entry;
using setup_test::Request;
using setup_test::sum_field;

constexpr uint8_t kSum = 0x04;
const std::string kOverflow = "The overflow occurred at the summation process.";

// The records of a fixed-length file, sorted, as strings.
std::vector<std::string> sorted_records(const std::string& data, size_t length) {
  std::vector<std::string> out;
  for (size_t at = 0; at + length <= data.size(); at += length) out.push_back(data.substr(at, length));
  std::sort(out.begin(), out.end());
  return out;
}
std::vector<std::string> sorted_lines(const std::string& data) {
  std::vector<std::string> out;
  size_t at = 0;
  for (size_t nl = data.find('\n'); nl != std::string::npos; nl = data.find('\n', at)) {
    out.push_back(data.substr(at, nl - at));
    at = nl + 1;
  }
  std::sort(out.begin(), out.end());
  return out;
}
size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A sort of fixed records: key byte 0, a "zdu" field at 1..width.
struct FixedRun {
  Environment env;
  Request r;
  FixedRun(const std::string& input, uint32_t record_length, uint32_t width) {
    testenv::write_file(env.file("in"), input);
    r.inputs({env.file("in")});
    r.output(env.file("out"));
    r.prim.recform = 'f';
    r.prim.reclen = record_length;
    r.prim.optionfunc = kSum;
    r.keys({key_entry(0, 1, 161)});
    r.summation({sum_field(1, width, 167)});
  }
  std::string output() { return testenv::read_file(env.file("out")); }
};

TEST(SumEngine, EqualKeysAreFoldedWithTheirSums) {
  FixedRun run("A0001aaaB0010bbbA0002aaaC0100cccB0005bbbA0004aaa", 8, 4);
  ASSERT_EQ(run.r.init(), 0) << run.r.printed();
  EXPECT_EQ(run.r.rec.result_code, 0);
  EXPECT_EQ(run.r.context()->suppressed_by_sum, 3u);
  EXPECT_EQ(run.r.term(), 0) << run.r.printed();
  EXPECT_EQ(run.output(), "A0007aaaB0015bbbC0100ccc");
}

TEST(SumEngine, OverflowStopsSummingAndLeaves115) {
  FixedRun run("A60aB10bA50aC01cB20b", 4, 2);
  ASSERT_EQ(run.r.init(), 0) << run.r.printed();
  EXPECT_EQ(run.r.rec.result_code, 115);
  EXPECT_EQ(count_of(run.r.printed(), kOverflow), 1u) << run.r.printed();
  EXPECT_EQ(run.r.term(), 0) << run.r.printed();
  // The overflowing pair and every record after it are written unsummed.
  EXPECT_EQ(sorted_records(run.output(), 4),
            (std::vector<std::string>{"A50a", "A60a", "B10b", "B20b", "C01c"}));
}

TEST(SumEngine, OverflowContinueKeepsSummingTheOtherKeys) {
  FixedRun run("A60aB10bA50aC70cB20bC40cD01dD02d", 4, 2);
  run.env.set("DRAVO_SUMOVERCONT", "ON");
  ASSERT_EQ(run.r.init(), 0) << run.r.printed();
  EXPECT_EQ(run.r.rec.result_code, 115);
  EXPECT_EQ(count_of(run.r.printed(), kOverflow), 1u) << run.r.printed();
  EXPECT_EQ(run.r.context()->suppressed_by_sum, 2u);  // B and D
  EXPECT_EQ(run.r.term(), 0) << run.r.printed();
  EXPECT_EQ(sorted_records(run.output(), 4),
            (std::vector<std::string>{"A50a", "A60a", "B30b", "C40c", "C70c", "D03d"}));
}

// Text lines: key byte 0, an "asc" field at bytes 2..3.
struct TextRun {
  Environment env;
  Request r;
  explicit TextRun(const std::string& input) {
    testenv::write_file(env.file("in"), input);
    r.inputs({env.file("in")});
    r.output(env.file("out"));
    r.prim.recform = 0;
    r.prim.fieldmode = 244;
    r.prim.linedlmt = 1;
    r.prim.reclen = 16;
    r.prim.optionfunc = kSum;
    r.keys({key_entry(0, 1, 161)});
    r.summation({sum_field(2, 2, 161)});
  }
  std::string output() { return testenv::read_file(env.file("out")); }
};

TEST(SumEngine, ShortLineLeaves116) {
  TextRun run("A 12\nB\nA 30\nB 07\nC 01\nC 02\n");
  ASSERT_EQ(run.r.init(), 0) << run.r.printed();
  EXPECT_EQ(run.r.rec.result_code, 116);
  EXPECT_NE(run.r.printed().find("Summation field did not exist on the input record."), std::string::npos)
      << run.r.printed();
  EXPECT_EQ(run.r.term(), 0) << run.r.printed();
  // A was summed; from the B pair on nothing is.
  EXPECT_EQ(sorted_lines(run.output()), (std::vector<std::string>{"A 42", "B", "B 07", "C 01", "C 02"}));
}

TEST(SumEngine, InvalidDigitsLeave119) {
  TextRun run("A 12\nB 1x\nA 30\nB 07\n");
  ASSERT_EQ(run.r.init(), 0) << run.r.printed();
  EXPECT_EQ(run.r.rec.result_code, 119);
  EXPECT_NE(run.r.printed().find("Unreasonable code is found in the summation-field(2) specification."),
            std::string::npos)
      << run.r.printed();
  EXPECT_EQ(run.r.term(), 0) << run.r.printed();
  EXPECT_EQ(sorted_lines(run.output()), (std::vector<std::string>{"A 42", "B 07", "B 1x"}));
}

TEST(SumEngine, NumberedFieldsGrowAndAreFormatted) {
  Environment env;
  testenv::write_file(env.file("in"), "b,3\na,5\na,17\nc,-4\n");
  Request r;
  r.inputs({env.file("in")});
  r.output(env.file("out"));
  r.prim.recform = 0;
  r.prim.fieldmode = 243;
  r.prim.fldsep = r.keep(",");
  r.prim.linedlmt = 1;
  r.prim.reclen = 16;
  r.prim.optionfunc = kSum;
  r.keys({key_entry(0, 1, 161)});
  r.summation({sum_field(1, 4, 161, 161, 177)});  // always a sign, zero fill
  ASSERT_EQ(r.init(), 0) << r.printed();
  EXPECT_EQ(r.rec.result_code, 0);
  EXPECT_EQ(r.term(), 0) << r.printed();
  // Summed or not, every line is formatted as it is written.
  EXPECT_EQ(testenv::read_file(env.file("out")), "a,+022\nb,+003\nc,-004\n");
}

TEST(SumEngine, ManyKeysThroughWorkFiles) {
  // 60000 records of 32 bytes, 1000 keys, in 1 MiB: runs on work files and
  // the merge's mover fold the equal keys.
  const int kRecords = 60000;
  const int kKeys = 1000;
  std::string input;
  input.reserve(static_cast<size_t>(kRecords) * 32);
  std::map<std::string, long long> sums;
  std::map<std::string, std::string> single;  // a key's record while it is the only one
  std::map<std::string, int> counts;
  unsigned state = 12345;
  for (int i = 0; i < kRecords; ++i) {
    state = state * 1103515245u + 12345u;
    const int k = static_cast<int>((state >> 8) % kKeys);
    const int v = static_cast<int>((state >> 4) % 1000);
    char rec[40];
    std::snprintf(rec, sizeof rec, "K%05d%010dfiller-filler-fill", k, v);
    input.append(rec, 32);
    sums[std::string(rec, 6)] += v;
    counts[std::string(rec, 6)] += 1;
    single[std::string(rec, 6)] = std::string(rec, 32);
  }
  Environment env;
  testenv::write_file(env.file("in"), input);
  Request r;
  r.inputs({env.file("in")});
  r.output(env.file("out"));
  r.prim.recform = 'f';
  r.prim.reclen = 32;
  r.prim.memsize = 1024 * 1024;
  r.prim.optionfunc = kSum;
  r.keys({key_entry(0, 6, 161)});
  r.summation({sum_field(6, 10, 162)});  // zdl: sign in the last byte
  ASSERT_EQ(r.init(), 0) << r.printed();
  EXPECT_EQ(r.context()->runs_started, 1);
  EXPECT_GT(r.context()->run_count, 1u);
  EXPECT_EQ(r.rec.result_code, 0);
  EXPECT_EQ(r.context()->suppressed_by_sum, static_cast<uint64_t>(kRecords) - sums.size());
  EXPECT_EQ(r.term(), 0) << r.printed();
  std::string expected;
  for (const auto& [k, total] : sums) {
    if (counts[k] == 1) {  // never summed: the record as it came
      expected += single[k];
      continue;
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%010lld", total);
    digits[9] = static_cast<char>(0x40 | (digits[9] - '0'));  // the positive sign zone of the ASCII code set
    expected += k + std::string(digits, 10) + "filler-filler-fi";
  }
  const std::string got = testenv::read_file(env.file("out"));
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected);
}

}  // namespace
}  // namespace test_sum_engine
