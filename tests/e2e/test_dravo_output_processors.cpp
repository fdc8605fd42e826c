// The output side of a sort on every processor against one processor: the
// records of a merge of parts go through each output's own selection
// (include=, case=), its own reconstruction (reconst=), a file list divided
// by record count or by size, suppression (first, last) and summation, and
// every output file is compared with the same run on one processor, and
// between two, four and all processors of the test's own set.
//
// The inputs are three times the sort area (its runs made in parts and
// merged part after part) and one record more than the area (the area
// divided at the record that finds it full). With distinct keys, input
// order or a first/last choice every output file must hold the same bytes
// as on one processor; with equal keys and neither, an equal-key group may
// come out in another order on one processor, so there each file is
// compared as its key sequence and its records as a multiset (summation:
// its key sequence with the sums). Between budgets of two or more the bytes
// of every file are always the same, and so is every message of levels 1
// to 4 and the exit code on every budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "e2e/e2e_processors.h"
#include "e2e/e2e_support.h"

namespace test_dravo_output_processors {
namespace {

using e2e::RunResult;
using e2e::Workspace;

// How a file is compared with the one processor's.
enum Compare {
  kBytes,   // byte for byte
  kGroups,  // the key sequence, and the records as a multiset
  kSums,    // the key sequence with each record's sum
};

struct Case {
  const char* name;
  int distinct;                      // distinct key values; 0: every key distinct
  std::vector<std::string> words;    // dravoex's words after the input group; "@N/k@": a k-th of the records
  std::vector<std::string> outputs;  // the files the outputs write
  Compare compare;
};

// Text lines "KKKKKKKK NNNNN filler\n": an 8-digit key, a number 0..9 in
// five digits (summed without overflow), a filler of 1 to 40 letters.
std::vector<std::string> make_lines(int n, int distinct, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::string> out;
  for (int i = 0; i < n; i++) {
    const unsigned key = distinct == 0 ? testlines::scrambled_number(i, seed) : rng() % distinct;
    char head[32];
    std::snprintf(head, sizeof head, "%08u %05u ", key, static_cast<unsigned>(rng() % 10));
    std::string line = head;
    const size_t length = 1 + rng() % 40;
    for (size_t j = 0; j < length; j++) line += static_cast<char>('a' + rng() % 26);
    out.push_back(line + "\n");
  }
  return out;
}

// The case's words with "@N/k@" replaced by n / k + 1.
std::vector<std::string> words_for(const Case& c, int n) {
  std::vector<std::string> words;
  const std::regex share("@N/([0-9]+)@");
  for (const std::string& w : c.words) {
    std::smatch m;
    if (std::regex_search(w, m, share)) {
      words.push_back(m.prefix().str() + std::to_string(n / std::stoi(m[1].str()) + 1) + m.suffix().str());
    } else {
      words.push_back(w);
    }
  }
  return words;
}

struct Outcome {
  int exit_code = 0;
  std::vector<std::string> files;  // each output file's bytes ("(none)" for a file not made)
  std::string messages;            // standard output and error, what changes from run to run taken out
};

// One run of the case on the processors `cpus` at dravoex's message level
// `level` over the file "in" of n records.
Outcome run_on(const Workspace& ws, const Case& c, int n, const std::string& cpus, int level) {
  std::string line = "DRAVO_MSGLEVEL=" + std::to_string(level) + " taskset -c " + cpus + " " +
                     e2e::quote(std::string(DVX_E2E_BIN_DIR) + "/dravoex") + " -sort";
  for (const std::string& w : words_for(c, n)) line += " " + e2e::quote(w);
  for (const std::string& f : c.outputs) std::remove(ws.path(f).c_str());
  const RunResult r = ws.shell(line);
  Outcome o;
  o.exit_code = r.exit_code;
  for (const std::string& f : c.outputs) o.files.push_back(ws.exists(f) ? ws.read(f) : "(none)");
  o.messages = e2e::steady_messages(r.out + r.err);
  return o;
}

// The case's sort area: its records in memory at most (level 6's "Number
// of records in virtual storage").
int area_of(const Workspace& ws, const Case& c) {
  const std::vector<std::string> lines = make_lines(1000, c.distinct, 5);
  std::string bytes;
  for (const std::string& l : lines) bytes += l;
  ws.write("in", bytes);
  const Outcome o = run_on(ws, c, 1000, "0", 5);
  const int area = e2e::statistic_of(o.messages, "Number of records in virtual storage");
  if (area < 0) ADD_FAILURE() << "no sort area in " << o.messages;
  return area;
}

std::vector<std::string> lines_in(const std::string& bytes) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = bytes.find('\n', at);
    if (end == std::string::npos) {
      out.push_back(bytes.substr(at));
      break;
    }
    out.push_back(bytes.substr(at, end + 1 - at));
    at = end + 1;
  }
  return out;
}

