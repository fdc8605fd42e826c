// dravo with Micro Focus files, through the real engine and the real
// plug-ins dvxmfcblrt, dvxmfcblrl and dvxmfcblidx:
//   - a million fixed records sorted from a native file into each written
//     organisation and copied back, equal to the input sorted;
//   - variable records sorted between Micro Focus files only (dravo
//     refuses variable records on a native file), with 2-byte and 4-byte
//     record headers, against a sort of the test's own;
//   - the hand-made indexed data files read in physical order;
//   - an existing output keeps its bytes through a run that fails;
//   - a full device: /dev/full is message 36 with "112"; a divided output
//     over volumes that really fill (tiny tmpfs volumes in a private mount
//     namespace, where the machine allows it; the suite's fault injection
//     otherwise and in any case) puts every record into exactly one file,
//     each file whole slots within its volume.
// Files are built and taken apart with support/mf_codec.h, apart from the
// plug-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/mf_codec.h"

namespace test_dravo_mfcobol {
namespace {

using e2e::Workspace;

std::vector<std::string> split_fixed(const std::string& bytes, size_t length) {
  std::vector<std::string> out;
  for (size_t at = 0; at + length <= bytes.size(); at += length) out.push_back(bytes.substr(at, length));
  return out;
}

std::string join(const std::vector<std::string>& records, const std::string& behind = "") {
  std::string out;
  for (const std::string& r : records) out += r + behind;
  return out;
}

std::string fixture(const std::string& name) {
  return mfcodec::parse_hex(testenv::read_file(std::string(DVX_MF_FIXTURES) + "/" + name));
}

// ---- a million fixed records, native -> Micro Focus -> native ----

struct RoundTripCase {
  const char* name;
  const char* fs;        // dravo's name of the organisation
  const char* behind;    // what the file keeps behind each record
};

class DravoMfFixedRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(DravoMfFixedRoundTrip, AMillionRecordsSortedThereAndCopiedBack) {
  const RoundTripCase& c = GetParam();
  Workspace ws;
  const std::string input = e2e::make_records(1000000, 16, 0, 41);
  ws.write("in.dat", input);
  std::vector<std::string> sorted = split_fixed(input, 16);
  std::sort(sorted.begin(), sorted.end());

