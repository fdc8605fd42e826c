// The sort on several processors under a virtual-memory limit: wherever
// one processor sorts, two and four sort too, and give the bytes one
// processor gives where input order is kept (-f), and the bytes every
// budget of two or more gives where it is not.
//
// dravo sizes its memory from the virtual memory the process may still
// take, so at a tight limit every byte of address space the helpers take
// (their stacks, the parts' blocks and staging) is one the sort area, the
// merge or the plug-ins no longer get. Each case is sorted under limits
// from well below where one processor needs to what every run needs: at
// each limit one processor runs first; where it succeeds, the runs on two
// and on four processors must succeed with it and compare as the case says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "e2e/e2e_processors.h"
#include "e2e/e2e_support.h"
#include "platform/sanitized_build.h"

namespace test_dravo_memory_limit {
namespace {

using e2e::first_processors;
using e2e::RunResult;
using e2e::Workspace;


enum Form { kText, kFixed };

struct Case {
  const char* name;
  Form form;
  int key_letters;                // letters of the key alphabet (few: keys repeat)
  std::vector<std::string> args;  // the command's words before the output and input
  bool input_order;               // -f: the bytes are one processor's
};

// `n` records of random keys and fillers: text lines of 12 to 59 bytes and
// the line end, or fixed 100-byte records ending in a line end.
std::string make_input(const Case& c, int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes;
  for (int i = 0; i < n; i++) {
    const size_t length = c.form == kText ? 12 + rng() % 48 : 99;
    std::string r;
    for (size_t j = 0; j < length; j++) {
      const unsigned letters = j < 12 ? static_cast<unsigned>(c.key_letters) : 26;
      r += static_cast<char>('a' + rng() % letters);
    }
    bytes += r + "\n";
  }
  return bytes;
}

// The keys of an output, in order (the first 12 bytes of each record).
std::vector<std::string> keys_of(const Case& c, const std::string& bytes) {
  std::vector<std::string> keys;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = c.form == kFixed ? at + 100 : bytes.find('\n', at) + 1;
    if (end == 0 || end > bytes.size()) end = bytes.size();
    keys.push_back(bytes.substr(at, 12));
    at = end;
  }
  return keys;
}

struct Outcome {
  int exit_code = 0;
  std::string output;
  std::string messages;
};

// One run of the case on the processors `cpus` under a limit of `kib`
// KiB of virtual memory.
Outcome run_limited(const Workspace& ws, const Case& c, const std::string& cpus, int kib) {
  std::string line = "(ulimit -v " + std::to_string(kib) + " && exec taskset -c " + cpus + " " +
                     e2e::quote(std::string(DVX_E2E_BIN_DIR) + "/dravo") + " -s";
  if (c.form == kText) line += " -T fix -L lf -z 60";
  if (c.form == kFixed) line += " -Z f -z 100";
  for (const std::string& w : c.args) line += " " + e2e::quote(w);
  line += " -o out in)";
  std::remove(ws.path("out").c_str());
  const RunResult r = ws.shell(line);
  return Outcome{r.exit_code, ws.read("out"), r.out + r.err};
}

constexpr int kRecords = 300000;
constexpr int kLeastKiB = 12000;  // below what one processor needs
constexpr int kMostKiB = 40000;   // above what every run needs
constexpr int kStepKiB = 1000;

class DravoMemoryLimit : public ::testing::TestWithParam<Case> {};

TEST_P(DravoMemoryLimit, SeveralProcessorsSortWhereOneDoes) {
  const Case& c = GetParam();
  // A sanitized build reserves its shadow memory (terabytes of address
  // space) at the start, so no limit on virtual memory lets it run at all.
  if (kSanitizedBuild) GTEST_SKIP() << "a sanitized build cannot run under a limit on virtual memory";
  const std::string two = first_processors(2);
  const std::string four = first_processors(4);
  if (two.empty()) GTEST_SKIP() << "this process may run on one processor only: nothing to compare";
  const std::string one = first_processors(1);
  Workspace ws;
  ws.write("in", make_input(c, kRecords, 11));
  int sorted = 0;
  for (int kib = kLeastKiB; kib <= kMostKiB; kib += kStepKiB) {
    SCOPED_TRACE("limit " + std::to_string(kib) + " KiB");
    const Outcome single = run_limited(ws, c, one, kib);
    if (single.exit_code != 0) continue;
    sorted++;
    std::string first_many;
    for (const std::string& cpus : {two, four}) {
      if (cpus.empty()) continue;
      SCOPED_TRACE("processors " + cpus);
      const Outcome many = run_limited(ws, c, cpus, kib);
      ASSERT_EQ(many.exit_code, 0) << many.messages;
      if (c.input_order) {
        EXPECT_TRUE(many.output == single.output) << "the bytes of one processor";
      } else {
        EXPECT_TRUE(keys_of(c, many.output) == keys_of(c, single.output)) << "the key sequence of one processor";
        if (first_many.empty()) {
          first_many = many.output;
        } else {
          EXPECT_TRUE(many.output == first_many) << "the bytes of processors " << two;
        }
      }
    }
  }
  EXPECT_GT(sorted, 0) << "one processor sorted under no limit tried";
}

const Case kCases[] = {
    {"TextInInputOrder", kText, 26, {"-0.12asc", "-f"}, true},
    {"TextEqualKeys", kText, 2, {"-0.12asc"}, false},
    {"FixedInInputOrder", kFixed, 26, {"-0.12asc", "-f"}, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, DravoMemoryLimit, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test_dravo_memory_limit