// Compares one output file with the one processor's.
void expect_file_like(Compare compare, const std::string& one, const std::string& many) {
  if (compare == kBytes) {
    EXPECT_TRUE(many == one) << "the output bytes";
    return;
  }
  const std::vector<std::string> a = lines_in(one);
  const std::vector<std::string> b = lines_in(many);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); i++) {
    ASSERT_EQ(a[i].substr(0, 8), b[i].substr(0, 8)) << "the key sequence, at record " << i;
    if (compare == kSums) {
      ASSERT_EQ(a[i].substr(9, 5), b[i].substr(9, 5)) << "the sum, at record " << i;
    }
  }
  if (compare == kGroups) {
    std::vector<std::string> sa = a, sb = b;
    std::sort(sa.begin(), sa.end());
    std::sort(sb.begin(), sb.end());
    EXPECT_TRUE(sa == sb) << "the records of the equal-key groups";
  }
}

constexpr int kLevels = 3;  // every message of the engine's levels 1 to 4

class DravoOutputProcessors : public ::testing::TestWithParam<Case> {};

TEST_P(DravoOutputProcessors, GiveWhatOneProcessorGives) {
  const Case& c = GetParam();
  const std::vector<std::string> sets = e2e::processor_sets();
  if (sets.size() < 2) GTEST_SKIP() << "this process may run on one processor only: nothing to compare";
  Workspace ws;
  const int area = area_of(ws, c);
  ASSERT_GT(area, 0);
  for (const int n : {area + 1, 3 * area}) {
    SCOPED_TRACE(std::to_string(n) + " records, the sort area " + std::to_string(area));
    std::string bytes;
    for (const std::string& l : make_lines(n, c.distinct, static_cast<unsigned>(n))) bytes += l;
    ws.write("in", bytes);
    const Outcome one = run_on(ws, c, n, sets[0], kLevels);
    ASSERT_EQ(one.exit_code, 0) << one.messages;
    // Every output is reached: an empty one would compare nothing.
    for (size_t f = 0; f < c.outputs.size(); f++) ASSERT_GT(one.files[f].size(), 10u) << c.outputs[f];
    Outcome first_many;
    for (size_t i = 1; i < sets.size(); i++) {
      SCOPED_TRACE("processors " + sets[i]);
      const Outcome many = run_on(ws, c, n, sets[i], kLevels);
      EXPECT_EQ(many.exit_code, one.exit_code);
      EXPECT_EQ(many.messages, one.messages);
      ASSERT_EQ(many.files.size(), one.files.size());
      for (size_t f = 0; f < c.outputs.size(); f++) {
        SCOPED_TRACE("output " + c.outputs[f]);
        expect_file_like(c.compare, one.files[f], many.files[f]);
        if (i > 1) {
          EXPECT_TRUE(many.files[f] == first_many.files[f]) << "the same bytes as on processors " << sets[1];
        }
      }
      if (i == 1) first_many = many;
    }
    if (n == 3 * area) {
      // The area was divided: its parts made runs of their own, which the
      // merge of parts took.
      const char* runs = "Number of created strings";
      EXPECT_GT(e2e::statistic_of(run_on(ws, c, n, sets.back(), 5).messages, runs),
                e2e::statistic_of(run_on(ws, c, n, sets[0], 5).messages, runs));
    }
  }
}

