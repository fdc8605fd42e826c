// The sort core end to end: the real dravo on real files, and the real
// engine through drvoopen for what dravo does not reach (variable records,
// which the native file plug-in refuses and the caller puts and gets, and
// reconstruction of text with split fields), with the output bytes
// compared against what they must be.
//
//   - text lines of every length, whole-line keys and keys at an offset,
//     LF and CR LF, through runs, work files and the merge;
//   - a memory size so small that the run index overflows into
//     second-level blocks and the merge writes records and index entries
//     back (the statistics show how often);
//   - several work folders taking turns, and DRAVO_TMPOPENMAX as the limit
//     on the number of work files;
//   - run-block compression on and off, and its mark;
//   - work files kept with DVDBG_TMPKEEP or dravo -D t, removed otherwise;
//   - the statistics messages of a sort in memory and through work files;
//   - reconstruction on input with dravo -e (fixed records and text), and
//     through the API (fixed records, text at fixed positions, split text,
//     variable records), in memory and through work files;
//   - variable records put and got through the API, in memory and through
//     work files, with keys that reach past short records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "dravonix/drvo.h"
#include "e2e/e2e_support.h"

namespace test_dravo_core {
namespace {

using e2e::RunResult;
using e2e::Workspace;
using testlines::lines_of;

// Variables of the sort core that a test sets only when it means to.
const char* const kCoreVariables[] = {"DRAVO_COMPRESS", "DVDBG_COMPRESS", "DRAVO_CMPMARK", "DVDBG_CMPMARK",
                                      "DVDBG_TMPKEEP",  "DRAVO_TMPKEEP",  "DRAVO_TMPOPENMAX", "DVDBG_TMPOPENMAX"};

// A workspace with the core's variables cleared and a work folder of its
// own (DRAVO_TMPDIR), so that the work files can be watched.
class CoreSpace : public Workspace {
 public:
  CoreSpace() {
    for (const char* v : kCoreVariables) guards_.emplace_back(std::make_unique<testenv::ScopedEnv>(v, nullptr));
    shell("mkdir work");
    set("DRAVO_TMPDIR", path("work").c_str());
    set("DRAVONIX_HKCU", path("hkcu.ini").c_str());  // no user store of the machine's
  }
  void set(const char* name, const char* value) {
    guards_.emplace_back(std::make_unique<testenv::ScopedEnv>(name, value));
  }
  std::vector<std::string> files_in(const std::string& folder) const {
    std::string listing = shell("ls -A " + e2e::quote(path(folder))).out;
    std::vector<std::string> names;
    size_t p = 0;
    while (p < listing.size()) {
      size_t e = listing.find('\n', p);
      if (e == std::string::npos) e = listing.size();
      if (e > p) names.push_back(listing.substr(p, e - p));
      p = e + 1;
    }
    return names;
  }

