// A user's existing file is never emptied or torn by a run, end to end with
// the real dravo:
//
//   - a run that fails (a merge input out of order, found before the first
//     output block is full) leaves an existing output as it was, whatever
//     the output: a name of 250 characters (replaced through a short
//     temporary name), a file with a second hard link, and, run as another
//     user, a writable file in a folder that user may not write and
//     another user's mode-666 file in a shared sticky folder (those three
//     are written in place and cut only when the first block is written);
//     a run that succeeds then writes its records into each;
//   - a merge cancelled before its first output block leaves a file it
//     writes in place as it was;
//   - SIGKILL while a sort reads its input and while a merge writes its
//     output, to a new name and to an existing one: the folder afterwards
//     holds the old file (with its bytes) or nothing, and no temporary;
//     the work folder is empty;
//   - replacing an output keeps its extended attributes (a user.*
//     attribute here); /dev/stdout is the command's own standard output,
//     a file or a pipe, written as it is;
//   - an output that is a symbolic link in a sticky folder everybody may
//     write is followed only when the link's owner is the folder's owner or
//     the user running dravo; otherwise the open fails with its usual
//     message and the file the link names keeps its bytes.
// The tests that need another user run dravo as nobody and are skipped
// when the test does not run as root.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/e2e_process.h"

namespace {

using e2e::Background;
using e2e::RunAs;
using e2e::RunResult;
using e2e::SafetySpace;

constexpr uid_t kRoot = 0;

// The failing merge: its first input is out of order, which the merge
// finds at once, long before an output block is full.
const std::vector<std::string> kMergeWords = {"-m", "-T", "fix", "-L", "lf", "-z", "80", "-8.6asc"};

void write_merge_inputs(const SafetySpace& ws) {
  ws.write("unsorted.txt", "xxxxxxxxzzzzzz\nxxxxxxxxaaaaaa\n");
  ws.write("b.txt", "xxxxxxxxbbbbbb\n");
  ws.write("sorted.txt", "xxxxxxxxaaaaaa\nxxxxxxxxzzzzzz\n");
}

std::vector<std::string> merge_words(const std::string& target, const std::vector<std::string>& inputs) {
  std::vector<std::string> words = kMergeWords;
  words.insert(words.end(), {"-o", target});
  words.insert(words.end(), inputs.begin(), inputs.end());
  return words;
}

// Runs dravo as `as` and waits for its end.
RunResult run_as(const SafetySpace& ws, const RunAs& as, const std::vector<std::string>& words) {
  Background bg = e2e::start(ws, "dravo", words, false, as);
  e2e::wait_end(&bg, [] {});
  RunResult r;
  r.exit_code = WIFEXITED(bg.status) ? WEXITSTATUS(bg.status) : -1;
  r.out = ws.read(".stdout");
  r.err = ws.read(".stderr");
  return r;
}

struct Identity {
  ino_t inode;
  uid_t owner;
};

Identity identity(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return Identity{st.st_ino, st.st_uid};
}

// ---------------------------------------------------------------------------
// Failed runs

// One kind of existing output: made by `setup` from the file "made.txt"
// (mode 0666), written by dravo as the test's user or as nobody.
struct OutputKind {
  const char* name;
  std::string target;       // the output, relative to the workspace
  std::string setup;        // shell lines run as the test's user
  bool other_user;          // dravo runs as nobody
  bool in_place;            // the file itself is written (its inode stays)
};

// A failing merge leaves the output's bytes and its folder as they were; a
// succeeding one then writes the merged records into it.
void check_failed_then_good(const OutputKind& kind) {
  SCOPED_TRACE(kind.name);
  SafetySpace ws;
  testenv::ScopedEnv hkcu("DRAVONIX_HKCU", ws.path("hkcu.ini").c_str());
  ASSERT_TRUE(ws.open_to_others());
  write_merge_inputs(ws);
  const std::string old_bytes = "the old output, longer than what the run writes\n";
  ws.write("made.txt", old_bytes);
  ASSERT_EQ(::chmod(ws.path("made.txt").c_str(), 0666), 0);
  ASSERT_EQ(ws.shell(kind.setup).exit_code, 0);
  const std::string folder = kind.target.find('/') == std::string::npos ? "" : kind.target.substr(0, kind.target.find('/'));
  const std::vector<std::string> names = ws.files_in(folder);
  const Identity before = identity(ws.path(kind.target));
  const RunAs as = kind.other_user ? e2e::nobody() : RunAs{};

  RunResult r = run_as(ws, as, merge_words(kind.target, {"unsorted.txt", "b.txt"}));
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("The string was not sorted."), std::string::npos) << r.err;
  EXPECT_EQ(ws.read(kind.target), old_bytes);
  EXPECT_EQ(ws.files_in(folder), names) << "nothing beside it";
  if (kind.in_place) {
    EXPECT_EQ(identity(ws.path(kind.target)).inode, before.inode);
  }

