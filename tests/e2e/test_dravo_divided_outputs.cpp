// The files of a divided output take their names together, at the end of
// the run, end to end with the real dravo and the fault table filling the
// first file's disk (a/A takes 4,000 bytes):
//
//   - a run whose every listed file fills up fails, and every old file of
//     the list is as it was, with nothing beside it;
//   - while the run goes on in the next file, the full first file still
//     reads its old bytes under its name: killed then, the run leaves every
//     old file as it was; ended, it names them all, and the listed file it
//     never reached, which existed, is emptied in the same pass;
//   - that pass is renames only (the fault table's trace): every file of
//     the list is synced where it replaces one (A and C, not the new B)
//     and closed before the first rename;
//   - SIGKILL at random moments around that pass, with its syncs made
//     slow, repeated: each file is its old self or its whole new self,
//     nothing is left in the work folder, and at most a temporary name
//     stands beside a file that was not yet renamed;
//   - a file of the list written in place (a second hard link; the list
//     divided by a record count, dravoex's maxrecnum) is copied over
//     before any file is renamed: an I/O error in that copy leaves every
//     file of the list old and the message names that file, and two stop
//     signals during the copy wait until the whole list has its names,
//     with no temporary name beside any file.
// Real volumes that fill up are in test_dravo_full_disk.cpp.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "e2e/e2e_process.h"
#include "support/trace_lines.h"

