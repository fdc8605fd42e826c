// The message file (dravo -G, dravoex msgfile=) end to end: the name is
// opened with the outputs' rule for symbolic links, whatever the kernel's
// fs.protected_symlinks switch says.
//
//   - another user's link in a shared sticky folder is not followed: the
//     run fails with the message file's open message (error 5), and the
//     file the link names keeps its bytes (or is never made);
//   - a FIFO or a device named directly, and /dev/stderr, take the
//     messages; a link that reaches a FIFO or a device is refused the same
//     way, at once (the run never waits on the FIFO); the caller's own
//     link to a regular file is followed and the messages are appended.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/e2e_process.h"

namespace test_dravo_message_file {
namespace {

using e2e::RunResult;
using e2e::SafetySpace;

constexpr uid_t kRoot = 0;
constexpr char kBanner[] = "Dravo Kernel  <<< ";
constexpr char kCounts[] = "Number of input records is 2.";

// A small sort at message level 3 (banner and counts) with the message
// file `name`, by either command.
std::vector<std::string> sort_words(const std::string& program, const std::string& name) {
  if (program == "dravo") return {"-s", "-T", "fix", "-L", "lf", "-z", "10", "-l", "2", "-G", name, "-o", "out.txt",
                                  "in.txt"};
  return {"-sort", "-record", "recform=txtfix", "-input", "reclen=10", "file=in.txt", "-output", "file=out.txt",
          "-option", "msgfile=" + name, "msglevel=2"};
}

// The shell line that runs the command with a time limit, ended by
// SIGKILL: a run that waited on a FIFO would otherwise hang the test.
std::string limited_line(const std::string& program, const std::vector<std::string>& words) {
  std::string line = "timeout -s KILL 60 " + e2e::quote(std::string(DVX_E2E_BIN_DIR) + "/" + program);
  for (const std::string& w : words) line += " " + e2e::quote(w);
  return line;
}

std::string open_failure(const std::string& name) { return "Error occurred during file (" + name + ") open.(5)"; }

TEST(DravoMessageFile, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  if (::geteuid() != kRoot) GTEST_SKIP() << "a link owned by another user can only be made by root";
  for (const char* program : {"dravo", "dravoex"}) {
    for (const bool target_exists : {true, false}) {
      SCOPED_TRACE(std::string(program) + (target_exists ? ", to an existing file" : ", to a new name"));
      SafetySpace ws;
      ws.write("in.txt", "b\na\n");
      if (target_exists) ws.write("victim.txt", "not to be touched\n");
      ASSERT_EQ(::mkdir(ws.path("shared").c_str(), 0755), 0);
      ASSERT_EQ(::chmod(ws.path("shared").c_str(), 01777), 0);
      ASSERT_EQ(::symlink(ws.path("victim.txt").c_str(), ws.path("shared/msg.txt").c_str()), 0);
      ASSERT_EQ(::lchown(ws.path("shared/msg.txt").c_str(), e2e::nobody().uid, e2e::nobody().gid), 0);
      const RunResult r = ws.run(program, sort_words(program, "shared/msg.txt"));
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_NE(r.err.find(open_failure("shared/msg.txt")), std::string::npos) << r.err;
      if (target_exists) {
        EXPECT_EQ(ws.read("victim.txt"), "not to be touched\n");
      } else {
        EXPECT_FALSE(ws.exists("victim.txt")) << "the planted link's file was made";
      }
      EXPECT_FALSE(ws.exists("out.txt"));
    }
  }
}

TEST(DravoMessageFile, WhatAMessageFileNameMayReach) {
  struct Row {
    const char* name;
    bool taken;  // the messages go there; else the open is refused
  } rows[] = {
      {"fifo", true}, {"/dev/null", true}, {"/dev/stderr", true}, {"own_link", true},
      {"to_fifo", false}, {"to_null", false},
  };
  for (const char* program : {"dravo", "dravoex"}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(program) + " " + row.name);
      SafetySpace ws;
      ws.write("in.txt", "b\na\n");
      ws.write("log.txt", "earlier\n");
      ASSERT_EQ(::mkfifo(ws.path("fifo").c_str(), 0600), 0);
      ASSERT_EQ(::symlink("fifo", ws.path("to_fifo").c_str()), 0);
      ASSERT_EQ(::symlink("/dev/null", ws.path("to_null").c_str()), 0);
      ASSERT_EQ(::symlink("log.txt", ws.path("own_link").c_str()), 0);
      // Held open for reading throughout, so what reaches the FIFO stays
      // there to be read (and a wait on it would not be for a reader).
      const int reader = ::open(ws.path("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(reader, 0);
      const RunResult r = ws.shell(limited_line(program, sort_words(program, row.name)));
      char buf[4096];
      const ssize_t got = ::read(reader, buf, sizeof buf);
      const std::string in_fifo = got > 0 ? std::string(buf, static_cast<size_t>(got)) : std::string();
      ::close(reader);
      if (!row.taken) {
        EXPECT_EQ(r.exit_code, 1) << r.err;
        EXPECT_NE(r.err.find(open_failure(row.name)), std::string::npos) << r.err;
        EXPECT_EQ(in_fifo, "");
        EXPECT_FALSE(ws.exists("out.txt"));
        continue;
      }
      ASSERT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(ws.read("out.txt"), "a\nb\n");
      const std::string name = row.name;
      if (name == "fifo") {
        EXPECT_NE(in_fifo.find(kCounts), std::string::npos) << in_fifo;
      } else if (name == "/dev/stderr") {
        EXPECT_NE(r.err.find(kCounts), std::string::npos) << r.err;
      } else if (name == "own_link") {
        const std::string log = ws.read("log.txt");
        EXPECT_EQ(log.compare(0, 8, "earlier\n"), 0) << log;
        EXPECT_NE(log.find(kBanner), std::string::npos) << log;
        EXPECT_NE(log.find(kCounts), std::string::npos) << log;
      }
      EXPECT_EQ(r.err.find("Error occurred"), std::string::npos) << r.err;
    }
  }
}

}  // namespace
}  // namespace test_dravo_message_file
