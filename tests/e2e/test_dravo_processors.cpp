// The sort on every processor against the sort on one: dravo and dravoex
// over random inputs, each run under taskset on one processor and on two,
// four and all processors of the test's own set, the outputs and messages
// compared.
//
// What may differ is only what the sort never promised: without input
// order (-f, -option fifo, a first/last choice), the order of records with
// equal keys within their group, and which of a group -u keeps or a
// summation keeps beside its sums. So a case compares, with the one
// processor's run:
//   - bytes:   the output bytes (distinct keys, input order, first/last);
//   - groups:  the sequence of keys, and the records as a multiset (equal-key
//              groups as sets: with the same key sequence and the same
//              records, every group holds the same records);
//   - keys:    the sequence of keys, every record one of the input's (-u);
//   - sums:    the sequence of keys with their sums;
// and always the exit code and every message of levels 1 to 4 (engine
// level 4: counts, no engine statistics). Runs on two, four and all
// processors give the same bytes (the parts are fixed by the sort area,
// not by the budget), and so does a second run on all of them.
//
// A line longer than the record length, at places inside and around the
// sort area, the stretches of input and the input blocks, and several
// inputs in input order (DravoProcessorsInput below): every budget stops
// at the same record with the same messages, numbers the records of each
// input as one processor does and keeps equal keys in the order of the
// files and their records.
//
// The merge of pre-sorted inputs, on every budget alike, against the stable
// merge of its inputs: equal keys by input number, each input's records in
// their order (DravoProcessorsMerge below).
//
// Sizes: the case's sort area is read first (level 6's "Number of records
// in virtual storage"), then inputs of one record less (sorted in memory),
// one more (the area is divided at the record that finds it full) and three
// times as many (runs in every part, merged part after part) are sorted;
// with more than one processor the largest input makes more runs than on
// one (the area was divided).
#include <gtest/gtest.h>


#include <algorithm>
#include <cstdio>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "e2e/e2e_processors.h"
#include "e2e/e2e_support.h"
#include "support/mf_codec.h"

