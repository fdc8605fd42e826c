// A user's existing file is never emptied or torn by a run, end to end with
// the real dravo:
//
//   - a run that fails leaves an existing output as it was, whether it
//     fails before the first output block is full (a merge input out of
//     order found at once) or late, after megabytes of output (an input
//     out of order near its end), whatever the output: a name of 250
//     characters (replaced through a short temporary name), a file with a
//     second hard link, and, run as another user, a writable file in a
//     folder that user may not write and another user's mode-666 file in
//     a shared sticky folder (those three are written in place: their
//     result waits in the work folder and is copied over them at the end);
//     a run that succeeds then writes its records into each, in place
//     where it must be;
//   - a merge cancelled before its first output block leaves a file it
//     writes in place as it was;
//   - SIGKILL while a sort reads its input and while a merge writes its
//     output, to a new name, to an existing one and to one written in
//     place: the folder afterwards holds the old file (with its bytes) or
//     nothing, and no temporary; the work folder is empty;
//   - an output written in place whose work folder fills up fails with
//     message 36 (the disk-full name), even where a next output file is
//     listed, and its target keeps its bytes;
//   - replacing an output keeps its extended attributes (a user.*
//     attribute here); a target its user may write but not read keeps its
//     access control list, and the user attribute that cannot be read is
//     named at level 3; /dev/stdout is the command's own standard output,
//     a file or a pipe, written as it is;
//   - /proc/self/cwd/NAME and the names like it are NAME, replaced as NAME
//     is, never written in place as an open descriptor is;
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

namespace test_dravo_outputs {
namespace {

using e2e::Background;
using e2e::RunAs;
using e2e::run_as;
using e2e::RunResult;
using e2e::SafetySpace;

constexpr uid_t kRoot = 0;

// The failing merge: its first input is out of order, which the merge
// finds at once, long before an output block is full.
const std::vector<std::string> kMergeWords = {"-m", "-T", "fix", "-L", "lf", "-z", "80", "-8.6asc"};

// 300,000 lines in order, then one out of order: the merge writes 4 MB of
// output before it finds the fault.
std::string late_fault_lines() {
  std::string lines;
  for (int i = 0; i < 300000; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "xxxxxxxx%06d\n", i);
    lines += line;
  }
  return lines + "xxxxxxxx000000\n";
}

void write_merge_inputs(const SafetySpace& ws) {
  ws.write("unsorted.txt", "xxxxxxxxzzzzzz\nxxxxxxxxaaaaaa\n");
  ws.write("b.txt", "xxxxxxxxbbbbbb\n");
  ws.write("sorted.txt", "xxxxxxxxaaaaaa\nxxxxxxxxzzzzzz\n");
  ws.write("late.txt", late_fault_lines());
}

std::vector<std::string> merge_words(const std::string& target, const std::vector<std::string>& inputs) {
  std::vector<std::string> words = kMergeWords;
  words.insert(words.end(), {"-o", target});
  words.insert(words.end(), inputs.begin(), inputs.end());
  return words;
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

// A failing merge, early or late, leaves the output's bytes and its
// folder as they were; a succeeding one then writes the merged records
// into it.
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

  for (const char* failing : {"unsorted.txt", "late.txt"}) {
    SCOPED_TRACE(failing);
    const RunResult r = run_as(ws, as, merge_words(kind.target, {failing, "b.txt"}));
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("The string was not sorted."), std::string::npos) << r.err;
    EXPECT_EQ(ws.read(kind.target), old_bytes);
    EXPECT_EQ(ws.files_in(folder), names) << "nothing beside it";
    EXPECT_TRUE(ws.files_in("work").empty());
    if (kind.in_place) {
      EXPECT_EQ(identity(ws.path(kind.target)).inode, before.inode);
    }
  }