  r = run_as(ws, as, merge_words(kind.target, {"sorted.txt", "b.txt"}));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string merged = "xxxxxxxxaaaaaa\nxxxxxxxxbbbbbb\nxxxxxxxxzzzzzz\n";
  EXPECT_EQ(ws.read(kind.target), merged);
  EXPECT_EQ(ws.files_in(folder), names);
  if (kind.in_place) {
    const Identity after = identity(ws.path(kind.target));
    EXPECT_EQ(after.inode, before.inode) << "written in place";
    EXPECT_EQ(after.owner, before.owner) << "its owner stays";
  }
  if (kind.target == "linked.txt") {
    EXPECT_EQ(ws.read("second.txt"), merged);
  }
}

TEST(DravoOutputs, AFailedRunLeavesAnExistingOutputAsItWas) {
  const std::string long_name(250, 'l');
  for (const OutputKind& kind : {
           OutputKind{"a name of 250 characters", long_name, "mv made.txt " + long_name, false, false},
           OutputKind{"a file with a second hard link", "linked.txt", "mv made.txt linked.txt && ln linked.txt second.txt",
                      false, true},
       })
    check_failed_then_good(kind);
}

// Files that no new file can stand in for when another user writes them.
TEST(DravoOutputs, AFailedRunOfAnotherUserLeavesTheFileItWritesInPlace) {
  if (::geteuid() != kRoot) GTEST_SKIP() << "needs root, to run dravo as another user";
  for (const OutputKind& kind : {
           OutputKind{"writable, in a folder its user may not write", "ro/out.txt",
                      "mkdir ro && mv made.txt ro/out.txt", true, true},
           OutputKind{"another user's mode-666 file in a shared folder", "shared/out.txt",
                      "mkdir shared && chmod 1777 shared && mv made.txt shared/out.txt", true, true},
       })
    check_failed_then_good(kind);
}