namespace test_dravo_processors {
namespace {

using e2e::RunResult;
using e2e::Workspace;

using e2e::processor_sets;

enum Compare { kBytes, kGroups, kKeys, kSums };

// How the records of a case look.
enum Form { kText, kFixed, kVariable };

struct Case {
  const char* name;
  const char* program;            // "dravo" or "dravoex"
  Form form;
  int distinct;                   // distinct key values; 0: every key distinct
  std::vector<std::string> args;  // the command's words before the output and input
  Compare compare;
};

// A record of the data: key digits, a small number (summed without
// overflow), a filler of random length.
//   text:     "KKKKKKKK NNNNN filler\n" (the key 8 digits, the number 0..9 in 5)
//   fixed:    32 bytes: a 4-byte big-endian key, 6 zoned digits, filler, "\n"
//   variable: "KKKKKKKK" and a filler of 1 to 40 bytes
std::vector<std::string> make_records(Form form, int n, int distinct, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::string> out;
  for (int i = 0; i < n; i++) {
    const unsigned key = distinct == 0 ? testlines::scrambled_number(i, seed) : rng() % distinct;
    const unsigned number = rng() % 10;
    std::string filler;
    const size_t length = 1 + rng() % 40;
    for (size_t j = 0; j < length; j++) filler += static_cast<char>('a' + rng() % 26);
    char text[64];
    if (form == kText) {
      std::snprintf(text, sizeof text, "%08u %05u ", key, number);
      out.push_back(text + filler + "\n");
    } else if (form == kFixed) {
      std::string r(32, '.');
      r[0] = static_cast<char>(key >> 24);
      r[1] = static_cast<char>(key >> 16);
      r[2] = static_cast<char>(key >> 8);
      r[3] = static_cast<char>(key);
      std::snprintf(text, sizeof text, "%06u", number);
      r.replace(4, 6, text);
      r.replace(10, std::min<size_t>(filler.size(), 21), filler.substr(0, 21));
      r[31] = '\n';
      out.push_back(r);
    } else {
      std::snprintf(text, sizeof text, "%08u", key);
      out.push_back(text + filler);
    }
  }
  return out;
}

constexpr uint32_t kVariableMost = 60;  // -z of the variable records

std::string file_of(Form form, const std::vector<std::string>& records) {
  if (form == kVariable) return mfcodec::sequential_variable_file(records, kVariableMost);
  std::string bytes;
  for (const std::string& r : records) bytes += r;
  return bytes;
}

std::vector<std::string> records_of(Form form, const std::string& bytes) {
  std::vector<std::string> out;
  if (form == kVariable) {
    bool ok = false;
    out = mfcodec::parse_sequential_variable(bytes, &ok);
    EXPECT_TRUE(ok) << "a record-sequential file";
    return out;
  }
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = form == kFixed ? at + 32 : bytes.find('\n', at) + 1;
    out.push_back(bytes.substr(at, end - at));
    at = end;
  }
  return out;
}

// The key bytes of a record, and its summed field.
std::string key_of(Form form, const std::string& r) { return r.substr(0, form == kFixed ? 4 : 8); }
std::string sum_of(Form form, const std::string& r) { return r.substr(form == kFixed ? 4 : 9, form == kFixed ? 6 : 5); }

// The words of a case's command line, without the output and the input.
std::vector<std::string> words_of(const Case& c) {
  std::vector<std::string> w;
  if (std::string(c.program) == "dravoex") {
    w = {"-sort"};
    w.insert(w.end(), c.args.begin(), c.args.end());
    return w;
  }
  w = {"-s"};
  if (c.form == kText) w.insert(w.end(), {"-T", "fix", "-L", "lf", "-z", "64"});
  if (c.form == kFixed) w.insert(w.end(), {"-Z", "f", "-z", "32"});
  if (c.form == kVariable) w.insert(w.end(), {"-Z", "v", "-z", std::to_string(kVariableMost), "-F", "mfcseq,mfcseq"});
  w.insert(w.end(), c.args.begin(), c.args.end());
  return w;
}

struct Outcome {
  int exit_code = 0;
  std::string output;
  std::string messages;  // standard output and error, what differs from run to run taken out
};

// Runs a command line that writes "out", and collects what it gave: the
// exit code, the output, the messages without what changes from run to run.
Outcome outcome_of(const Workspace& ws, const std::string& line) {
  std::remove(ws.path("out").c_str());
  const RunResult r = ws.shell(line);
  Outcome o;
  o.exit_code = r.exit_code;
  o.output = ws.read("out");
  o.messages = e2e::steady_messages(r.out + r.err);
  return o;
}

// One run of the case on the processors `cpus`, at message level `level`
// (as dravo's -l counts: 3 is the engine's level 4, 5 its level 6), over
// the file "in" into "out".
Outcome run_on(const Workspace& ws, const Case& c, const std::string& cpus, int level) {
  std::vector<std::string> words = words_of(c);
  std::string line = "DRAVO_MSGLEVEL=" + std::to_string(level) + " taskset -c " + cpus + " " +
                     e2e::quote(std::string(DVX_E2E_BIN_DIR) + "/" + c.program);
  for (const std::string& w : words) line += " " + e2e::quote(w);
  if (std::string(c.program) == "dravoex") {
    line += " -input reclen=64 file=in -output file=out";
  } else if (c.form == kFixed) {
    // From standard input the sort area does not grow to a file's record
    // count: it stays what the memory gives, as for the other forms.
    line += " -o out < in";
  } else {
    line += " -o out in";
  }
  return outcome_of(ws, line);
}

// The sort area of the case: its records in memory at most.
int area_of(const Workspace& ws, const Case& c) {
  ws.write("in", file_of(c.form, make_records(c.form, 1000, c.distinct, 5)));
  const Outcome o = run_on(ws, c, "0", 5);
  const int area = e2e::statistic_of(o.messages, "Number of records in virtual storage");
  if (area < 0) {
    ADD_FAILURE() << "no sort area in " << o.messages;
    return 0;
  }
  return area;
}

// The runs a sort made (level 6's "Number of created strings").
int runs_made(const Outcome& o) {
  return e2e::statistic_of(o.messages, "Number of created strings");
}

// The reads of work files a sort counted (level 6's "Number of reading
// from temporary file", over all its work files).
int work_reads(const Outcome& o) {
  const std::regex reads("Number of reading from temporary file for .* is ([0-9]+)\\.");
  int total = 0;
  for (std::sregex_iterator m(o.messages.begin(), o.messages.end(), reads), end; m != end; ++m) {
    total += std::stoi((*m)[1].str());
  }
  return total;
}

// Compares one output with the one processor's.
void expect_like(const Case& c, const Outcome& one, const Outcome& many, const std::vector<std::string>& input) {
  EXPECT_EQ(many.exit_code, one.exit_code);
  EXPECT_EQ(many.messages, one.messages);
  if (c.compare == kBytes) {
    EXPECT_TRUE(many.output == one.output) << "the output bytes";
    return;
  }
  const std::vector<std::string> a = records_of(c.form, one.output);
  const std::vector<std::string> b = records_of(c.form, many.output);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); i++) {
    ASSERT_EQ(key_of(c.form, a[i]), key_of(c.form, b[i])) << "the key sequence, at record " << i;
    if (c.compare == kSums) {
      ASSERT_EQ(sum_of(c.form, a[i]), sum_of(c.form, b[i])) << "the sum, at record " << i;
    }
  }
  if (c.compare == kGroups) {
    std::vector<std::string> sa = a, sb = b;
    std::sort(sa.begin(), sa.end());
    std::sort(sb.begin(), sb.end());
    EXPECT_TRUE(sa == sb) << "the records of the equal-key groups";
  }
  if (c.compare == kKeys) {
    std::vector<std::string> all = input;
    std::sort(all.begin(), all.end());
    for (const std::string& r : b) ASSERT_TRUE(std::binary_search(all.begin(), all.end(), r)) << "a record not input";
  }
}