  RunResult r = run_as(ws, as, merge_words(kind.target, {"sorted.txt", "b.txt"}));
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

TEST(DravoOutputs, AKilledRunLeavesTheOldFileOrNothing) {
  e2e::IgnorePipeSignal quiet;
  const std::string sort_input = e2e::make_records(100000, 200, 0);
  // In order: a merge writes output blocks long before it is all fed.
  const std::string merge_input = e2e::numbered_lines(2000000);
  struct Row {
    const char* name;
    bool merge;      // false: a sort killed while it reads its input; true: a merge killed while it writes
    bool existing;   // the target exists
    bool linked;     // it has a second name: written in place, its result waits in the work folder
  };
  for (const Row& row : {Row{"sort reading, new name", false, false, false},
                         Row{"sort reading, existing name", false, true, false},
                         Row{"merge writing, new name", true, false, false},
                         Row{"merge writing, existing name", true, true, false},
                         Row{"merge writing, a file with a second link", true, true, true}}) {
    SCOPED_TRACE(row.name);
    SafetySpace ws;
    const int probe = ::open(ws.path("").c_str(), O_TMPFILE | O_RDWR, 0600);
    if (probe < 0) GTEST_SKIP() << "the file system has no files without a name: kill -9 leaves a temporary";
    ::close(probe);
    const std::string old_bytes = "the old target\n";
    if (row.existing) ws.write("target.txt", old_bytes);
    if (row.linked) {
      ASSERT_EQ(::link(ws.path("target.txt").c_str(), ws.path("second.txt").c_str()), 0);
    }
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
    if (row.linked) known.push_back("second.txt");
    const std::string work = ws.real("work") + "/";
    // Where the output's bytes go: beside the target, or (written in
    // place) the work folder.
    const std::string made_in = ws.real(row.linked ? "work" : "");
    const bool reached = e2e::poll_until(&bg, [&] {
      if (!fed_all) {
        e2e::feed(fifo, data, &at);
        fed_all = at == 0;  // never round again: a merge input must stay in order
      }
      if (!row.merge) return e2e::has_open_file(bg.pid, work);
      for (const e2e::OpenFile& f : e2e::new_files_open(bg.pid, made_in, known))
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
    if (row.linked) expected.insert(expected.begin() + 3, "second.txt");
    EXPECT_EQ(ws.files_in(""), expected);
    if (row.existing) {
      EXPECT_EQ(ws.read("target.txt"), old_bytes);
    }
    if (row.linked) {
      EXPECT_EQ(ws.read("second.txt"), old_bytes);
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

// Whether this machine lets a test mount a tmpfs in a private namespace.
bool private_mounts_work(const SafetySpace& ws) {
  return ws.shell("command -v unshare >/dev/null && mkdir -p probe && "
                  "unshare -m sh -c 'mount -t tmpfs -o size=4k tmpfs probe' && rmdir probe")
             .exit_code == 0;
}

// The result of an output written in place waits in the work folder: when
// that folder fills up, the run fails as a write of that output (the
// disk-full name), a listed next file does not take over, and the target
// keeps its bytes. The work folder is a tmpfs of 64 KiB where the test may
// mount one, else the fault table fills it.
TEST(DravoOutputs, AFullWorkFolderFailsAnOutputWrittenInPlaceAndLeavesIt) {
  SafetySpace ws;
  write_merge_inputs(ws);
  std::string big = late_fault_lines();
  big.resize(big.size() - 15);  // in order: the run would succeed with room
  ws.write("big.txt", big);
  ws.write("linked.txt", "the old output\n");
  ASSERT_EQ(::link(ws.path("linked.txt").c_str(), ws.path("second.txt").c_str()), 0);
  const bool mounts = private_mounts_work(ws);
  for (const std::vector<std::string>& outputs :
       {std::vector<std::string>{"-o", "linked.txt"}, std::vector<std::string>{"-o", "linked.txt", "-o", "next.txt"}}) {
    SCOPED_TRACE(outputs.size() == 2 ? "one output" : "a next output listed");
    std::vector<std::string> words = kMergeWords;
    words.insert(words.end(), outputs.begin(), outputs.end());
    words.insert(words.end(), {"big.txt", "b.txt"});
    RunResult r;
    if (mounts) {
      std::string line = e2e::quote(std::string(DVX_E2E_BIN_DIR) + "/dravo");
      for (const std::string& w : words) line += " " + e2e::quote(w);
      ws.write("run.sh", "set -e\nmkdir -p stage\nmount -t tmpfs -o size=64k tmpfs stage\nset +e\n"
                         "DRAVO_TMPDIR=\"$PWD/stage\" " + line + "\n");
      r = ws.shell("unshare -m sh run.sh");
    } else {
      testenv::ScopedEnv full("DVX_FAULT_INJECT", "write:dvxstage.:65536:ENOSPC");
      r = ws.run("dravo", words);
    }
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("Error occurred during the file (linked.txt) writing.(DISK_FULL)"), std::string::npos)
        << r.err;
    EXPECT_EQ(ws.read("linked.txt"), "the old output\n");
    EXPECT_EQ(ws.read("second.txt"), "the old output\n");
    EXPECT_FALSE(ws.exists("next.txt")) << "no division into the next file";
  }
}

// /proc/self/cwd/NAME, /proc/thread-self/cwd/NAME and /dev/fd/../../self/
// cwd/NAME lead to NAME through links of /proc that are no open
// descriptor: the output is NAME, kept whole by a failed run and replaced
// by a good one as NAME itself would be.
TEST(DravoOutputs, ProcessFileSystemNamesOfAFileAreThatFile) {
  for (const char* name : {"/proc/self/cwd/out.txt", "/proc/thread-self/cwd/out.txt",
                           "/dev/fd/../../self/cwd/out.txt"}) {
    SCOPED_TRACE(name);
    SafetySpace ws;
    write_merge_inputs(ws);
    ws.write("out.txt", "the old output\n");
    const Identity before = identity(ws.path("out.txt"));
    RunResult r = ws.run("dravo", merge_words(name, {"late.txt", "b.txt"}));
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_EQ(ws.read("out.txt"), "the old output\n");
    r = ws.run("dravo", merge_words(name, {"sorted.txt", "b.txt"}));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(ws.read("out.txt"), "xxxxxxxxaaaaaa\nxxxxxxxxbbbbbb\nxxxxxxxxzzzzzz\n");
    EXPECT_NE(identity(ws.path("out.txt")).inode, before.inode) << "replaced, not written in place";
    EXPECT_EQ(ws.files_in(""), (std::vector<std::string>{".stderr", ".stdout", "b.txt", "late.txt", "out.txt",
                                                         "sorted.txt", "unsorted.txt", "work"}));
  }
}

// The bytes of a POSIX access control list as the system.posix_acl_access
// attribute holds them: the owner may write, user `named` may read, the
// group and others nothing (mask r--), so the file's mode is 0240.
std::string write_only_acl(uid_t named) {
  struct Entry {
    uint16_t tag;
    uint16_t perm;
    uint32_t id;
  };
  const uint32_t none = 0xFFFFFFFFu;
  const Entry entries[] = {{0x01, 2, none}, {0x02, 4, named}, {0x04, 0, none}, {0x10, 4, none}, {0x20, 0, none}};
  std::string bytes;
  const uint32_t version = 2;
  bytes.append(reinterpret_cast<const char*>(&version), sizeof version);
  for (const Entry& e : entries) bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
  return bytes;
}

std::vector<std::string> attribute_names(const std::string& path) {
  char list[4096];
  const ssize_t n = ::listxattr(path.c_str(), list, sizeof list);
  std::vector<std::string> names;
  for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::strlen(list + at)) + 1) names.push_back(list + at);
  return names;
}

// A target its user may write but not read: its access control list comes
// over to the new file (the attributes are read through a descriptor that
// needs no read permission); its user attribute cannot be read, and that
// is said at level 3, naming the target and the error.
TEST(DravoOutputs, AWriteOnlyTargetKeepsTheAttributesThatCanBeRead) {
  SafetySpace ws;
  testenv::ScopedEnv hkcu("DRAVONIX_HKCU", ws.path("hkcu.ini").c_str());
  testenv::ScopedEnv level("DRAVO_MSGLEVEL", "2");
  write_merge_inputs(ws);
  const bool root = ::geteuid() == kRoot;  // root reads any attribute: dravo runs as nobody then
  const RunAs as = root ? e2e::nobody() : RunAs{};
  std::string target = "out.txt";
  if (root) {
    ASSERT_TRUE(ws.open_to_others());
    ASSERT_EQ(::mkdir(ws.path("mine").c_str(), 0755), 0);
    ASSERT_EQ(::chown(ws.path("mine").c_str(), as.uid, as.gid), 0);
    target = "mine/out.txt";
  }
  ws.write(target, "the old output\n");
  const std::string path = ws.path(target);
  if (root) {
    ASSERT_EQ(::chown(path.c_str(), as.uid, as.gid), 0);
  }
  if (::setxattr(path.c_str(), "user.tag", "v", 1, 0) != 0)
    GTEST_SKIP() << "the file system takes no user attributes: " << std::strerror(errno);
  const std::string acl = write_only_acl(4242);
  if (::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "the file system takes no access control lists: " << std::strerror(errno);
  ASSERT_EQ(ws.mode_of(target), 0240u);

  const RunResult r = run_as(ws, as, merge_words(target, {"sorted.txt", "b.txt"}));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.mode_of(target), 0240u);
  char back[256];
  const ssize_t n = ::getxattr(path.c_str(), "system.posix_acl_access", back, sizeof back);
  ASSERT_GE(n, 0) << std::strerror(errno);
  EXPECT_EQ(std::string(back, static_cast<size_t>(n)), acl);
  EXPECT_EQ(attribute_names(path), std::vector<std::string>{"system.posix_acl_access"});
  EXPECT_NE(r.err.find("Attribute acquisition error of file(" + target + "). (user.tag: Permission denied)"),
            std::string::npos)
      << r.err;
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);  // for the test's own user to read it
  EXPECT_EQ(ws.read(target), "xxxxxxxxaaaaaa\nxxxxxxxxbbbbbb\nxxxxxxxxzzzzzz\n");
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
}  // namespace test_dravo_outputs