// A merge opens its output first. Cancelled while it waits for input that
// has not filled a block, it leaves a file written in place as it was.
TEST(DravoOutputs, ACancelledMergeLeavesAnInPlaceOutputAsItWas) {
  e2e::IgnorePipeSignal quiet;
  SafetySpace ws;
  ws.write("out.txt", "the old output\n");
  ASSERT_EQ(ws.shell("ln out.txt second.txt").exit_code, 0);
  ASSERT_EQ(::mkfifo(ws.path("in.fifo").c_str(), 0600), 0);
  // Close-on-exec: dravo must not hold a writer of its own input.
  const int fifo = ::open(ws.path("in.fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fifo, 0);
  ASSERT_EQ(::write(fifo, "00000001\n00000002\n", 18), 18);
  Background bg = e2e::start(ws, "dravo", {"-m", "-T", "fix", "-L", "lf", "-z", "20", "-0.8asc", "-o", "out.txt",
                                           "in.fifo"},
                             false);
  // The output is open once dravo holds out.txt (it is written in place).
  const std::string out = ws.real("out.txt");
  const bool reached = e2e::poll_until(&bg, [&] { return e2e::has_open_file(bg.pid, out); });
  ASSERT_TRUE(reached) << "the output was never opened\n" << ws.read(".stderr");
  ASSERT_EQ(::kill(bg.pid, SIGTERM), 0);
  // The end of the input lets the read that waits return.
  ::close(fifo);
  e2e::wait_end(&bg, [] {});
  e2e::expect_cancelled(bg, SIGTERM);
  EXPECT_EQ(ws.read("out.txt"), "the old output\n");
  EXPECT_EQ(ws.read("second.txt"), "the old output\n");
}

// ---------------------------------------------------------------------------
// Killed runs

// Sorted lines of 9 bytes, enough that a merge writes output blocks long
// before they are all fed.
std::string sorted_lines(int n) {
  std::string lines;
  lines.reserve(static_cast<size_t>(n) * 9);
  for (int i = 0; i < n; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "%08d\n", i);
    lines += line;
  }
  return lines;
}

TEST(DravoOutputs, AKilledRunLeavesTheOldFileOrNothing) {
  e2e::IgnorePipeSignal quiet;
  const std::string sort_input = e2e::make_records(100000, 200, 0);
  const std::string merge_input = sorted_lines(2000000);
  struct Row {
    const char* name;
    bool merge;      // false: a sort killed while it reads its input; true: a merge killed while it writes
    bool existing;   // the target exists
  };
  for (const Row& row : {Row{"sort reading, new name", false, false}, Row{"sort reading, existing name", false, true},
                         Row{"merge writing, new name", true, false}, Row{"merge writing, existing name", true, true}}) {
    SCOPED_TRACE(row.name);
    SafetySpace ws;
    const int probe = ::open(ws.path("").c_str(), O_TMPFILE | O_RDWR, 0600);
    if (probe < 0) GTEST_SKIP() << "the file system has no files without a name: kill -9 leaves a temporary";
    ::close(probe);
    const std::string old_bytes = "the old target\n";
    if (row.existing) ws.write("target.txt", old_bytes);
    ASSERT_EQ(::mkfifo(ws.path("in.fifo").c_str(), 0600), 0);
    const int fifo = ::open(ws.path("in.fifo").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fifo, 0);
    std::vector<std::string> words =
        row.merge ? std::vector<std::string>{"-m", "-T", "fix", "-L", "lf", "-z", "20", "-0.8asc"}
                  : std::vector<std::string>{"-s", "-T", "fix", "-L", "lf", "-z", "200", "-0.10asc", "-y", "2048"};
    words.insert(words.end(), {"-o", "target.txt", "in.fifo"});
    Background bg = e2e::start(ws, "dravo", words, false);
    const std::string& data = row.merge ? merge_input : sort_input;
    size_t at = 0;
    bool fed_all = false;
    // The files the folder had; a file under the target's new name counts
    // as the output being made.
    std::vector<std::string> known = {".stderr", ".stdout", "in.fifo"};
    if (row.existing) known.push_back("target.txt");
    const std::string work = ws.real("work") + "/";
    const bool reached = e2e::poll_until(&bg, [&] {
      if (!fed_all) {
        e2e::feed(fifo, data, &at);
        fed_all = at == 0;  // never round again: a merge input must stay in order
      }
      if (!row.merge) return e2e::has_open_file(bg.pid, work);
      for (const e2e::OpenFile& f : e2e::new_files_open(bg.pid, ws.real(""), known))
        if (e2e::size_through(f) > 0) return true;
      return false;
    });
    ASSERT_TRUE(reached) << (row.merge ? "no output bytes while the input was fed\n"
                                       : "no work file while the input was read\n")
                         << ws.read(".stderr");
    ASSERT_EQ(::kill(bg.pid, SIGKILL), 0);
    e2e::wait_end(&bg, [] {});
    ::close(fifo);
    EXPECT_TRUE(WIFSIGNALED(bg.status) && WTERMSIG(bg.status) == SIGKILL) << bg.status;
    std::vector<std::string> expected = {".stderr", ".stdout", "in.fifo", "work"};
    if (row.existing) expected.insert(expected.begin() + 3, "target.txt");
    EXPECT_EQ(ws.files_in(""), expected);
    if (row.existing) {
      EXPECT_EQ(ws.read("target.txt"), old_bytes);
    }
    EXPECT_TRUE(ws.files_in("work").empty());
  }
}

// ---------------------------------------------------------------------------
// What a replacement keeps

TEST(DravoOutputs, ReplacingAnOutputKeepsItsExtendedAttributes) {
  SafetySpace ws;
  write_merge_inputs(ws);
  ws.write("out.txt", "old\n");
  const std::string value = "labelled by its user";
  if (::setxattr(ws.path("out.txt").c_str(), "user.dvx.note", value.data(), value.size(), 0) != 0)
    GTEST_SKIP() << "the file system takes no user attributes: " << std::strerror(errno);
  const RunResult r = ws.run("dravo", merge_words("out.txt", {"sorted.txt", "b.txt"}));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("out.txt"), "xxxxxxxxaaaaaa\nxxxxxxxxbbbbbb\nxxxxxxxxzzzzzz\n");
  char back[64] = {};
  const ssize_t n = ::getxattr(ws.path("out.txt").c_str(), "user.dvx.note", back, sizeof back);
  ASSERT_GE(n, 0) << std::strerror(errno);
  EXPECT_EQ(std::string(back, static_cast<size_t>(n)), value);
}