constexpr int kLevels = 3;  // dravo's -l 3: every message of the engine's levels 1 to 4

class DravoProcessors : public ::testing::TestWithParam<Case> {};

TEST_P(DravoProcessors, GiveWhatOneProcessorGives) {
  const Case& c = GetParam();
  const std::vector<std::string> sets = processor_sets();
  if (sets.size() < 2) GTEST_SKIP() << "this process may run on one processor only: nothing to compare";
  Workspace ws;
  const int area = area_of(ws, c);
  ASSERT_GT(area, 0);
  for (const int n : {area - 1, area + 1, 3 * area}) {
    SCOPED_TRACE(std::to_string(n) + " records, the sort area " + std::to_string(area));
    const std::vector<std::string> input = make_records(c.form, n, c.distinct, static_cast<unsigned>(n));
    ws.write("in", file_of(c.form, input));
    const Outcome one = run_on(ws, c, sets[0], kLevels);
    ASSERT_EQ(one.exit_code, 0) << one.messages;
    Outcome first_many;
    for (size_t i = 1; i < sets.size(); i++) {
      SCOPED_TRACE("processors " + sets[i]);
      const Outcome many = run_on(ws, c, sets[i], kLevels);
      expect_like(c, one, many, input);
      if (i == 1) {
        first_many = many;
      } else {
        EXPECT_TRUE(many.output == first_many.output) << "the same bytes as on processors " << sets[1];
      }
    }
    if (n == area - 1 && sets.size() > 1) {
      SCOPED_TRACE("processors " + sets.back() + ", again");
      EXPECT_TRUE(run_on(ws, c, sets.back(), kLevels).output == first_many.output) << "the same bytes again";
    }
    if (n == 3 * area && sets.size() > 1) {
      // The area was divided: its parts made runs of their own.
      const Outcome all = run_on(ws, c, sets.back(), 5);
      EXPECT_GT(runs_made(all), runs_made(run_on(ws, c, sets[0], 5)));
      // The merge read each block of those runs once and counted it, in
      // however many groups the budget merged them.
      EXPECT_GT(work_reads(all), 0);
      EXPECT_EQ(work_reads(run_on(ws, c, sets[1], 5)), work_reads(all));
    }
  }
}