// A namespace of its own: the test files are compiled together.
namespace test_dravo_divided_outputs {
namespace divided_outputs_e2e {

using e2e::Background;
using e2e::RunResult;
using e2e::SafetySpace;

// The words of a run that divides `input` over a/A, b/B and c/C.
std::vector<std::string> divided(const std::string& input) {
  return {"-m", "-T", "fix", "-L", "lf", "-z", "20", "-0.8asc", "-o", "a/A", "-o", "b/B", "-o", "c/C", input};
}

// The folders a, b and c of the list, and in them the old files named
// (as "a/A"), each holding "old A\n" by its own name.
void lay_out(const SafetySpace& ws, const std::vector<std::string>& old_files) {
  ws.shell("mkdir a b c");
  for (const std::string& f : old_files) ws.write(f, "old " + f.substr(2) + "\n");
}

ino_t inode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

// Writes what a non-blocking descriptor takes of data from *at on, never
// past its end.
void feed_on(int fd, const std::string& data, size_t* at) {
  while (*at < data.size()) {
    const ssize_t put = ::write(fd, data.data() + *at, std::min<size_t>(65536, data.size() - *at));
    if (put <= 0) return;
    *at += static_cast<size_t>(put);
  }
}

TEST(DravoDividedOutputs, AFailedRunLeavesEveryOldFileOfTheList) {
  SafetySpace ws;
  lay_out(ws, {"a/A", "b/B"});
  ws.write("in.txt", e2e::numbered_lines(20000));
  testenv::ScopedEnv full("DVX_FAULT_INJECT", "write:a/A:4000:ENOSPC;write:b/B:4000:ENOSPC;write:c/C:4000:ENOSPC");
  const RunResult r = ws.run("dravo", divided("in.txt"));
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("No space left on the output device."), std::string::npos) << r.err;
  EXPECT_EQ(ws.read("a/A"), "old A\n");
  EXPECT_EQ(ws.read("b/B"), "old B\n");
  EXPECT_EQ(ws.files_in("a"), std::vector<std::string>{"A"});
  EXPECT_EQ(ws.files_in("b"), std::vector<std::string>{"B"});
  EXPECT_TRUE(ws.files_in("c").empty()) << "a new name never appears";
}

TEST(DravoDividedOutputs, TheFilesTakeTheirNamesTogetherAtTheEnd) {
  e2e::IgnorePipeSignal quiet;
  const std::string data = e2e::numbered_lines(2000000);
  for (bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "killed while the second file is written" : "ended");
    SafetySpace ws;
    lay_out(ws, {"a/A", "c/C"});  // C: listed, never reached: emptied at the end
    const ino_t a_inode = inode_of(ws.path("a/A"));
    ASSERT_EQ(::mkfifo(ws.path("in.fifo").c_str(), 0600), 0);
    const int fifo = ::open(ws.path("in.fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifo, 0);
    testenv::ScopedEnv full("DVX_FAULT_INJECT", "write:a/A:4000:ENOSPC");
    Background bg = e2e::start(ws, "dravo", divided("in.fifo"), false);
    size_t at = 0;
    // A is full once B, without a name yet, holds bytes.
    const bool in_b = e2e::poll_until(&bg, [&] {
      feed_on(fifo, data, &at);
      for (const e2e::OpenFile& f : e2e::new_files_open(bg.pid, ws.real("b"), {}))
        if (e2e::size_through(f) > 0) return true;
      return false;
    });
    ASSERT_TRUE(in_b) << "the second file was never written\n" << ws.read(".stderr");
    EXPECT_EQ(ws.read("a/A"), "old A\n") << "the full first file waits for the end";
    EXPECT_EQ(inode_of(ws.path("a/A")), a_inode);
    EXPECT_TRUE(ws.files_in("b").empty());
    EXPECT_EQ(ws.read("c/C"), "old C\n");
    if (killed) {
      ASSERT_EQ(::kill(bg.pid, SIGKILL), 0);
      e2e::wait_end(&bg, [] {});
      ::close(fifo);
      EXPECT_EQ(ws.read("a/A"), "old A\n");
      EXPECT_TRUE(ws.files_in("b").empty());
      EXPECT_EQ(ws.read("c/C"), "old C\n");
      EXPECT_EQ(ws.files_in("a"), std::vector<std::string>{"A"});
      continue;
    }
    bool closed = false;
    e2e::wait_end(&bg, [&] {
      if (closed) return;
      feed_on(fifo, data, &at);
      if (at == data.size()) {
        ::close(fifo);  // the end of the input
        closed = true;
      }
    });
    ASSERT_TRUE(WIFEXITED(bg.status) && WEXITSTATUS(bg.status) == 0) << bg.status << "\n" << ws.read(".stderr");
    const std::string a = ws.read("a/A");
    EXPECT_EQ(a.size(), 3996u) << "the whole lines its 4,000 bytes take";
    EXPECT_EQ(a + ws.read("b/B"), data);
    EXPECT_EQ(ws.read("c/C"), "");
  }
}

// The trace rules for the three files of the list, into `log`.
std::string traced_list(const std::string& log) {
  return "trace:a/A:" + log + ";trace:b/B:" + log + ";trace:c/C:" + log;
}

TEST(DravoDividedOutputs, TheNamingPassIsRenamesOnly) {
  SafetySpace ws;
  lay_out(ws, {"a/A", "c/C"});
  ws.write("in.txt", e2e::numbered_lines(20000));
  const std::string log = ws.path("calls.log");
  testenv::ScopedEnv rules("DVX_FAULT_INJECT", ("write:a/A:4000:ENOSPC;" + traced_list(log)).c_str());
  const RunResult r = ws.run("dravo", divided("in.txt"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> calls = tracetest::lines_of(ws.read("calls.log"));
  int first_rename = -1;
  int last_sync_or_close = -1;
  std::vector<std::string> syncs;
  std::vector<std::string> renamed;
  for (int i = 0; i < static_cast<int>(calls.size()); ++i) {
    const std::string& c = calls[static_cast<size_t>(i)];
    if (c.rfind("rename ", 0) == 0) {
      if (first_rename < 0) first_rename = i;
      renamed.push_back(c.substr(c.rfind(' ') + 1));
    }
    if (c.rfind("sync ", 0) == 0) syncs.push_back(c.substr(5));
    if (c.rfind("sync ", 0) == 0 || c.rfind("close ", 0) == 0) last_sync_or_close = i;
  }
  ASSERT_GE(first_rename, 0) << ws.read("calls.log");
  EXPECT_LT(last_sync_or_close, first_rename) << ws.read("calls.log");
  EXPECT_EQ(syncs, (std::vector<std::string>{"a/A", "c/C"})) << "B was a new name";
  EXPECT_EQ(renamed, (std::vector<std::string>{"a/A", "b/B", "c/C"}));
  EXPECT_EQ(ws.read("a/A") + ws.read("b/B"), e2e::numbered_lines(20000));
  EXPECT_EQ(ws.read("c/C"), "");
}

// The names in a folder of the list that are not its own file: temporary
// names, which only a kill inside the naming pass leaves.
bool only_temporaries_beside(const SafetySpace& ws, const std::string& folder, const std::string& file) {
  for (const std::string& name : ws.files_in(folder)) {
    if (name != file && name.rfind(".dvxtmp.", 0) != 0) return false;
  }
  return true;
}

TEST(DravoDividedOutputs, AKillAroundTheNamingPassLeavesEachFileOldOrWhole) {
  const std::string data = e2e::numbered_lines(20000);
  std::mt19937 random(4);
  const std::vector<std::string> words = divided("in.txt");
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    SafetySpace ws;
    lay_out(ws, {"a/A", "c/C"});
    ws.write("in.txt", data);
    // The syncs of A and C, which replace files, take 40 ms each.
    testenv::ScopedEnv rules("DVX_FAULT_INJECT", "write:a/A:4000:ENOSPC;slow:a/A:40000;slow:c/C:40000");
    Background bg = e2e::start(ws, "dravo", words, false);
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 300000)(random));
    ::kill(bg.pid, SIGKILL);
    e2e::wait_end(&bg, [] {});
    const std::string a = ws.read("a/A");
    EXPECT_TRUE(a == "old A\n" || (a.size() == 3996 && a == data.substr(0, 3996))) << a.size();
    if (ws.exists("b/B")) {
      EXPECT_TRUE(ws.read("b/B") == data.substr(3996)) << "B whole";
    }
    const std::string c = ws.read("c/C");
    EXPECT_TRUE(c == "old C\n" || c.empty()) << c;
    EXPECT_TRUE(only_temporaries_beside(ws, "a", "A"));
    EXPECT_TRUE(only_temporaries_beside(ws, "b", "B"));
    EXPECT_TRUE(only_temporaries_beside(ws, "c", "C"));
    EXPECT_TRUE(ws.files_in("work").empty());
  }
}

// The words of a dravoex copy of the 100-byte records of in.dat into
// a/A, b/B and c/C, `per_file` records a file.
std::vector<std::string> divided_by_count(int per_file) {
  return {"-copy", "-input", "reclen=100", "file=in.dat", "-output", "file=a/A,b/B,c/C",
          "maxrecnum=" + std::to_string(per_file)};
}

// a/A, b/B and c/C old, B with a second name b/B2: written in place.
void lay_out_with_b_in_place(const SafetySpace& ws) {
  lay_out(ws, {"a/A", "b/B", "c/C"});
  ASSERT_EQ(::link(ws.path("b/B").c_str(), ws.path("b/B2").c_str()), 0);
}

TEST(DravoDividedOutputs, AFailedCopyOverAFileWrittenInPlaceNamesItAndRenamesNothing) {
  SafetySpace ws;
  lay_out_with_b_in_place(ws);
  ws.write("in.dat", e2e::make_records(3000, 100, 0));
  // The copy of B's result over B fails at its first byte.
  testenv::ScopedEnv rules("DVX_FAULT_INJECT", "write:b/B:0:EIO");
  const RunResult r = ws.run("dravoex", divided_by_count(1000));
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("Error occurred during file (b/B) close."), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("(c/C)"), std::string::npos) << r.err;
  EXPECT_TRUE(ws.read("a/A") == "old A\n") << "a/A as it was";
  EXPECT_TRUE(ws.read("b/B") == "old B\n") << "b/B as it was";
  EXPECT_TRUE(ws.read("b/B2") == "old B\n") << "b/B2 as it was";
  EXPECT_TRUE(ws.read("c/C") == "old C\n") << "c/C as it was";
  EXPECT_EQ(ws.files_in("a"), std::vector<std::string>{"A"});
  EXPECT_EQ(ws.files_in("b"), (std::vector<std::string>{"B", "B2"}));
  EXPECT_EQ(ws.files_in("c"), std::vector<std::string>{"C"});
  EXPECT_TRUE(ws.files_in("work").empty());
}

