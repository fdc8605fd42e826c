// Divided output on volumes that really fill up: dravo writes its sorted
// records into a list of outputs whose first files lie on tiny tmpfs
// volumes, mounted in a private mount namespace of the run (unshare -m), so
// nothing outside the test sees them. When a volume is full the output goes
// on in the next file of the list. Every record must reach exactly one
// file, in order; every file must hold whole records between its byte-order
// mark and its end-of-file mark, stay within its volume, and be filled as
// far as a whole record (and the end mark) allows. A first file with a
// second hard link is written in place: its result waits in the work
// folder, reserving its bytes on the file's own volume as it grows, so
// that volume still fills up where it would, and the file keeps its inode
// and both names see the records. A file written in place whose volume
// cannot hold the whole result fails the run at its close and keeps its
// bytes. On a file system that reserves nothing (ramfs) such a file is
// written streamed, as docs/outputs.md says. Where the machine does not let the
// test mount a file system, the tests are skipped: the native plug-in's
// own tests cover the same division with a fault-injecting file door.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace test_dravo_full_disk {
namespace {

using e2e::Workspace;

// Whether this machine lets a test mount a tmpfs in a private namespace.
bool private_mounts_work() {
  Workspace ws;
  const e2e::RunResult r =
      ws.shell("command -v unshare >/dev/null && mkdir -p probe && "
               "unshare -m sh -c 'mount -t tmpfs -o size=4k tmpfs probe'");
  return r.exit_code == 0;
}

struct Volume {
  std::string folder;  // mount point in the workspace
  uint64_t bytes;      // tmpfs size (whole pages)
};

struct FullDiskCase {
  const char* name;
  std::vector<std::string> options;  // record form, code set, key
  std::string mark;                  // byte-order mark of the input and of every output
  std::string end;                   // end-of-file mark of the input and of every output
  std::string separator;             // record separator ("" for fixed records)
  size_t record_length;              // fixed records: their length
  std::vector<Volume> volumes;       // the first outputs, one per volume; the last output has room
  bool linked_first = false;         // the first output exists with a second name on its volume
};

// Records of the input, without marks: fixed records of digits, or lines of
// varying length (UTF-16 little endian when the separator is two bytes).
std::vector<std::string> make_records(const FullDiskCase& c, size_t count) {
  std::vector<std::string> out;
  unsigned v = 12345;
  for (size_t i = 0; i < count; ++i) {
    v = v * 1103515245u + 12345u;
    std::string text;
    const size_t length = c.record_length != 0 ? c.record_length : 1 + (v >> 16) % 40;
    for (size_t k = 0; k < length; ++k) {
      v = v * 1103515245u + 12345u;
      text += static_cast<char>((c.record_length != 0 ? '0' : 'a') + (v >> 16) % 10);
    }
    if (c.separator.size() == 2) {
      std::string wide;
      for (char ch : text) wide += ch, wide += '\0';
      text = wide;
    }
    out.push_back(text + c.separator);
  }
  return out;
}

class DravoFullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(DravoFullDisk, EveryRecordReachesExactlyOneFile) {
  if (!private_mounts_work()) GTEST_SKIP() << "no private tmpfs mounts on this machine";
  const FullDiskCase& c = GetParam();
  Workspace ws;
  const std::vector<std::string> records = make_records(c, 2000);
  std::string input = c.mark;
  for (const std::string& r : records) input += r;
  ws.write("in.dat", input + c.end);