const Case kCases[] = {
    {"TextDistinctKeys", "dravo", kText, 0, {"-0.8asc"}, kBytes},
    {"TextDescendingKeyWithSelection", "dravo", kText, 0, {"-0.8ascr", "-p", "9.5asc.ne.'00003'"}, kBytes},
    // The records are rebuilt before they are sorted: the key is the first
    // 8 bytes of "NNNNN=KKKKKKKK", so keys repeat.
    {"TextReconstructedEqualKeys", "dravo", kText, 0, {"-0.8asc", "-e", "9.5,'='.1asc,0.8"}, kGroups},
    {"TextEqualKeys", "dravo", kText, 300, {"-0.8asc"}, kGroups},
    {"TextEqualKeysInInputOrder", "dravo", kText, 300, {"-0.8asc", "-f"}, kBytes},
    {"TextEqualKeysSuppressed", "dravo", kText, 300, {"-0.8asc", "-u"}, kKeys},
    {"TextEqualKeysSummed", "dravo", kText, 3000, {"-0.8asc", "-g", "9.5asc"}, kSums},
    {"TextFirstOfEachKey", "dravoex", kText, 300,
     {"key=0.8asc", "-record", "recform=txtfix", "-summary", "suppress", "first"}, kBytes},
    {"TextLastOfEachKey", "dravoex", kText, 300,
     {"key=0.8asc", "-record", "recform=txtfix", "-summary", "suppress", "last"}, kBytes},
    {"TextInputOrderOption", "dravoex", kText, 300, {"key=0.8asc", "-record", "recform=txtfix", "-option", "fifo"},
     kBytes},
    // Keys of 24 bytes over few key values: the merges compare a key's
    // highest words first, which are often equal here, and its lowest bytes
    // decide (in input order with -f, whose sequence key lengthens the key
    // further).
    {"TextLongKeyInInputOrder", "dravo", kText, 300, {"-0.24asc", "-f"}, kBytes},
    {"TextLongKeyDescending", "dravo", kText, 300, {"-0.24ascr", "-f"}, kBytes},
    {"FixedBinaryEqualKeys", "dravo", kFixed, 200, {"-0.4fbi"}, kGroups},
    {"FixedTwoKeys", "dravo", kFixed, 0, {"-4.6zdlr,0.4fbi"}, kBytes},
    {"FixedEqualKeysSummed", "dravo", kFixed, 2000, {"-0.4fbi", "-g", "4.6zdl"}, kSums},
    {"FixedEqualKeysInInputOrder", "dravo", kFixed, 200, {"-0.4asc", "-f"}, kBytes},
    // A zoned key over the filler's letters: no digit in it is valid.
    {"FixedZonedKeyOverLetters", "dravo", kFixed, 0, {"-10.6zdl,0.4fbi"}, kBytes},
    {"VariableDistinctKeys", "dravo", kVariable, 0, {"-0.8asc"}, kBytes},
    {"VariableEqualKeys", "dravo", kVariable, 300, {"-0.8asc"}, kGroups},
};

