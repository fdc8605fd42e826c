// What a run leaves behind, end to end with the real commands:
//
//   - the same-file guard compares the files the names really open: a
//     link followed by ".." (b/lnk/../in.txt opens a/in.txt) is refused by
//     dravo and dravoex, as input and output, as two outputs and as the
//     message file, and the input keeps its bytes;
//   - SIGINT, SIGTERM and SIGPIPE (and SIGHUP to dravoex) while a sort
//     reads its input and while it merges its work files end the run
//     through the engine's cancel: the work folder is empty afterwards, a
//     named target keeps its bytes and no temporary stays beside it;
//   - a merge that fails (an input out of order) leaves an existing output
//     as it was;
//   - a run that succeeds writes the same bytes as before into the target,
//     which keeps its permission bits; a symbolic link stays a link and the
//     file it leads to is replaced; a file with a second hard link is
//     written in place, so both names see the new records.
//
// The signal tests never wait a fixed time: each one feeds or drains the
// command and polls, with a generous deadline, until the command has
// reached the phase (a work file open while the input is still being
// read; output bytes arriving while a work file is open).
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "e2e/e2e_process.h"

namespace test_dravo_safety {
namespace {

using e2e::Background;
using e2e::IgnorePipeSignal;
using e2e::RunResult;
using e2e::SafetySpace;
using e2e::Workspace;
using e2e::drain;
using e2e::expect_cancelled;
using e2e::feed;
using e2e::has_open_file;
using e2e::poll_until;
using e2e::start;
using e2e::wait_end;

const char* signal_name(int sig) {
  return sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : sig == SIGHUP ? "SIGHUP" : "SIGPIPE";
}

// ---------------------------------------------------------------------------
// The same-file guard

TEST(DravoSafety, ALinkBeforeDotDotIsTheFileTheKernelOpens) {
  struct Row {
    const char* program;
    std::vector<std::string> words;
    const char* message;
  };
  const Row rows[] = {
      {"dravo", {"-c", "-L", "lf", "-T", "fix", "-z", "80", "-o", "b/lnk/../in.txt", "a/in.txt"},
       "Same file(a/in.txt) is specified."},
      {"dravoex",
       {"-copy", "-record", "recform=txtfix", "-input", "reclen=80", "file=a/in.txt", "-output",
        "file=b/lnk/../in.txt"},
       "Same file(a/in.txt) is specified for input file and output file."},
      // outputs against outputs, and the message file
      {"dravo", {"-c", "-L", "lf", "-T", "fix", "-z", "80", "-o", "a/out.txt", "-o", "b/lnk/../out.txt", "a/in.txt"},
       "Same file(a/out.txt) is specified for output files."},
      {"dravoex",
       {"-copy", "-record", "recform=txtfix", "-input", "reclen=80", "file=a/in.txt", "-output",
        "file=a/out.txt,b/lnk/../out.txt"},
       "Same file(a/out.txt) is specified for output files."},
      {"dravo", {"-c", "-L", "lf", "-T", "fix", "-z", "80", "-G", "b/lnk/../in.txt", "-o", "out.txt", "a/in.txt"},
       "Same file(a/in.txt) is specified."},
      {"dravoex",
       {"-copy", "-record", "recform=txtfix", "-input", "reclen=80", "file=a/in.txt", "-output", "file=out.txt",
        "-option", "msgfile=b/lnk/../in.txt"},
       "Same file(a/in.txt) is specified."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.program);
    SafetySpace ws;
    ws.shell("mkdir -p a/sub b && ln -s ../a/sub b/lnk");
    ws.write("a/in.txt", "b\na\n");
    RunResult r = ws.run(row.program, row.words);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    EXPECT_EQ(ws.read("a/in.txt"), "b\na\n");
    EXPECT_EQ(ws.files_in("a"), (std::vector<std::string>{"in.txt", "sub"}));
    EXPECT_FALSE(ws.exists("out.txt"));
  }
}

// ---------------------------------------------------------------------------
// Configuration files: only regular files of a sane size are read, so a
// device never fills memory and a FIFO never hangs the command.

TEST(DravoSafety, ConfigurationFilesThatAreNoRegularFilesAreRefused) {
  SafetySpace ws;
  ws.write("in.txt", "b\na\n");
  ASSERT_EQ(::mkfifo(ws.path("words.fifo").c_str(), 0600), 0);
  const std::string dravo = e2e::quote(std::string(DVX_E2E_BIN_DIR) + "/dravo");
  const std::string job = " -c -L lf -T fix -z 80 -o out.txt in.txt";
  struct Row {
    std::string line;
    std::string message;
  } rows[] = {
      {"DRAVONIX_HKLM=/dev/zero timeout 60 " + dravo + job, "Invalid attribute of file (/dev/zero)."},
      {"timeout 60 " + dravo + " -a words.fifo", "Invalid attribute of file (words.fifo)."},
      {"timeout 60 " + dravo + " -P words.fifo", "Invalid attribute of file (" + ws.real("words.fifo") + ")."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    RunResult r = ws.shell(row.line);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
  }
  EXPECT_FALSE(ws.exists("out.txt"));
}

// ---------------------------------------------------------------------------
// Signals

// Fixed text records of 200 bytes (key at 0), enough of them to need work
// files with -y 2048.
std::string sort_input() { return e2e::make_records(100000, 200, 0); }

const std::vector<std::string> kSortWords = {"-s", "-T", "fix", "-L", "lf", "-z", "200", "-0.10asc", "-y", "2048"};

// While the input is read: the input is a FIFO that the test feeds; once a
// work file is open the signal goes, and the feeding goes on until the
// command ends. The named target keeps its bytes and mode. dravoex runs
// through the extended interface, whose cancelled run fails instead of
// answering 1: the end must be the same.
TEST(DravoSafety, ASignalWhileTheInputIsReadLeavesNothingBehind) {
  IgnorePipeSignal quiet;
  const std::string records = sort_input();
  struct Row {
    const char* program;
    int sig;
  };
  for (const Row& row : {Row{"dravo", SIGINT}, Row{"dravo", SIGTERM}, Row{"dravo", SIGPIPE}, Row{"dravoex", SIGHUP}}) {
    const int sig = row.sig;
    SCOPED_TRACE(std::string(row.program) + " " + signal_name(sig));
    SafetySpace ws;
    ws.write("target.txt", "the old target\n");
    ASSERT_EQ(::chmod(ws.path("target.txt").c_str(), 0640), 0);
    ASSERT_EQ(::mkfifo(ws.path("in.fifo").c_str(), 0600), 0);
    const int fifo = ::open(ws.path("in.fifo").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fifo, 0);
    std::vector<std::string> words = kSortWords;
    for (const char* w : {"-o", "target.txt", "in.fifo"}) words.push_back(w);
    if (std::string(row.program) == "dravoex") {
      words = {"-sort",  "key=0.10asc", "-record",         "recform=txtfix", "-input",       "reclen=200",
               "file=in.fifo", "-output", "file=target.txt", "linedlmt=lf",    "-option", "memsize=2048"};
    }
    Background bg = start(ws, row.program, words, false);
    size_t at = 0;
    const std::string work = ws.real("work") + "/";
    const bool reached = poll_until(&bg, [&] {
      feed(fifo, records, &at);
      return has_open_file(bg.pid, work);
    });
    ASSERT_TRUE(reached) << "no work file while the input was read\n" << ws.read(".stderr");
    ASSERT_EQ(::kill(bg.pid, sig), 0);
    wait_end(&bg, [&] { feed(fifo, records, &at); });
    ::close(fifo);
    expect_cancelled(bg, sig);
    EXPECT_TRUE(ws.files_in("work").empty());
    EXPECT_EQ(ws.read("target.txt"), "the old target\n");
    EXPECT_EQ(ws.mode_of("target.txt"), 0640u);
    EXPECT_EQ(ws.files_in(""), (std::vector<std::string>{".stderr", ".stdout", "in.fifo", "target.txt", "work"}));
  }
}

// While the work files are merged: the output is a pipe the test reads.
// Once records arrive while a work file is open, the test stops reading,
// so the command waits in a write; then the signal goes (SIGPIPE: the test
// closes its end of the pipe, and the next write brings the real signal).
TEST(DravoSafety, ASignalWhileTheWorkFilesAreMergedLeavesNothingBehind) {
  const std::string records = sort_input();
  for (int sig : {SIGINT, SIGTERM, SIGPIPE}) {
    SCOPED_TRACE(signal_name(sig));
    SafetySpace ws;
    ws.write("in.txt", records);
    Background bg = start(ws, "dravo", [&] {
      std::vector<std::string> words = kSortWords;
      words.push_back("-w");
      words.push_back("in.txt");
      return words;
    }(), true);
    const std::string work = ws.real("work") + "/";
    size_t read = 0;
    const bool reached = poll_until(&bg, [&] {
      read += drain(bg.out_read);
      return read > 0 && has_open_file(bg.pid, work);
    });
    ASSERT_TRUE(reached) << "no output while a work file was open\n" << ws.read(".stderr");
    if (sig == SIGPIPE) {
      ::close(bg.out_read);
      bg.out_read = -1;
    } else {
      ASSERT_EQ(::kill(bg.pid, sig), 0);
    }
    wait_end(&bg, [&] {
      if (bg.out_read >= 0) read += drain(bg.out_read);
    });
    if (bg.out_read >= 0) ::close(bg.out_read);
    expect_cancelled(bg, sig);
    EXPECT_LT(read, records.size()) << "the merge ran to its end";
    EXPECT_TRUE(ws.files_in("work").empty());
  }
}

// A merge whose output file is open (a merge opens it first) is cancelled
// while it waits for its input: the target is as it was and the new file
// made for it is gone.
TEST(DravoSafety, AnInterruptedMergeLeavesTheTargetAsItWas) {
  IgnorePipeSignal quiet;
  SafetySpace ws;
  ws.write("target.txt", "the old target\n");
  ASSERT_EQ(::mkfifo(ws.path("in.fifo").c_str(), 0600), 0);
  int fifo = ::open(ws.path("in.fifo").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(fifo, 0);
  Background bg = start(ws, "dravo", {"-m", "-T", "fix", "-L", "lf", "-z", "20", "-0.8asc", "-o", "target.txt", "in.fifo"},
                        false);
  // Sorted lines, so the merge accepts them.
  std::string lines;
  for (int i = 0; i < 200000; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "%08d\n", i);
    lines += line;
  }
  size_t at = 0;
  const std::vector<std::string> known = {".stderr", ".stdout", "in.fifo", "target.txt"};
  const bool reached = poll_until(&bg, [&] {
    if (at < lines.size() / 2) feed(fifo, lines, &at);
    return !e2e::new_files_open(bg.pid, ws.real(""), known).empty();
  });
  ASSERT_TRUE(reached) << "the output's new file was never open\n" << ws.read(".stderr");
  ASSERT_EQ(::kill(bg.pid, SIGINT), 0);
  // The rest of the lines, never round again, then the end of the input.
  wait_end(&bg, [&] {
    if (at != 0) {
      feed(fifo, lines, &at);
    } else if (fifo >= 0) {
      ::close(fifo);
      fifo = -1;
    }
  });
  if (fifo >= 0) ::close(fifo);
  expect_cancelled(bg, SIGINT);
  EXPECT_EQ(ws.read("target.txt"), "the old target\n");
  EXPECT_EQ(ws.files_in(""), (std::vector<std::string>{".stderr", ".stdout", "in.fifo", "target.txt", "work"}));
}

// ---------------------------------------------------------------------------
// Outputs replaced only when complete

TEST(DravoSafety, AFailedMergeLeavesTheOutputAsItWas) {
  SafetySpace ws;
  ws.write("pre.txt", "keep\n");
  ws.write("unsorted.txt", "b\na\n");
  ws.write("b.txt", "c\n");
  RunResult r = ws.run("dravo", {"-m", "-T", "fix", "-L", "lf", "-z", "80", "-0.1asc", "-o", "pre.txt", "unsorted.txt",
                                 "b.txt"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("The string was not sorted."), std::string::npos) << r.err;
  EXPECT_EQ(ws.read("pre.txt"), "keep\n");
  EXPECT_EQ(ws.files_in(""),
            (std::vector<std::string>{".stderr", ".stdout", "b.txt", "pre.txt", "unsorted.txt", "work"}));
}

// An output the run itself created does not stay behind half-written.
TEST(DravoSafety, AFailedMergeRemovesTheOutputItCreated) {
  SafetySpace ws;
  ws.write("unsorted.txt", "b\na\n");
  ws.write("b.txt", "c\n");
  RunResult r = ws.run("dravo", {"-m", "-T", "fix", "-L", "lf", "-z", "80", "-0.1asc", "-o", "new.txt", "unsorted.txt",
                                 "b.txt"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("The string was not sorted."), std::string::npos) << r.err;
  EXPECT_EQ(ws.files_in(""), (std::vector<std::string>{".stderr", ".stdout", "b.txt", "unsorted.txt", "work"}));
}

TEST(DravoSafety, ASuccessfulRunReplacesTheTargetKeepingItsModeAndLinks) {
  const std::string input = "d\nb\nc\na\n";
  const std::string sorted = "a\nb\nc\nd\n";
  const std::vector<std::string> words = {"-s", "-T", "fix", "-L", "lf", "-z", "80", "-0.1asc", "-o"};

  {
    SCOPED_TRACE("a regular file keeps its mode");
    SafetySpace ws;
    ws.write("in.txt", input);
    ws.write("out.txt", "old bytes, longer than the new ones\n");
    ASSERT_EQ(::chmod(ws.path("out.txt").c_str(), 0604), 0);
    std::vector<std::string> w = words;
    w.push_back("out.txt");
    w.push_back("in.txt");
    RunResult r = ws.run("dravo", w);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(ws.read("out.txt"), sorted);
    EXPECT_EQ(ws.mode_of("out.txt"), 0604u);
    EXPECT_EQ(ws.files_in(""), (std::vector<std::string>{".stderr", ".stdout", "in.txt", "out.txt", "work"}));
  }
  {
    SCOPED_TRACE("a symbolic link stays, the file it leads to is replaced");
    SafetySpace ws;
    ws.write("in.txt", input);
    ws.shell("mkdir real && echo old > real/out.txt && ln -s real/out.txt link.txt");
    std::vector<std::string> w = words;
    w.push_back("link.txt");
    w.push_back("in.txt");
    RunResult r = ws.run("dravo", w);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(::lstat(ws.path("link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ws.read("real/out.txt"), sorted);
    EXPECT_EQ(ws.files_in("real"), (std::vector<std::string>{"out.txt"}));
  }
  {
    SCOPED_TRACE("a file with two links is written in place");
    SafetySpace ws;
    ws.write("in.txt", input);
    ws.shell("echo old > out.txt && ln out.txt second.txt");
    std::vector<std::string> w = words;
    w.push_back("out.txt");
    w.push_back("in.txt");
    RunResult r = ws.run("dravo", w);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(ws.read("out.txt"), sorted);
    EXPECT_EQ(ws.read("second.txt"), sorted);
  }
}

}  // namespace
}  // namespace test_dravo_safety