  // The run: mount the volumes, sort into their files and a last one, and
  // copy the files out before the namespace (and its mounts) goes away.
  std::string script = "set -e\n";
  std::string outputs;
  for (size_t i = 0; i < c.volumes.size(); ++i) {
    script += "mkdir -p " + c.volumes[i].folder + "\n";
    script += "mount -t tmpfs -o size=" + std::to_string(c.volumes[i].bytes) + " tmpfs " + c.volumes[i].folder + "\n";
    outputs += " -o " + c.volumes[i].folder + "/out";
  }
  const std::string first = c.volumes[0].folder;
  if (c.linked_first)
    script += "echo old >" + first + "/out\nln " + first + "/out " + first + "/link\nstat -c %i " + first +
              "/out >inode.before\n";
  std::string line = e2e::quote(std::string(DVX_E2E_BIN_DIR) + "/dravo");
  for (const std::string& o : c.options) line += " " + e2e::quote(o);
  script += "set +e\nmkdir -p work\nDRAVO_TMPDIR=\"$PWD/work\" " + line + outputs + " -o last.out in.dat\nrc=$?\n";
  for (size_t i = 0; i < c.volumes.size(); ++i)
    script += "cp " + c.volumes[i].folder + "/out " + c.volumes[i].folder + ".out || rc=97\n";
  if (c.linked_first)
    script += "cp " + first + "/link link.out || rc=97\nstat -c %i " + first + "/out >inode.after\n";
  script += "exit $rc\n";
  ws.write("run.sh", script);
  const e2e::RunResult r = ws.shell("unshare -m sh run.sh");
  ASSERT_EQ(r.exit_code, 0) << r.err << r.out;

  std::vector<std::string> sorted = records;
  std::stable_sort(sorted.begin(), sorted.end(), [&](const std::string& a, const std::string& b) {
    const std::string ka = a.substr(0, a.size() - c.separator.size());
    const std::string kb = b.substr(0, b.size() - c.separator.size());
    return ka < kb;
  });