INSTANTIATE_TEST_SUITE_P(Cases, DravoProcessors, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// --- Several inputs, and a line the sort refuses --------------------------

// The text of records, one after the other.
std::string text_of(const std::vector<std::string>& records) {
  std::string bytes;
  for (const std::string& r : records) bytes += r;
  return bytes;
}

// A line longer than the text cases' record length (-z 64).
const std::string kLongLine = std::string(70, 'L') + "\n";

// Runs dravo's text sort with `args` over the files `inputs` on the
// processors `cpus`.
Outcome text_sort_on(const Workspace& ws, const std::vector<std::string>& args, const std::vector<std::string>& inputs,
                     const std::string& cpus) {
  std::string line = "DRAVO_MSGLEVEL=" + std::to_string(kLevels) + " taskset -c " + cpus + " " +
                     e2e::quote(std::string(DVX_E2E_BIN_DIR) + "/dravo") + " -s -T fix -L lf -z 64";
  for (const std::string& w : args) line += " " + e2e::quote(w);
  line += " -o out";
  for (const std::string& f : inputs) line += " " + f;
  return outcome_of(ws, line);
}

// The sort area of the text sort by the key -0.8asc over records with
// `distinct` keys (0: every key distinct).
int text_area(const Workspace& ws, int distinct) {
  const Case probe{"probe", "dravo", kText, distinct, {"-0.8asc"}, kBytes};
  return area_of(ws, probe);
}

// The same sort on every budget of two or more: exit code, messages and
// output as one processor's (`one`, on sets[0]).
void expect_every_budget_gives(const Workspace& ws, const std::vector<std::string>& args,
                               const std::vector<std::string>& inputs, const std::vector<std::string>& sets,
                               const Outcome& one) {
  for (size_t i = 1; i < sets.size(); i++) {
    SCOPED_TRACE("processors " + sets[i]);
    const Outcome many = text_sort_on(ws, args, inputs, sets[i]);
    EXPECT_EQ(many.exit_code, one.exit_code);
    EXPECT_EQ(many.messages, one.messages);
    EXPECT_TRUE(many.output == one.output) << "the output bytes";
  }
}

// The number of the first record of each input block after the first, as
// the text reader hands blocks over: each the whole lines that fit its
// buffer of `capacity` bytes.
std::vector<size_t> block_starts(const std::vector<std::string>& records, size_t capacity) {
  std::vector<size_t> starts;
  size_t used = 0;
  for (size_t i = 0; i < records.size(); i++) {
    if (used + records[i].size() > capacity) {
      starts.push_back(i + 1);
      used = 0;
    }
    used += records[i].size();
  }
  return starts;
}

// One input with a line too long for the record length at many places:
// inside the sort area (the area's own path), at the record that finds it
// full and the records after it (where the area is divided into parts), at
// the places stretches of a few hundred records would end, and at the first
// and last records of the input blocks that follow. Every budget stops at
// that line with one processor's messages (its record number among them),
// exit code and output.
TEST(DravoProcessorsInput, ALongLineAnywhereEndsTheSortAsOnOneProcessor) {
  const std::vector<std::string> sets = processor_sets();
  if (sets.size() < 2) GTEST_SKIP() << "this process may run on one processor only: nothing to compare";
  Workspace ws;
  const int area = text_area(ws, 0);
  ASSERT_GT(area, 0);
  const Outcome sized = run_on(ws, Case{"probe", "dravo", kText, 0, {"-0.8asc"}, kBytes}, sets[0], 5);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(sized.messages, m, std::regex("Input buffer size is ([0-9]+) bytes")));
  const size_t capacity = std::stoul(m[1].str());
  const std::vector<std::string> base = make_records(kText, 2 * area + 3000, 0, 11);

  std::vector<size_t> places = {1, static_cast<size_t>(area) / 2, static_cast<size_t>(area)};
  for (size_t d : {1, 2, 3, 127, 128, 129, 255, 256, 257, 511, 512, 513, 1023, 1024, 1025, 2047, 2048, 2049})
    places.push_back(area + d);
  int blocks = 0;
  for (size_t start : block_starts(base, capacity)) {
    if (start <= static_cast<size_t>(area) + 1 || start + 1 > base.size()) continue;
    places.insert(places.end(), {start - 1, start, start + 1});
    if (++blocks == 3) break;
  }
  places.push_back(base.size());
  for (const size_t place : places) {
    SCOPED_TRACE("the long line is record " + std::to_string(place) + ", the sort area " + std::to_string(area));
    std::vector<std::string> records = base;
    records[place - 1] = kLongLine;
    ws.write("in", text_of(records));
    const Outcome one = text_sort_on(ws, {"-0.8asc"}, {"in"}, sets[0]);
    ASSERT_NE(one.exit_code, 0);
    ASSERT_NE(one.messages.find("(record " + std::to_string(place) + ")"), std::string::npos) << one.messages;
    expect_every_budget_gives(ws, {"-0.8asc"}, {"in"}, sets, one);
  }
}