  e2e::RunResult r = ws.run("dravo", {"-s", "-Z", "f", "-z", "16", "-0.8asc", "-F", std::string(c.fs) + ",dos",
                                      "-o", "mf.dat", "in.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ws.read("mf.dat") == join(sorted, c.behind)) << "the Micro Focus file's bytes";

  r = ws.run("dravo", {"-c", "-Z", "f", "-z", "16", "-F", std::string("dos,") + c.fs, "-o", "out.dat", "mf.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ws.read("out.dat") == join(sorted));
}

INSTANTIATE_TEST_SUITE_P(Organisations, DravoMfFixedRoundTrip,
                         ::testing::Values(RoundTripCase{"Sequential", "mfcseq", ""},
                                           RoundTripCase{"Relative", "mfcrel", "\r\n"}),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// ---- variable records between Micro Focus files ----

// Records of 8 to max_length bytes with unique 8-digit keys in front.
std::vector<std::string> variable_records(size_t n, uint32_t max_length, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::string> out;
  for (size_t i = 0; i < n; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "%08u", static_cast<unsigned>(testlines::scrambled_number(static_cast<int>(i), seed)));
    std::string r = key;
    const size_t length = 8 + rng() % (max_length - 7);
    while (r.size() < length) r += static_cast<char>(rng());
    out.push_back(r);
  }
  return out;
}

TEST(DravoMfVariable, SortedIntoRelativeAndBackIntoSequential) {
  const struct {
    uint32_t max_length;
    size_t count;
  } cases[] = {{60, 20000}, {4094, 300}, {5000, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max_length);
    Workspace ws;
    const std::vector<std::string> records = variable_records(c.count, c.max_length, 9);
    ws.write("in.dat", mfcodec::sequential_variable_file(records, c.max_length));
    const std::string z = std::to_string(c.max_length);

    e2e::RunResult r = ws.run("dravo", {"-s", "-Z", "v", "-z", z, "-0.8asc", "-F", "mfcrel,mfcseq", "-o", "rel.dat",
                                        "in.dat"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> ascending = records;
    std::sort(ascending.begin(), ascending.end(),
              [](const std::string& a, const std::string& b) { return a.compare(0, 8, b, 0, 8) < 0; });
    bool ok = false;
    EXPECT_TRUE(mfcodec::parse_relative(ws.read("rel.dat"), c.max_length, true, &ok) == ascending);
    EXPECT_TRUE(ok) << "a relative file of whole slots";

    r = ws.run("dravo", {"-s", "-Z", "v", "-z", z, "-0.8ascr", "-F", "mfcseq,mfcrel", "-o", "seq.dat", "rel.dat"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> descending(ascending.rbegin(), ascending.rend());
    EXPECT_TRUE(mfcodec::parse_sequential_variable(ws.read("seq.dat"), &ok) == descending);
    EXPECT_TRUE(ok) << "a record-sequential file of whole slots";
    EXPECT_TRUE(ws.read("seq.dat") == mfcodec::sequential_variable_file(descending, c.max_length));
  }
}

TEST(DravoMfVariable, NoRecordsMakeAnEmptyFileThatReadsBack) {
  Workspace ws;
  ws.write("in.dat", mfcodec::header(20, 1));
  e2e::RunResult r = ws.run("dravo", {"-s", "-Z", "v", "-z", "20", "-0.8asc", "-F", "mfcseq,mfcseq", "-o", "a.dat", "in.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = ws.run("dravo", {"-s", "-Z", "v", "-z", "20", "-0.8asc", "-F", "mfcrel,mfcseq", "-o", "b.dat", "a.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  bool ok = false;
  EXPECT_TRUE(mfcodec::parse_relative(ws.read("b.dat"), 20, true, &ok).empty());
  EXPECT_TRUE(ok);
}

// ---- the indexed data files ----

TEST(DravoMfIndexed, GoldenDataFilesAreReadInPhysicalOrder) {
  Workspace ws;
  ws.write("fixed.idx", fixture("idx_fixed.hex"));
  e2e::RunResult r = ws.run("dravo", {"-c", "-Z", "f", "-z", "6", "-F", "dos,mfcidx", "-o", "copy.dat", "fixed.idx"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("copy.dat"), "REC003REC001REC002");
  r = ws.run("dravo", {"-s", "-Z", "f", "-z", "6", "-0.6asc", "-F", "dos,mfcidx", "-o", "sorted.dat", "fixed.idx"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("sorted.dat"), "REC001REC002REC003");

  ws.write("variable.idx", fixture("idx_variable.hex"));
  r = ws.run("dravo", {"-c", "-Z", "v", "-z", "20", "-F", "mfcseq,mfcidx", "-o", "copy.seq", "variable.idx"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  bool ok = false;
  EXPECT_EQ(mfcodec::parse_sequential_variable(ws.read("copy.seq"), &ok),
            (std::vector<std::string>{"BRAVO", "A", "CHARLIE-TWENTY-BYTES"}));
  EXPECT_TRUE(ok);
}

TEST(DravoMfIndexed, AnUnsupportedRecordStopsTheRun) {
  Workspace ws;
  std::string file = fixture("idx_fixed.hex");
  file[128 + 8] = 0x50;  // the deleted record becomes type 5
  ws.write("bad.idx", file);
  e2e::RunResult r = ws.run("dravo", {"-c", "-Z", "f", "-z", "6", "-F", "dos,mfcidx", "-o", "out.dat", "bad.idx"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("Non-support function is specifi"), std::string::npos) << r.err;
}

// ---- existing outputs ----

// A run that fails (a merge input out of order) leaves an existing Micro
// Focus output as it was, with nothing beside it; a run that succeeds
// replaces it whole.
TEST(DravoMfOutputs, AFailedRunLeavesAnExistingFileAsItWas) {
  for (const char* fs : {"mfcseq", "mfcrel"}) {
    SCOPED_TRACE(fs);
    Workspace ws;
    const std::string old_file = fixture("seq_fixed.hex");
    ws.write("mf.dat", old_file);
    ws.write("unsorted.dat", "REC009REC001");
    ws.write("sorted.dat", "REC002REC005");
    const std::vector<std::string> words = {"-m", "-Z", "f", "-z", "6", "-0.6asc", "-F", std::string(fs) + ",dos",
                                            "-o", "mf.dat"};
    std::vector<std::string> failing = words;
    failing.insert(failing.end(), {"unsorted.dat", "sorted.dat"});
    e2e::RunResult r = ws.run("dravo", failing);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find("The string was not sorted."), std::string::npos) << r.err;
    EXPECT_TRUE(ws.read("mf.dat") == old_file) << "the old file's bytes";
    std::vector<std::string> good = words;
    good.insert(good.end(), {"sorted.dat"});
    r = ws.run("dravo", good);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(ws.read("mf.dat"), std::string(fs) == "mfcseq" ? "REC002REC005" : "REC002\r\nREC005\r\n");
    EXPECT_EQ(ws.shell("ls -A").out, ".stderr\n.stdout\nmf.dat\nsorted.dat\nunsorted.dat\n");
  }
}

// ---- full devices ----

TEST(DravoMfFullDisk, DevFullIsMessage36With112) {
  Workspace ws;
  ws.write("in.dat", "0123456789abcdefghij");
  e2e::RunResult r =
      ws.run("dravo", {"-c", "-Z", "f", "-z", "10", "-F", "mfcseq,dos", "-o", "/dev/full", "in.dat"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("Error occurred during the file (/dev/full) writing.(112)"), std::string::npos) << r.err;
}

struct DivisionCase {
  const char* name;
  const char* fs;        // the output organisation
  char form;             // 'f' or 'v'
};

const DivisionCase kDivisionCases[] = {
    {"SequentialFixed", "mfcseq", 'f'},
    {"RelativeFixed", "mfcrel", 'f'},
    {"SequentialVariable", "mfcseq", 'v'},
    {"RelativeVariable", "mfcrel", 'v'},
};

constexpr uint32_t kLength = 10;

// The records of one output file, and whether it is made of whole slots.
std::vector<std::string> records_of(const DivisionCase& c, const std::string& file, bool* ok) {
  const bool relative = std::string(c.fs) == "mfcrel";
  if (relative) return mfcodec::parse_relative(file, kLength, c.form == 'v', ok);
  if (c.form == 'v') return mfcodec::parse_sequential_variable(file, ok);
  *ok = file.size() % kLength == 0;
  return split_fixed(file, kLength);
}

uint64_t slot_size(const DivisionCase& c, const std::string& record) {
  const bool relative = std::string(c.fs) == "mfcrel";
  if (relative) return kLength + 2 + (c.form == 'v' ? 2 : 0);
  if (c.form == 'f') return kLength;
  const uint64_t slot = (2 + record.size() + 3) & ~uint64_t{3};
  return slot < 8 ? 8 : slot;
}

// The input of a division run and the records in sorted order.
void division_input(const DivisionCase& c, Workspace& ws, std::vector<std::string>* sorted) {
  std::vector<std::string> records;
  std::mt19937 rng(17);
  for (int i = 0; i < 3000; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "%08u", static_cast<unsigned>(testlines::scrambled_number(i, 5)));
    std::string r = key;
    const size_t length = c.form == 'f' ? kLength : 8 + rng() % (kLength - 7);
    while (r.size() < length) r += static_cast<char>('a' + rng() % 26);
    records.push_back(r);
  }
  ws.write("in.dat", c.form == 'f' ? join(records) : mfcodec::sequential_variable_file(records, kLength));
  *sorted = records;
  std::sort(sorted->begin(), sorted->end());
}

std::vector<std::string> division_words(const DivisionCase& c) {
  return {"-s", "-Z", std::string(1, c.form), "-z", std::to_string(kLength), "-0.8asc", "-F",
          std::string(c.fs) + (c.form == 'f' ? ",dos" : ",mfcseq")};
}

// Every record in exactly one file, in order; each file of a full volume
// holds whole slots, stays within its volume and was filled as far as a
// whole slot allows.
void check_division(const DivisionCase& c, const std::vector<std::string>& files, const std::vector<uint64_t>& volumes,
                    const std::vector<std::string>& sorted) {
  size_t next = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE("file " + std::to_string(i + 1));
    bool ok = false;
    const std::vector<std::string> got = records_of(c, files[i], &ok);
    EXPECT_TRUE(ok) << "whole slots only";
    for (const std::string& r : got) {
      ASSERT_LT(next, sorted.size()) << "more records than the input had";
      ASSERT_EQ(r, sorted[next]) << "record " << next;
      ++next;
    }
    if (i < volumes.size()) {
      EXPECT_LE(files[i].size(), volumes[i]) << "the file outgrew its volume";
      ASSERT_LT(next, sorted.size());
      // An empty variable file still needed its header.
      const uint64_t header = files[i].empty() && c.form == 'v' ? 128 : 0;
      EXPECT_GT(files[i].size() + header + slot_size(c, sorted[next]), volumes[i]) << "the next slot would have fitted";
    }
  }
  EXPECT_EQ(next, sorted.size()) << "records missing";
}

bool private_mounts_work() {
  Workspace ws;
  return ws.shell("command -v unshare >/dev/null && mkdir -p probe && "
                  "unshare -m sh -c 'mount -t tmpfs -o size=4k tmpfs probe'")
             .exit_code == 0;
}

class DravoMfDivision : public ::testing::TestWithParam<DivisionCase> {};

TEST_P(DravoMfDivision, TinyTmpfsVolumes) {
  if (!private_mounts_work()) GTEST_SKIP() << "no private tmpfs mounts on this machine (fault injection covers it)";
  const DivisionCase& c = GetParam();
  Workspace ws;
  std::vector<std::string> sorted;
  division_input(c, ws, &sorted);
  const std::vector<uint64_t> volumes = {4096, 8192};
  std::string script = "set -e\n";
  std::string line = e2e::quote(std::string(DVX_E2E_BIN_DIR) + "/dravo");
  for (const std::string& w : division_words(c)) line += " " + e2e::quote(w);
  for (size_t i = 0; i < volumes.size(); ++i) {
    const std::string v = "v" + std::to_string(i + 1);
    script += "mkdir -p " + v + "\nmount -t tmpfs -o size=" + std::to_string(volumes[i]) + " tmpfs " + v + "\n";
    line += " -o " + v + "/out";
  }
  script += "set +e\n" + line + " -o last.out in.dat\nrc=$?\n";
  for (size_t i = 0; i < volumes.size(); ++i)
    script += "cp v" + std::to_string(i + 1) + "/out v" + std::to_string(i + 1) + ".out || rc=97\n";
  script += "exit $rc\n";
  ws.write("run.sh", script);
  const e2e::RunResult r = ws.shell("unshare -m sh run.sh");
  ASSERT_EQ(r.exit_code, 0) << r.err << r.out;
  check_division(c, {ws.read("v1.out"), ws.read("v2.out"), ws.read("last.out")}, volumes, sorted);
}

// The same with the suite's fault injection: writes to the first files
// carry so many bytes, then fail with ENOSPC (the write that crosses the
// figure is short); 200 ends inside the header of a variable file.
TEST_P(DravoMfDivision, FaultInjection) {
  const DivisionCase& c = GetParam();
  Workspace ws;
  std::vector<std::string> sorted;
  division_input(c, ws, &sorted);
  const std::vector<uint64_t> volumes = {1000, 2501, 100};
  std::vector<std::string> words = division_words(c);
  std::string rules;
  for (size_t i = 0; i < volumes.size(); ++i) {
    const std::string name = "vol" + std::to_string(i + 1) + ".out";
    words.insert(words.end(), {"-o", name});
    rules += "write:" + name + ":" + std::to_string(volumes[i]) + ":ENOSPC;";
  }
  words.insert(words.end(), {"-o", "last.out", "in.dat"});
  testenv::ScopedEnv inject("DVX_FAULT_INJECT", rules.c_str());
  const e2e::RunResult r = ws.run("dravo", words);
  ASSERT_EQ(r.exit_code, 0) << r.err << r.out;
  check_division(c, {ws.read("vol1.out"), ws.read("vol2.out"), ws.read("vol3.out"), ws.read("last.out")}, volumes,
                 sorted);
}

TEST_P(DravoMfDivision, WithoutDivisionAFullDiskFails) {
  const DivisionCase& c = GetParam();
  Workspace ws;
  std::vector<std::string> sorted;
  division_input(c, ws, &sorted);
  std::vector<std::string> words = division_words(c);
  words.insert(words.end(), {"-o", "full.out", "in.dat"});
  testenv::ScopedEnv inject("DVX_FAULT_INJECT", "write:full.out:1000:ENOSPC");
  const e2e::RunResult r = ws.run("dravo", words);
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("(full.out) writing.(112)"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Writers, DravoMfDivision, ::testing::ValuesIn(kDivisionCases),
                         [](const ::testing::TestParamInfo<DivisionCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test_dravo_mfcobol