  // Split each file into its records and check them against the sorted
  // records in turn.
  size_t next = 0;
  for (size_t i = 0; i <= c.volumes.size(); ++i) {
    const bool last = i == c.volumes.size();
    const std::string name = last ? "last.out" : c.volumes[i].folder + ".out";
    SCOPED_TRACE(name);
    std::string file = ws.read(name);
    const uint64_t capacity = last ? 0 : c.volumes[i].bytes;
    if (!last) {
      EXPECT_LE(file.size(), capacity) << "the file outgrew its volume";
    }
    ASSERT_EQ(file.compare(0, c.mark.size(), c.mark), 0) << "byte-order mark in front";
    file.erase(0, c.mark.size());
    if (!c.end.empty()) {
      const bool ends = file.size() >= c.end.size() && file.compare(file.size() - c.end.size(), c.end.size(), c.end) == 0;
      // Only a volume filled to its last byte leaves no room for the mark.
      if (ends) file.erase(file.size() - c.end.size());
      else EXPECT_EQ(file.size() + c.mark.size(), capacity) << "no end-of-file mark";
    }
    size_t at = 0;
    while (at < file.size()) {
      ASSERT_LT(next, sorted.size()) << "more records than the input had";
      ASSERT_EQ(file.compare(at, sorted[next].size(), sorted[next]), 0) << "record " << next << " at byte " << at;
      at += sorted[next].size();
      ++next;
    }
    if (!last) {
      ASSERT_LT(next, sorted.size());
      EXPECT_GT(c.mark.size() + file.size() + sorted[next].size() + c.end.size(), capacity)
          << "the next record would still have fitted";
    }
  }
  EXPECT_EQ(next, sorted.size()) << "records missing";
  if (c.linked_first) {
    EXPECT_EQ(ws.read("link.out"), ws.read(c.volumes[0].folder + ".out")) << "both names see the records";
    EXPECT_EQ(ws.read("inode.after"), ws.read("inode.before")) << "written in place";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Division, DravoFullDisk,
    ::testing::Values(
        FullDiskCase{"FixedRecordsOverTwoVolumes",
                     {"-Z", "f", "-z", "10", "-0.10asc"},
                     "",
                     "",
                     "",
                     10,
                     {{"v1", 4096}, {"v2", 8192}}},
        FullDiskCase{"Utf8LinesWithMarks",
                     {"-q", "u8", "-T", "fix", "-L", "lf", "-z", "100"},
                     "\xEF\xBB\xBF",
                     "\x1A",
                     "\n",
                     0,
                     {{"v1", 4096}, {"v2", 4096}}},
        FullDiskCase{"Utf16LinesWithMarks",
                     {"-q", "u2", "-T", "fix", "-L", "lf", "-z", "200"},
                     "\xFF\xFE",
                     std::string("\x1A\x00", 2),
                     std::string("\x0A\x00", 2),
                     0,
                     {{"v1", 8192}}},
        FullDiskCase{"FixedRecordsIntoAFileWithASecondLink",
                     {"-Z", "f", "-z", "10", "-0.10asc"},
                     "",
                     "",
                     "",
                     10,
                     {{"v1", 8192}, {"v2", 4096}},
                     true}),
    [](const ::testing::TestParamInfo<FullDiskCase>& info) { return std::string(info.param.name); });

// Runs `script` in a private mount namespace, in the workspace folder.
e2e::RunResult run_unshared(const Workspace& ws, const std::string& script) {
  ws.write("run.sh", script);
  return ws.shell("unshare -m sh run.sh");
}

std::string dravo_binary() { return e2e::quote(std::string(DVX_E2E_BIN_DIR) + "/dravo"); }

// A file written in place (a second link) on a volume too small for the
// whole result: the close cannot reserve the room for the copy, the run
// fails there, and both names still read the old bytes.
TEST(DravoInPlaceVolumes, AFileWhoseVolumeCannotHoldTheResultKeepsItsBytes) {
  if (!private_mounts_work()) GTEST_SKIP() << "no private tmpfs mounts on this machine";
  Workspace ws;
  ws.write("in.dat", e2e::make_records(10000, 10, 0));  // 100,000 bytes for a volume of 64 KiB
  const e2e::RunResult r = run_unshared(
      ws, "set -e\nmkdir -p v work\nmount -t tmpfs -o size=64k tmpfs v\necho old >v/out\nln v/out v/link\n"
          "set +e\nDRAVO_TMPDIR=\"$PWD/work\" " + dravo_binary() + " -s -Z f -z 10 -0.8asc -o v/out in.dat\nrc=$?\n"
          "cp v/out out.copy && cp v/link link.copy || rc=97\nexit $rc\n");
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("Error occurred during file (v/out) close.(DISK_FULL)"), std::string::npos) << r.err;
  EXPECT_EQ(ws.read("out.copy"), "old\n");
  EXPECT_EQ(ws.read("link.copy"), "old\n");
}

// A file of a divided output that must be written in place, on a file
// system that reserves nothing (ramfs): it cannot tell its own disk full
// from a staged copy, so it is written streamed as it always was, and a
// run that fails after its first block leaves it cut and partly written.
TEST(DravoInPlaceVolumes, OnAFileSystemThatReservesNothingAPieceIsWrittenStreamed) {
  if (!private_mounts_work()) GTEST_SKIP() << "no private mounts on this machine";
  Workspace ws;
  ws.write("late.txt", e2e::numbered_lines(300000) + "00000000\n");  // out of order at the very end
  const e2e::RunResult r = run_unshared(
      ws, "set -e\nmkdir -p r work\nmount -t ramfs ramfs r\necho old >r/out\nln r/out r/link\nset +e\n"
          "DRAVO_TMPDIR=\"$PWD/work\" " + dravo_binary() + " -m -T fix -L lf -z 20 -0.8asc -o r/out -o next.out late.txt\n"
          "rc=$?\ncp r/out out.copy || rc=97\nexit $rc\n");
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("The string was not sorted."), std::string::npos) << r.err;
  const std::string left = ws.read("out.copy");
  EXPECT_NE(left, "old\n") << "written streamed";
  EXPECT_EQ(left.compare(0, 18, "00000000\n00000001\n"), 0);
}

}  // namespace
}  // namespace test_dravo_full_disk