// The words of a text sort by the 8-digit key, before the outputs.
std::vector<std::string> sort_words(std::vector<std::string> options, const std::vector<std::string>& outputs) {
  std::vector<std::string> w = {"key=0.8asc", "-record", "recform=txtfix"};
  w.insert(w.end(), options.begin(), options.end());
  w.insert(w.end(), {"-input", "reclen=64", "file=in"});
  w.insert(w.end(), outputs.begin(), outputs.end());
  return w;
}

const Case kCases[] = {
    {"SelectionPerOutput", 0,
     sort_words({}, {"-output", "file=o1", "include=9.5asc.lt.'00004'", "-output", "file=o2",
                     "omit=9.5asc.eq.'00007'"}),
     {"o1", "o2"}, kBytes},
    {"CasesPerOutput", 0,
     sort_words({}, {"-output", "file=o1", "case=9.5asc.lt.'00003'", "-output", "file=o2",
                     "case=9.5asc.lt.'00006'", "-output", "file=o3", "case=other"}),
     {"o1", "o2", "o3"}, kBytes},
    {"ReconstructionPerOutput", 0,
     sort_words({}, {"-output", "file=o1", "reconst=9.5,0.8", "-output", "file=o2",
                     "include=9.5asc.ge.'00005'", "reconst=0.8,15", "-output", "file=o3", "linedlmt=crlf"}),
     {"o1", "o2", "o3"}, kBytes},
    {"DividedByRecordCount", 0, sort_words({}, {"-output", "file=o1,o2,o3", "maxrecnum=@N/3@"}),
     {"o1", "o2", "o3"}, kBytes},
    {"DividedBySize", 0, sort_words({}, {"-output", "file=o1,o2,o3,o4,o5,o6", "maxfilesize=@N/120@K"}),
     {"o1", "o2", "o3", "o4"}, kBytes},
    // (Not divided: a file of the list could end inside an equal-key group,
    // whose records one processor may order otherwise.)
    {"EqualKeysSelectedAndRebuilt", 300,
     sort_words({}, {"-output", "file=o1", "include=9.5asc.ne.'00002'", "-output", "file=o2",
                     "reconst=0.8,'|'.1asc,9.5"}),
     {"o1", "o2"}, kGroups},
    {"EqualKeysInInputOrderSelectedAndRebuilt", 300,
     sort_words({"-option", "fifo"}, {"-output", "file=o1", "include=9.5asc.lt.'00005'", "reconst=15,0.8",
                                      "-output", "file=o2,o3", "maxrecnum=@N/2@"}),
     {"o1", "o2", "o3"}, kBytes},
    {"FirstOfEachKeyPerOutput", 300,
     sort_words({"-summary", "suppress", "first"},
                {"-output", "file=o1", "case=9.5asc.lt.'00005'", "-output", "file=o2", "case=other",
                 "reconst=0.8", "-output", "file=o3,o4", "maxrecnum=150"}),
     {"o1", "o2", "o3", "o4"}, kBytes},
    {"LastOfEachKeyDivided", 300,
     sort_words({"-summary", "suppress", "last"},
                {"-output", "file=o1,o2", "maxrecnum=160", "-output", "file=o3", "include=9.5asc.gt.'00002'"}),
     {"o1", "o2", "o3"}, kBytes},
    {"SummedPerOutput", 3000,
     sort_words({"-summary", "field=9.5asc"},
                {"-output", "file=o1", "include=7.1asc.lt.'5'", "-output", "file=o2,o3", "maxrecnum=1600"}),
     {"o1", "o2", "o3"}, kSums},
};

INSTANTIATE_TEST_SUITE_P(Cases, DravoOutputProcessors, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test_dravo_output_processors