// Three inputs sorted in input order, ascending and descending: the
// sequence over the inputs gives equal keys in the order of the files and
// of their records; a long line in the second input is named by its
// number in that input, on every budget.
TEST(DravoProcessorsInput, SeveralInputsCountAndOrderAsOnOneProcessor) {
  const std::vector<std::string> sets = processor_sets();
  if (sets.size() < 2) GTEST_SKIP() << "this process may run on one processor only: nothing to compare";
  Workspace ws;
  const int area = text_area(ws, 300);
  ASSERT_GT(area, 0);
  const std::vector<size_t> sizes = {static_cast<size_t>(area) / 2, static_cast<size_t>(area) * 2,
                                     static_cast<size_t>(area)};
  std::vector<std::vector<std::string>> inputs;
  for (size_t i = 0; i < sizes.size(); i++) {
    inputs.push_back(make_records(kText, static_cast<int>(sizes[i]), 300, static_cast<unsigned>(20 + i)));
    ws.write("in" + std::to_string(i), text_of(inputs[i]));
  }
  const std::vector<std::string> files = {"in0", "in1", "in2"};
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-0.8asc", "-f"}, std::vector<std::string>{"-0.8ascr", "-f"}}) {
    SCOPED_TRACE(args.front());
    const Outcome one = text_sort_on(ws, args, files, sets[0]);
    ASSERT_EQ(one.exit_code, 0) << one.messages;
    expect_every_budget_gives(ws, args, files, sets, one);
  }
  // The long line where the first input and the area's records are behind
  // it: record (area - first input + 600) of the second input.
  const size_t place = static_cast<size_t>(area) - sizes[0] + 600;
  std::vector<std::string> second = inputs[1];
  second[place - 1] = kLongLine;
  ws.write("in1", text_of(second));
  const Outcome one = text_sort_on(ws, {"-0.8asc", "-f"}, files, sets[0]);
  ASSERT_NE(one.exit_code, 0);
  ASSERT_NE(one.messages.find("(in1) reading.(record " + std::to_string(place) + ")"), std::string::npos)
      << one.messages;
  SCOPED_TRACE("a long line in the second input");
  expect_every_budget_gives(ws, {"-0.8asc", "-f"}, files, sets, one);
}

// --- The merge of pre-sorted inputs ----------------------------------------

// What one processor's merge gives, besides what every budget gives alike.
enum MergeCompare {
  kStable,    // the stable merge of the inputs, byte for byte
  kKeyOrder,  // every record, in the key order of the stable merge (input order: equal keys by their
              // sequence numbers, given as the records are read)
  kOneOfKey,  // one record of each key, in key order (suppressed, summed)
};

struct MergeCase {
  const char* name;
  Form form;
  int inputs;                     // input files
  int distinct;                   // distinct key values over all of them
  std::vector<std::string> args;  // the key and options
  MergeCompare compare;
};

// The inputs of a case, each sorted by key (std::stable_sort keeps each
// input's records of one key in the order they were made); some are empty.
std::vector<std::vector<std::string>> merge_inputs(const MergeCase& c) {
  std::vector<std::vector<std::string>> inputs;
  for (int i = 0; i < c.inputs; i++) {
    const int n = (i % 4 == 2) ? 0 : 50 + 37 * i;
    std::vector<std::string> records = make_records(c.form, n, c.distinct, static_cast<unsigned>(100 + i));
    std::stable_sort(records.begin(), records.end(), [&c](const std::string& a, const std::string& b) {
      return key_of(c.form, a) < key_of(c.form, b);
    });
    inputs.push_back(records);
  }
  return inputs;
}

