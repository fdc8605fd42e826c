// The files of a divided output take their names together, at the end of
// the run, end to end with the real dravo and the fault table filling the
// first file's disk (a/A takes 4,000 bytes):
//
//   - a run whose every listed file fills up fails, and every old file of
//     the list is as it was, with nothing beside it;
//   - while the run goes on in the next file, the full first file still
//     reads its old bytes under its name: killed then, the run leaves every
//     old file as it was; ended, it names them all, and the listed file it
//     never reached, which existed, is emptied in the same pass.
// Real volumes that fill up are in test_dravo_full_disk.cpp.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/e2e_process.h"

// A namespace of its own: the test files are compiled together.
namespace test_dravo_divided_outputs {
namespace divided_outputs_e2e {

using e2e::Background;
using e2e::RunResult;
using e2e::SafetySpace;

const std::vector<std::string> kDivided = {"-m", "-T", "fix", "-L", "lf", "-z", "20", "-0.8asc",
                                           "-o", "a/A", "-o", "b/B", "-o", "c/C"};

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
  ws.shell("mkdir a b c");
  ws.write("a/A", "old A\n");
  ws.write("b/B", "old B\n");
  ws.write("in.txt", e2e::numbered_lines(20000));
  testenv::ScopedEnv full("DVX_FAULT_INJECT", "write:a/A:4000:ENOSPC;write:b/B:4000:ENOSPC;write:c/C:4000:ENOSPC");
  std::vector<std::string> words = kDivided;
  words.push_back("in.txt");
  const RunResult r = ws.run("dravo", words);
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
    ws.shell("mkdir a b c");
    ws.write("a/A", "old A\n");
    ws.write("c/C", "old C\n");  // listed, never reached: emptied at the end
    const ino_t a_inode = inode_of(ws.path("a/A"));
    ASSERT_EQ(::mkfifo(ws.path("in.fifo").c_str(), 0600), 0);
    const int fifo = ::open(ws.path("in.fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifo, 0);
    testenv::ScopedEnv full("DVX_FAULT_INJECT", "write:a/A:4000:ENOSPC");
    std::vector<std::string> words = kDivided;
    words.push_back("in.fifo");
    Background bg = e2e::start(ws, "dravo", words, false);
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

}  // namespace divided_outputs_e2e
}  // namespace test_dravo_divided_outputs