 private:
  std::vector<std::unique_ptr<testenv::ScopedEnv>> guards_;
};

// The numbers a statistics message shows, by the message's text with (\d+)
// where the number stands; every occurrence in order.
std::vector<uint64_t> figures(const std::string& messages, const std::string& pattern) {
  std::vector<uint64_t> out;
  std::regex re(pattern);
  for (auto it = std::sregex_iterator(messages.begin(), messages.end(), re); it != std::sregex_iterator(); ++it) {
    out.push_back(std::stoull((*it)[1].str()));
  }
  return out;
}

uint64_t figure(const std::string& messages, const std::string& pattern) {
  std::vector<uint64_t> all = figures(messages, pattern);
  EXPECT_EQ(all.size(), 1u) << pattern << "\n" << messages;
  return all.empty() ? 0 : all[0];
}

// n text lines of 0 to 90 letters from a small alphabet (many share their
// first bytes, some are equal), each ended by `line_end`.
std::string varied_lines(int n, const std::string& line_end, unsigned seed) {
  std::mt19937 rng(seed);
  std::string out;
  for (int i = 0; i < n; i++) {
    int length = static_cast<int>(rng() % 91);
    for (int j = 0; j < length; j++) out += static_cast<char>('a' + rng() % 6);
    out += line_end;
  }
  return out;
}

// n text lines of 12 to 90 bytes with a unique 8-digit key at byte 2.
std::string keyed_lines(int n, const std::string& line_end, unsigned seed) {
  std::mt19937 rng(seed);
  std::string out;
  for (int i = 0; i < n; i++) {
    char key[16];
    std::snprintf(key, sizeof key, "%08u", testlines::scrambled_number(i, seed));
    std::string line = "<" + std::string(1, static_cast<char>('a' + rng() % 26)) + key;
    int tail = static_cast<int>(rng() % 81);
    for (int j = 0; j < tail; j++) line += static_cast<char>('a' + rng() % 26);
    out += line + line_end;
  }
  return out;
}

// The lines in whole-line byte order (what LC_ALL=C sort gives).
std::string sorted_lines(const std::string& text, const std::string& line_end) {
  std::vector<std::string> lines = lines_of(text, line_end);
  std::vector<std::pair<std::string, std::string>> keyed;
  for (auto& l : lines) keyed.emplace_back(l.substr(0, l.size() - line_end.size()), l);
  std::stable_sort(keyed.begin(), keyed.end());
  std::string out;
  for (auto& k : keyed) out += k.second;
  return out;
}

// ---------------------------------------------------------------------------
// Text records through work files

struct TextCase {
  const char* name;
  const char* line_end;
  bool whole_line;   // no key items: the whole line is the key
  const char* memory_kb;
};

class TextThroughWorkFiles : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextThroughWorkFiles, OutputIsTheLinesInKeyOrder) {
  const TextCase& c = GetParam();
  CoreSpace ws;
  const std::string line_end = c.line_end;
  std::string data = c.whole_line ? varied_lines(60000, line_end, 3) : keyed_lines(40000, line_end, 5);
  ws.write("in.txt", data);
  std::vector<std::string> args = {"-s", "-T", "fix", "-z", "100", "-y", c.memory_kb, "-l", "5"};
  if (line_end == "\n") args.insert(args.end(), {"-L", "lf"});
  if (!c.whole_line) args.push_back("-2.8asc");
  args.insert(args.end(), {"-o", "out.txt", "in.txt"});
  RunResult r = ws.run("dravo", args);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_GE(figure(r.err, R"(Number of created strings is (\d+)\.)"), 2u);
  std::string expected = c.whole_line ? sorted_lines(data, line_end) : e2e::sort_lines_by(data, 2, 8, false, line_end);
  std::string got = ws.read("out.txt");
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "output differs from the lines in key order";
  EXPECT_TRUE(ws.files_in("work").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Core, TextThroughWorkFiles,
    ::testing::Values(TextCase{"WholeLineLf", "\n", true, "256"}, TextCase{"WholeLineCrLf", "\r\n", true, "256"},
                      TextCase{"KeyAtAnOffsetLf", "\n", false, "200"},
                      TextCase{"KeyAtAnOffsetCrLf", "\r\n", false, "1024"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Run-index overflow and the make-room paths of the merge

TEST(DravoCore, RunIndexOverflowsWithATinyMemorySize) {
  struct Row {
    const char* name;
    bool text;
  };
  for (const Row& row : {Row{"fixed records", false}, Row{"text lines", true}}) {
    SCOPED_TRACE(row.name);
    CoreSpace ws;
    std::string data = e2e::make_records(60000, 100, 40, 3);
    ws.write("in.dat", data);
    std::vector<std::string> args = {"-s"};
    if (row.text) {
      args.insert(args.end(), {"-T", "fix", "-L", "lf", "-z", "100"});
    } else {
      args.insert(args.end(), {"-Z", "f", "-z", "100"});
    }
    args.insert(args.end(), {"-40.8asc", "-y", "128", "-l", "5", "-o", "out.dat", "in.dat"});
    RunResult r = ws.run("dravo", args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The entry pool of the index sort overflowed into second-level blocks,
    // and the merge wrote records and index entries back to make room.
    EXPECT_GE(figure(r.err, R"(Number of WBs is (\d+) at phase-2\.)"), 1u);
    EXPECT_GE(figure(r.err, R"(Number of WBs is (\d+) at phase-3\(data\)\.)"), 1u);
    EXPECT_GE(figure(r.err, R"(Number of WBs is (\d+) at phase-3\(index\)\.)"), 1u);
    std::string got = ws.read("out.dat");
    ASSERT_EQ(got.size(), data.size());
    EXPECT_TRUE(got == e2e::sort_lines_by(data, 40, 8, false)) << "output differs from the input in key order";
    EXPECT_TRUE(ws.files_in("work").empty());
  }
}

// ---------------------------------------------------------------------------
// Work folders, the open-file limit, kept work files

TEST(DravoCore, SeveralWorkFoldersTakeTurns) {
  CoreSpace ws;
  ws.shell("mkdir w1 w2 w3");
  std::string folders = ws.path("w1") + ";" + ws.path("w2") + ";" + ws.path("w3");
  ws.set("DRAVO_TMPDIR", folders.c_str());
  std::string data = e2e::make_records(80000, 100, 12, 9);
  ws.write("in.dat", data);
  RunResult r = ws.run("dravo", {"-s", "-Z", "f", "-z", "100", "-12.8asc", "-y", "1024", "-l", "5", "-o", "out.dat",
                                 "in.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ws.read("out.dat") == e2e::sort_lines_by(data, 12, 8, false));
  EXPECT_EQ(figure(r.err, R"(Number of used temporary files is (\d+)\.)"), 3u);
  // One file per folder; the blocks went to the files in turn, so each was
  // written about as often as the others.
  std::vector<uint64_t> writes;
  for (const char* folder : {"w1", "w2", "w3"}) {
    std::string pattern = "Number of writing into temporary file for " + ws.path(folder) + R"(/DM\w+\.tmp is (\d+)\.)";
    writes.push_back(figure(r.err, pattern));
    EXPECT_TRUE(ws.files_in(folder).empty()) << folder;
  }
  const uint64_t most = *std::max_element(writes.begin(), writes.end());
  const uint64_t least = *std::min_element(writes.begin(), writes.end());
  EXPECT_GT(least, 0u);
  EXPECT_LE(most - least, most / 4 + 2);
}

TEST(DravoCore, OpenFileLimitHoldsTheNumberOfWorkFiles) {
  for (const char* limit : {"1", "2"}) {
    SCOPED_TRACE(limit);
    CoreSpace ws;
    ws.shell("mkdir w1 w2 w3");
    std::string folders = ws.path("w1") + ";" + ws.path("w2") + ";" + ws.path("w3");
    ws.set("DRAVO_TMPDIR", folders.c_str());
    ws.set("DRAVO_TMPOPENMAX", limit);
    std::string data = e2e::make_records(30000, 100, 5, 2);
    ws.write("in.dat", data);
    RunResult r = ws.run("dravo", {"-s", "-Z", "f", "-z", "100", "-5.8asc", "-y", "512", "-l", "5", "-o", "out.dat",
                                   "in.dat"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(ws.read("out.dat") == e2e::sort_lines_by(data, 5, 8, false));
    EXPECT_EQ(figure(r.err, R"(Number of used temporary files is (\d+)\.)"), std::stoull(limit));
  }
}

// Kept by DVDBG_TMPKEEP=ON (the option has no DRAVO_ name) or by dravo -D t
// (the caller's debug request).
TEST(DravoCore, WorkFilesAreKeptOnlyWhenAsked) {
  struct Row {
    const char* variable;  // set to ON
    bool debug_option;     // -D t
    bool kept;
  };
  for (const Row& row : {Row{"DVDBG_TMPKEEP", false, true}, Row{nullptr, true, true}, Row{"DRAVO_TMPKEEP", false, false},
                         Row{nullptr, false, false}}) {
    SCOPED_TRACE(row.variable != nullptr ? row.variable : (row.debug_option ? "-D t" : "none"));
    CoreSpace ws;
    if (row.variable != nullptr) ws.set(row.variable, "ON");
    std::string data = e2e::make_records(30000, 100, 0, 4);
    ws.write("in.dat", data);
    std::vector<std::string> args = {"-s", "-Z", "f", "-z", "100", "-0.8asc", "-y", "512", "-l", "5"};
    if (row.debug_option) args.insert(args.end(), {"-D", "t"});
    args.insert(args.end(), {"-o", "out.dat", "in.dat"});
    RunResult r = ws.run("dravo", args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(ws.read("out.dat") == ws.gnu_sort("in.dat"));
    std::vector<std::string> left = ws.files_in("work");
    if (!row.kept) {
      EXPECT_TRUE(left.empty());
      continue;
    }
    ASSERT_EQ(left.size(), 1u);
    // The file kept is the one the statistics name, with the size they give.
    std::string path = ws.path("work/" + left[0]);
    uint64_t size = figure(r.err, "Size of temporary file for " + path + R"( is (\d+) bytes\.)");
    EXPECT_EQ(ws.read("work/" + left[0]).size(), size);
    EXPECT_GT(size, 0u);
  }
}

// ---------------------------------------------------------------------------
// Compression

// n records of 100 bytes: a unique 8-digit key, then 91 bytes that are the
// same in every record ("0" digits), then a line feed. Every block of a run
// has constant columns, so compression shortens it.
std::string compressible_records(int n) {
  std::string out;
  for (int i = 0; i < n; i++) {
    char key[16];
    std::snprintf(key, sizeof key, "%08u", static_cast<unsigned>((static_cast<uint64_t>(i) * 2654435761u) % 100000000u));
    out += std::string(key) + std::string(91, '0') + "\n";
  }
  return out;
}

TEST(DravoCore, CompressionOnAndOffAndItsMark) {
  struct Row {
    const char* name;
    const char* compress;  // DRAVO_COMPRESS, or null
    const char* mark;      // DRAVO_CMPMARK, or null
    bool shortened;        // the work file is smaller than with compression off
  };
  const Row rows[] = {
      {"default", nullptr, nullptr, true},
      {"on", "ON", nullptr, true},
      {"off", "OFF", nullptr, false},
      // "00" is in every record: record 1 of every block holds the mark, so
      // no block is shortened
      {"mark present in the data", nullptr, "3030", false},
      // an invalid mark is the default 0xEEEE
      {"invalid mark", nullptr, "12", true},
      {"another mark", nullptr, "a5A5", true},
  };
  std::string data = compressible_records(40000);
  uint64_t whole_size = 0;
  std::map<std::string, uint64_t> sizes;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CoreSpace ws;
    if (row.compress != nullptr) ws.set("DRAVO_COMPRESS", row.compress);
    if (row.mark != nullptr) ws.set("DRAVO_CMPMARK", row.mark);
    ws.write("in.dat", data);
    RunResult r = ws.run("dravo", {"-s", "-Z", "f", "-z", "100", "-0.8asc", "-y", "512", "-l", "5", "-o", "out.dat",
                                   "in.dat"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(ws.read("out.dat") == e2e::sort_lines_by(data, 0, 8, false));
    sizes[row.name] = figure(r.err, R"(Size of temporary file for \S+ is (\d+) bytes\.)");
    if (std::string(row.name) == "off") whole_size = sizes[row.name];
  }
  ASSERT_GT(whole_size, 0u);
  for (const Row& row : rows) {
    if (row.shortened) {
      EXPECT_LT(sizes[row.name], whole_size * 3 / 4) << row.name;
    } else {
      EXPECT_EQ(sizes[row.name], whole_size) << row.name;
    }
  }
  EXPECT_EQ(sizes["default"], sizes["on"]);
  EXPECT_EQ(sizes["invalid mark"], sizes["default"]);
}

// ---------------------------------------------------------------------------
// Statistics

// The message texts of a run, each as it was printed, in order.
std::vector<std::string> printed_lines(const std::string& err) { return lines_of(err, "\n"); }

// True when every pattern matches a line, in this order.
bool in_order(const std::string& err, const std::vector<std::string>& patterns) {
  std::vector<std::string> lines = printed_lines(err);
  size_t at = 0;
  for (const std::string& p : patterns) {
    std::regex re(p);
    while (at < lines.size() && !std::regex_search(lines[at], re)) at++;
    if (at == lines.size()) {
      ADD_FAILURE() << "not found in order: " << p << "\n" << err;
      return false;
    }
    at++;
  }
  return true;
}

TEST(DravoCore, StatisticsOfASortInMemory) {
  CoreSpace ws;
  std::string data = e2e::make_records(5000, 100, 0, 6);
  ws.write("in.dat", data);
  RunResult r = ws.run("dravo", {"-s", "-Z", "f", "-z", "100", "-0.8asc", "-l", "5", "-o", "out.dat", "in.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(in_order(r.err, {R"(^Input buffer size is \d+ bytes\.)", R"(^Output buffer size is \d+ bytes\.)",
                               R"(^ELAPSED TIME of 0 phase is 0 : 0\d\.)",
                               R"(^Number of records in virtual storage is 5000\.)",
                               R"(^Number of input records for in\.dat is 5000\.)",
                               R"(^Number of input blocks for in\.dat is 1\.)", R"(^Number of input records is 5000\.)",
                               R"(^ELAPSED TIME of 1 phase is 0 : 0\d\.)", R"(^In-core sort is selected\.)",
                               R"(^Number of created strings is 1\.)"}));
  EXPECT_EQ(r.err.find("Temp buffer size"), std::string::npos);
  EXPECT_EQ(r.err.find("temporary file"), std::string::npos);
  EXPECT_EQ(r.err.find("phase-"), std::string::npos);
}

TEST(DravoCore, StatisticsOfASortThroughWorkFiles) {
  CoreSpace ws;
  std::string data = e2e::make_records(30000, 100, 0, 8);
  ws.write("in.dat", data);
  RunResult r = ws.run("dravo", {"-s", "-Z", "f", "-z", "100", "-0.8asc", "-y", "512", "-l", "5", "-o", "out.dat",
                                 "in.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string file = R"(\S+/work/DM\w+\.tmp)";
  EXPECT_TRUE(in_order(
      r.err, {R"(^Input buffer size is \d+ bytes\.)", R"(^Output buffer size is \d+ bytes\.)",
              R"(^Temp buffer size is \d+ bytes\.)", R"(^ELAPSED TIME of 0 phase is 0 : 0\d\.)",
              R"(^Number of records in virtual storage is \d+\.)", R"(^Number of input records for in\.dat is 30000\.)",
              R"(^Number of input records is 30000\.)", R"(^Number of created strings is \d+\.)",
              R"(^ELAPSED TIME of 1 phase is 0 : 0\d\.)", R"(^Number of WBs is \d+ at phase-2\.)",
              R"(^ELAPSED TIME of 2 phase is 0 : 0\d\.)", R"(^Number of buffer is \d+ at phase-3\.)",
              R"(^Number of WBs is \d+ at phase-3\(data\)\.)", R"(^Number of WBs is \d+ at phase-3\(index\)\.)",
              R"(^Number of used temporary files is 1\.)", "^Number of writing into temporary file for " + file,
              "^Number of reading from temporary file for " + file, "^Size of temporary file for " + file,
              R"(^ELAPSED TIME of 3 phase is 0 : 0\d\.)", R"(^Number of output records is 30000\.)"}));
  EXPECT_EQ(r.err.find("In-core sort"), std::string::npos);
  // Every block written is read back once (no records were written back).
  const uint64_t runs = figure(r.err, R"(Number of created strings is (\d+)\.)");
  EXPECT_GE(runs, 2u);
  EXPECT_EQ(figure(r.err, R"(Number of buffer is (\d+) at phase-3\.)"), runs + 1);
  EXPECT_EQ(figure(r.err, R"(Number of writing into temporary file for \S+ is (\d+)\.)"),
            figure(r.err, R"(Number of reading from temporary file for \S+ is (\d+)\.)"));
}

// ---------------------------------------------------------------------------
// Reconstruction on input with dravo -e

// Each 100-byte record (key at byte 20) is rebuilt as its key, bytes 0..19
// and bytes 28..98 and the line feed; the key is then the first 8 bytes of
// the rebuilt record.
TEST(DravoCore, DravoRebuildsRecordsOnInput) {
  struct Row {
    const char* name;
    bool text;
    const char* memory_kb;  // -y operand
    bool in_memory;         // every record fits into the sort area
  };
  const Row rows[] = {{"fixed, in memory", false, "65536", true},
                      {"fixed, through work files", false, "512", false},
                      {"text, through work files", true, "512", false}};
  std::string data = e2e::make_records(30000, 100, 20, 13);
  std::vector<std::string> rebuilt;
  for (size_t p = 0; p < data.size(); p += 100) {
    rebuilt.push_back(data.substr(p + 20, 8) + data.substr(p, 20) + data.substr(p + 28, 72));
  }
  std::sort(rebuilt.begin(), rebuilt.end());
  std::string expected;
  for (const auto& r : rebuilt) expected += r;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CoreSpace ws;
    ws.set("DVDBG_TMPKEEP", "ON");  // the work file left behind shows which way the sort went
    ws.write("in.dat", data);
    std::vector<std::string> args = {"-s"};
    if (row.text) {
      args.insert(args.end(), {"-T", "fix", "-L", "lf", "-z", "100", "-e", "20.8,0.20,28.71"});
    } else {
      args.insert(args.end(), {"-Z", "f", "-z", "100", "-e", "20.8,0.20,28.72"});
    }
    args.insert(args.end(), {"-0.8asc", "-y", row.memory_kb, "-o", "out.dat", "in.dat"});
    RunResult r = ws.run("dravo", args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string got = ws.read("out.dat");
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "output differs from the rebuilt records in key order";
    EXPECT_EQ(ws.files_in("work").size(), row.in_memory ? 0u : 1u);
  }
}

// ---------------------------------------------------------------------------
// Through the API: reconstruction on input and variable records

// One classic request through drvoopen / drvoclse, with the records it
// points to kept alive.
class ApiRequest {
 public:
  ApiRequest() {
    prim.function = 's';
    prim.linedlmt = 1;  // LF
  }
  ~ApiRequest() {
    if (opened_) drvoclse(DRVO_WORD_1160, &func, &prim, &rec);
  }
  void inputs(const std::vector<std::string>& paths) {
    input_paths_ = paths;
    names_.assign(sizeof(NameList) / sizeof(uint64_t) + paths.size() + 1, 0);
    auto* list = reinterpret_cast<NameList*>(names_.data());
    list->count = static_cast<uint32_t>(paths.size());
    for (size_t i = 0; i < paths.size(); i++) list->names[i] = input_paths_[i].c_str();
    file.input_list = list;
  }
  void output(const std::string& path) {
    output_path_ = path;
    file.output_name = output_path_.c_str();
  }
  void keys(const std::vector<KeyEntry>& entries) {
    keys_.assign(sizeof(DRVOKEY) / sizeof(uint64_t) + entries.size() * sizeof(KeyEntry) / sizeof(uint64_t) + 1, 0);
    key_ = reinterpret_cast<DRVOKEY*>(keys_.data());
    key_->count = static_cast<uint32_t>(entries.size());
    for (size_t i = 0; i < entries.size(); i++) key_->keys[i] = entries[i];
  }
  void reconstruction(const std::vector<ReconstructionItem>& items) {
    recon_.assign(sizeof(ReconstructionBlock) / sizeof(uint64_t) + items.size() * 2 + 1, 0);
    auto* block = reinterpret_cast<ReconstructionBlock*>(recon_.data());
    block->count = static_cast<uint32_t>(items.size());
    for (size_t i = 0; i < items.size(); i++) block->items[i] = items[i];
    opt.reconstruction = block;
    prim.optionfunc |= 0x10;
  }
  int32_t open() {
    opened_ = true;
    return drvoopen(DRVO_WORD_1160, &func, &prim, &rec, key_, &file, &opt);
  }
  int32_t close() {
    opened_ = false;
    return drvoclse(DRVO_WORD_1160, &func, &prim, &rec);
  }
  int32_t put(const std::string& record) {
    rec.record = const_cast<char*>(record.data());
    rec.record_length = static_cast<uint32_t>(record.size());
    rec.request_status = DRVO_REQUEST_RECORD;
    return func.put(&rec);
  }
  int32_t put_end() {
    rec.record = nullptr;
    rec.record_length = 0;
    rec.request_status = DRVO_REQUEST_END;
    return func.put(&rec);
  }
  // The next record, false at the end of the data (or on a failure, with
  // the result code in rec).
  bool get(std::string* record) {
    rec.request_status = DRVO_REQUEST_RECORD;
    int32_t r = func.get(&rec);
    if (r != 0 || rec.request_status == DRVO_REQUEST_END) return false;
    record->assign(static_cast<const char*>(rec.record), rec.record_length);
    return true;
  }

  DRVOFUNC func{};
  DRVOPRIM prim{};
  DRVOREC rec{};
  DRVOFILE file{};
  DRVOOPT opt{};

 private:
  bool opened_ = false;
  DRVOKEY* key_ = nullptr;
  std::vector<std::string> input_paths_;
  std::string output_path_;
  std::vector<uint64_t> names_;
  std::vector<uint64_t> keys_;
  std::vector<uint64_t> recon_;
};

KeyEntry asc_key(uint32_t position, uint32_t length) {
  KeyEntry k{};
  k.position = position;
  k.length = length;
  k.type = 161;  // asc
  k.order = 0x10;
  return k;
}

ReconstructionItem field_item(uint32_t position, uint32_t length) {
  ReconstructionItem item{};
  item.kind = 240;
  item.source.position = position;
  item.length = length;
  return item;
}

ReconstructionItem literal_item(const char* bytes) {
  ReconstructionItem item{};
  item.kind = 241;
  item.source.constant = reinterpret_cast<const uint8_t*>(bytes);
  item.length = static_cast<uint32_t>(std::strlen(bytes));
  return item;
}

ReconstructionItem to_end_item(uint32_t position) {
  ReconstructionItem item{};
  item.kind = 244;
  item.source.position = position;
  return item;
}

struct ReconCase {
  const char* name;
  uint8_t fieldmode;      // 0 fixed records, 244 text at fixed positions, 243 split text
  int records;
  uint32_t memory;        // DRVOPRIM.memsize
  bool in_memory;         // the records all fit into the sort area
};

class ReconstructionOnInput : public ::testing::TestWithParam<ReconCase> {};

// Every record is rebuilt before its keys are encoded: the key positions
// name bytes (or fields) of the rebuilt record, and the output holds the
// rebuilt records in the order of those keys.
TEST_P(ReconstructionOnInput, OutputIsTheRebuiltRecordsInKeyOrder) {
  const ReconCase& c = GetParam();
  CoreSpace ws;
  ws.set("DVDBG_TMPKEEP", "ON");  // the work file left behind shows which way the sort went
  const int n = c.records;
  std::string data;
  std::vector<std::pair<std::string, std::string>> rebuilt;  // (key, rebuilt record)
  for (int i = 0; i < n; i++) {
    char key[16];
    std::snprintf(key, sizeof key, "%08u",
                  static_cast<unsigned>((static_cast<uint64_t>(i) * 2654435761u + 17) % 100000000u));
    std::string head(20, static_cast<char>('a' + i % 26));
    if (c.fieldmode == 243) {
      // split text: "head key tail" -> "key#head"
      std::string tail(static_cast<size_t>(i % 30), 'z');
      data += head + " " + key + " " + tail + "\n";
      rebuilt.emplace_back(key, std::string(key) + " # " + head + "\n");
    } else if (c.fieldmode == 244) {
      // text at fixed positions: bytes 20..27 "key", then a tail of 1 to 50
      // bytes -> key + "|" + head + the tail to the line end (a to-end item
      // needs at least its first byte in the line)
      std::string tail(static_cast<size_t>(i % 50 + 1), static_cast<char>('A' + i % 26));
      data += head + key + tail + "\n";
      rebuilt.emplace_back(key, std::string(key) + "|" + head + tail + "\n");
    } else {
      // fixed 100-byte records -> key + "|" + bytes 0..19 + bytes 28..99
      std::string tail(71, static_cast<char>('A' + i % 26));
      data += head + key + tail + "\n";
      rebuilt.emplace_back(key, std::string(key) + "|" + head + tail + "\n");
    }
  }
  ws.write("in.dat", data);
  std::sort(rebuilt.begin(), rebuilt.end());
  std::string expected;
  for (auto& r : rebuilt) expected += r.second;

  ApiRequest api;
  api.inputs({ws.path("in.dat")});
  api.output(ws.path("out.dat"));
  api.prim.memsize = c.memory;
  if (c.fieldmode == 0) {
    api.prim.recform = 'f';
    api.prim.reclen = 100;
    api.keys({asc_key(0, 8)});
    api.reconstruction({field_item(20, 8), literal_item("|"), field_item(0, 20), to_end_item(28)});
  } else if (c.fieldmode == 244) {
    api.prim.fieldmode = 244;
    api.prim.reclen = 120;
    api.keys({asc_key(0, 8)});
    api.reconstruction({field_item(20, 8), literal_item("|"), field_item(0, 20), to_end_item(28)});
  } else {
    api.prim.fieldmode = 243;
    api.prim.reclen = 120;
    api.keys({asc_key(0, 8)});  // field 0 of the rebuilt line: the key
    api.reconstruction({field_item(1, 8), literal_item("#"), field_item(0, 20)});
  }
  ASSERT_EQ(api.open(), 0) << api.rec.result_code;
  EXPECT_EQ(api.rec.result_code, 0);
  ASSERT_EQ(api.close(), 0);
  std::string got = ws.read("out.dat");
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "output differs from the rebuilt records in key order";
  EXPECT_EQ(ws.files_in("work").size(), c.in_memory ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Core, ReconstructionOnInput,
                         // Text files get memory by their size (2 MiB at least),
                         // whatever the memory size: 8000 short lines fit.
                         ::testing::Values(ReconCase{"FixedInMemory", 0, 30000, 64 << 20, true},
                                           ReconCase{"FixedThroughWorkFiles", 0, 30000, 512 * 1024, false},
                                           ReconCase{"TextFixedPositionsInMemory", 244, 8000, 64 << 20, true},
                                           ReconCase{"TextFixedPositionsThroughWorkFiles", 244, 30000, 512 * 1024, false},
                                           ReconCase{"SplitTextThroughWorkFiles", 243, 30000, 512 * 1024, false}),
                         [](const ::testing::TestParamInfo<ReconCase>& info) { return std::string(info.param.name); });

// Variable records are a 4-byte length word and the data; the caller puts
// and gets the data. A key that reaches past the end of a short record is
// encoded from zero bytes, so such a record sorts as if it were padded.
class VariableRecords : public ::testing::TestWithParam<uint32_t> {};

TEST_P(VariableRecords, PutAndGotInKeyOrder) {
  const uint32_t memory = GetParam();
  CoreSpace ws;
  ws.set("DVDBG_TMPKEEP", "ON");  // the work file left behind shows which way the sort went
  std::mt19937 rng(21);
  std::vector<std::string> records;
  std::set<std::string> padded_keys;
  const uint32_t longest = 80;
  while (records.size() < 25000) {
    // lengths 0..80; the key is bytes 3..8, so records up to 8 bytes long
    // are keyed partly (or wholly) by the zero bytes behind them
    uint32_t length = rng() % (longest + 1);
    std::string r;
    for (uint32_t j = 0; j < length; j++) r += static_cast<char>('0' + rng() % 10);
    std::string key = r.size() > 3 ? r.substr(3, 6) : std::string();
    key.resize(6, '\0');
    if (!padded_keys.insert(key).second) continue;  // keys unique, so the order is fixed
    records.push_back(r);
  }
  std::vector<std::string> expected = records;
  std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    std::string ka = a.size() > 3 ? a.substr(3, 6) : std::string();
    std::string kb = b.size() > 3 ? b.substr(3, 6) : std::string();
    ka.resize(6, '\0');
    kb.resize(6, '\0');
    return ka < kb;
  });

  ApiRequest api;
  api.prim.recform = 'v';
  api.prim.reclen = longest;
  api.prim.recoprat = 0x01 | 0x02;  // put records, get records
  api.prim.memsize = memory;
  api.keys({asc_key(3, 6)});
  ASSERT_EQ(api.open(), 0) << api.rec.result_code;
  for (const std::string& r : records) ASSERT_EQ(api.put(r), 0) << api.rec.result_code;
  ASSERT_EQ(api.put_end(), 1) << api.rec.result_code;  // 1: the input has ended
  std::vector<std::string> got;
  std::string record;
  while (api.get(&record)) got.push_back(record);
  EXPECT_EQ(api.rec.result_code, 0);
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "records differ from the input in key order";
  ASSERT_EQ(api.close(), 0);
  EXPECT_EQ(ws.files_in("work").size(), memory == 0 ? 0u : 1u);
}

// Variable records rebuilt on input: the rebuilt record (bytes 5..9, a
// literal, then everything from byte 0 to the record's end) is what is
// sorted and got; its first five bytes are the key.
TEST(DravoCore, VariableRecordsRebuiltOnInput) {
  CoreSpace ws;
  ws.set("DVDBG_TMPKEEP", "ON");
  std::mt19937 rng(8);
  std::vector<std::string> records;
  std::set<std::string> keys;
  while (records.size() < 20000) {
    uint32_t length = 10 + rng() % 51;  // every record holds bytes 5..9
    std::string r;
    for (uint32_t j = 0; j < length; j++) r += static_cast<char>('a' + rng() % 26);
    if (!keys.insert(r.substr(5, 5)).second) continue;
    records.push_back(r);
  }
  std::vector<std::string> expected;
  for (const std::string& r : records) expected.push_back(r.substr(5, 5) + "|" + r);
  std::sort(expected.begin(), expected.end());

  ApiRequest api;
  api.prim.recform = 'v';
  api.prim.reclen = 60;
  api.prim.recoprat = 0x01 | 0x02;
  api.prim.memsize = 256 * 1024;
  api.keys({asc_key(0, 5)});
  api.reconstruction({field_item(5, 5), literal_item("|"), to_end_item(0)});
  ASSERT_EQ(api.open(), 0) << api.rec.result_code;
  for (const std::string& r : records) ASSERT_EQ(api.put(r), 0) << api.rec.result_code;
  ASSERT_EQ(api.put_end(), 1) << api.rec.result_code;
  std::vector<std::string> got;
  std::string record;
  while (api.get(&record)) got.push_back(record);
  EXPECT_EQ(api.rec.result_code, 0);
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "records differ from the rebuilt input in key order";
  ASSERT_EQ(api.close(), 0);
  EXPECT_EQ(ws.files_in("work").size(), 1u);  // through work files
}

// The default memory (8 MiB) holds every record; 256 KiB forces runs.
INSTANTIATE_TEST_SUITE_P(Core, VariableRecords, ::testing::Values(0u, 256u * 1024),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                           return info.param == 0 ? std::string("DefaultMemory") : std::string("ThroughWorkFiles");
                         });

}  // namespace
}  // namespace test_dravo_core