Outcome merge_on(const Workspace& ws, const MergeCase& c, const std::string& cpus) {
  std::string line = "DRAVO_MSGLEVEL=" + std::to_string(kLevels) + " taskset -c " + cpus + " " +
                     e2e::quote(std::string(DVX_E2E_BIN_DIR) + "/dravo") + " -m";
  if (c.form == kText) line += " -T fix -L lf -z 64";
  if (c.form == kFixed) line += " -Z f -z 32";
  for (const std::string& w : c.args) line += " " + e2e::quote(w);
  line += " -o out";
  for (int i = 0; i < c.inputs; i++) line += " in" + std::to_string(i);
  return outcome_of(ws, line);
}

class DravoProcessorsMerge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(DravoProcessorsMerge, GiveTheStableMergeOnEveryBudget) {
  const MergeCase& c = GetParam();
  const std::vector<std::string> sets = processor_sets();
  Workspace ws;
  const std::vector<std::vector<std::string>> inputs = merge_inputs(c);
  std::vector<std::string> all;
  for (int i = 0; i < c.inputs; i++) {
    ws.write("in" + std::to_string(i), file_of(c.form, inputs[i]));
    all.insert(all.end(), inputs[i].begin(), inputs[i].end());
  }
  // The inputs one after the other, sorted stably by key: equal keys by
  // input number, then in their input's order.
  std::stable_sort(all.begin(), all.end(),
                   [&c](const std::string& a, const std::string& b) { return key_of(c.form, a) < key_of(c.form, b); });
  std::string expected;
  for (const std::string& r : all) expected += r;

  const Outcome one = merge_on(ws, c, sets[0]);
  ASSERT_EQ(one.exit_code, 0) << one.messages;
  const std::vector<std::string> out = records_of(c.form, one.output);
  if (c.compare == kStable) {
    EXPECT_TRUE(one.output == expected) << "the stable merge of the inputs";
  } else if (c.compare == kKeyOrder) {
    ASSERT_EQ(out.size(), all.size());
    for (size_t i = 0; i < out.size(); i++) ASSERT_EQ(key_of(c.form, out[i]), key_of(c.form, all[i])) << "at " << i;
    std::vector<std::string> a = all, b = out;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_TRUE(a == b) << "every record once";
  } else {
    std::vector<std::string> keys;
    for (const std::string& r : all)
      if (keys.empty() || keys.back() != key_of(c.form, r)) keys.push_back(key_of(c.form, r));
    ASSERT_EQ(out.size(), keys.size());
    for (size_t i = 0; i < out.size(); i++) ASSERT_EQ(key_of(c.form, out[i]), keys[i]) << "at record " << i;
  }
  for (size_t i = 1; i < sets.size(); i++) {
    SCOPED_TRACE("processors " + sets[i]);
    const Outcome many = merge_on(ws, c, sets[i]);
    EXPECT_EQ(many.exit_code, one.exit_code);
    EXPECT_EQ(many.messages, one.messages);
    EXPECT_TRUE(many.output == one.output) << "the output bytes";
  }
}

const MergeCase kMergeCases[] = {
    {"TextTiesOverTwoInputs", kText, 2, 20, {"-0.8asc"}, kStable},
    {"TextTiesOverManyInputs", kText, 11, 40, {"-0.8asc"}, kStable},
    {"TextOneInput", kText, 1, 30, {"-0.8asc"}, kStable},
    {"TextEveryKeyEqual", kText, 6, 1, {"-0.8asc"}, kStable},
    {"FixedTiesOverManyInputs", kFixed, 17, 10, {"-0.4fbi"}, kStable},
    {"TextTiesWithInputOrder", kText, 5, 40, {"-0.8asc", "-f"}, kKeyOrder},
    {"TextTiesSuppressed", kText, 7, 40, {"-0.8asc", "-u"}, kOneOfKey},
    {"TextTiesSummed", kText, 7, 40, {"-0.8asc", "-g", "9.5asc"}, kOneOfKey},
};

INSTANTIATE_TEST_SUITE_P(Cases, DravoProcessorsMerge, ::testing::ValuesIn(kMergeCases),
                         [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test_dravo_processors