// /dev/stdout is a link to the command's own standard output: that file is
// written, whatever it is, and nothing is made beside the link.
TEST(DravoOutputs, DevStdoutIsTheCommandsOwnOutput) {
  SafetySpace ws;
  write_merge_inputs(ws);
  const std::string dravo = e2e::quote(std::string(DVX_E2E_BIN_DIR) + "/dravo");
  std::string line = dravo;
  for (const std::string& w : merge_words("/dev/stdout", {"sorted.txt", "b.txt"})) line += " " + e2e::quote(w);
  const std::string merged = "xxxxxxxxaaaaaa\nxxxxxxxxbbbbbb\nxxxxxxxxzzzzzz\n";
  RunResult r = ws.shell(line + " > captured.txt");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("captured.txt"), merged);
  r = ws.shell(line + " | cat");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, merged);
  struct stat st {};
  ASSERT_EQ(::lstat("/dev/stdout", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// ---------------------------------------------------------------------------
// Symbolic links in shared folders

TEST(DravoOutputs, AnOutputLinkIsFollowedOnlyWhereTheKernelWould) {
  if (::geteuid() != kRoot) GTEST_SKIP() << "a link owned by another user can only be made by root";
  const uid_t nobody = e2e::nobody().uid;
  struct Row {
    const char* name;
    const char* folder;      // the link's folder
    uid_t folder_owner;
    uid_t link_owner;
    bool followed;
  } rows[] = {
      {"another user's link in a shared folder", "shared", kRoot, nobody, false},
      {"the caller's own link", "shared", kRoot, kRoot, true},
      {"the folder owner's link", "owned", nobody, nobody, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SafetySpace ws;
    write_merge_inputs(ws);
    ws.write("victim.txt", "not to be touched\n");
    const std::string folder = ws.path(row.folder);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chown(folder.c_str(), row.folder_owner, row.folder_owner), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    const std::string link = std::string(row.folder) + "/out.txt";
    ASSERT_EQ(::symlink(ws.real("victim.txt").c_str(), ws.path(link).c_str()), 0);
    ASSERT_EQ(::lchown(ws.path(link).c_str(), row.link_owner, row.link_owner), 0);
    const RunResult r = ws.run("dravo", merge_words(link, {"sorted.txt", "b.txt"}));
    struct stat st {};
    ASSERT_EQ(::lstat(ws.path(link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
    if (row.followed) {
      ASSERT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(ws.read("victim.txt"), "xxxxxxxxaaaaaa\nxxxxxxxxbbbbbb\nxxxxxxxxzzzzzz\n");
    } else {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_NE(r.err.find("Error occurred during file (" + link + ") open.(OUT_ACCESS_DENIED)"), std::string::npos)
          << r.err;
      EXPECT_EQ(ws.read("victim.txt"), "not to be touched\n");
    }
    EXPECT_EQ(ws.files_in(row.folder), std::vector<std::string>{"out.txt"});
  }
}

}  // namespace