TEST(DravoDividedOutputs, StopSignalsDuringTheCopyOverAFileWrittenInPlaceWaitForTheWholeList) {
  const int per_file = 160000;  // 16 MB a file
  const std::string data = e2e::make_records(3 * per_file, 100, 0);
  const std::string old_b = "old B\n";
  std::mt19937 random(71);
  int judged = 0;
  // A round counts only when both signals fell inside the copy; on a busy
  // machine the first new byte may be seen late, so allow many rounds.
  for (int round = 0; round < 25 && judged < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    SafetySpace ws;
    lay_out_with_b_in_place(ws);
    ws.write("in.dat", data);
    // Each write of the copy over B (1 MB) takes 30 ms.
    testenv::ScopedEnv slow("DVX_FAULT_INJECT", "slow:b/B:30000");
    Background bg = e2e::start(ws, "dravoex", divided_by_count(per_file), false);
    const size_t third = size_t{100} * per_file;
    const e2e::CopySignals got = e2e::signal_the_copy(&bg, ws.path("b/B"), old_b[0], third, 2, &random);
    ASSERT_TRUE(got.began) << "the copy never began\n" << ws.read(".stderr");
    if (got.during) {
      ++judged;
      ASSERT_TRUE(WIFSIGNALED(bg.status)) << "wait status " << bg.status << "\n" << ws.read(".stderr");
      EXPECT_EQ(WTERMSIG(bg.status), got.sent[1]) << "the second signal ends it";
    }
    EXPECT_TRUE(ws.read("a/A") == data.substr(0, third)) << "the whole new list";
    EXPECT_TRUE(ws.read("b/B") == data.substr(third, third));
    EXPECT_TRUE(ws.read("b/B2") == data.substr(third, third));
    EXPECT_TRUE(ws.read("c/C") == data.substr(2 * third));
    EXPECT_EQ(ws.files_in("a"), std::vector<std::string>{"A"});
    EXPECT_EQ(ws.files_in("b"), (std::vector<std::string>{"B", "B2"}));
    EXPECT_EQ(ws.files_in("c"), std::vector<std::string>{"C"});
    EXPECT_TRUE(ws.files_in("work").empty());
  }
  EXPECT_EQ(judged, 3) << "too few rounds had both signals within the copy";
}

}  // namespace divided_outputs_e2e
}  // namespace test_dravo_divided_outputs
