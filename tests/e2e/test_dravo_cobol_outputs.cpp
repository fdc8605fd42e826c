// COBOL outputs (record sequential, line sequential, relative, indexed)
// take the one output path the native outputs take, end to end with the
// real dravo, the COBOL plug-ins and the run-time stand-in, over a table of
// the output kinds:
//
//   - names of 250 and 255 bytes are made and replaced, and nothing but
//     the name is left in the folder;
//   - a run that fails at once or late (a merge input out of order after
//     3 MB) leaves an existing file as it was, and nothing beside it: a
//     file replaced when complete, one with a second hard link, and, run
//     as another user, a writable file in a folder that user may not write
//     and another user's mode-666 file in a shared sticky folder (those
//     three are written in place at the end); a good run then writes them,
//     in place where it must;
//   - SIGKILL while the output is written leaves the old file and no
//     temporary (the work folder is empty too);
//   - a symbolic link in a sticky folder everybody may write is followed
//     only when its owner is the folder's owner or the user running dravo;
//   - a file replaced by root keeps its owner, group, mode, access control
//     list and user attribute; one with a second link keeps both names.
// The tests that need another user run as root (dravo as nobody, or files
// of nobody's) and are skipped otherwise.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/e2e_process.h"
#include "support/acl_bytes.h"
#include "support/file_identity.h"

// A namespace of its own: the test files are compiled together.
namespace test_dravo_cobol_outputs {
namespace cobol_outputs_e2e {

using e2e::Background;
using e2e::RunAs;
using e2e::run_as;
using e2e::RunResult;
using e2e::SafetySpace;

constexpr uid_t kNobody = 65534;

// One kind of COBOL output.
struct CobolKind {
  const char* name;
  const char* format;              // the -F word of the output
  std::vector<std::string> index;  // -X for an indexed output
};

const CobolKind kKinds[] = {
    {"record sequential", "cobseq", {}},
    {"line sequential", "cobs64", {}},
    {"relative", "cobrel", {}},
    {"indexed", "cobidx", {"-X", "0.8asce"}},
};

// Fixed records of 80 bytes, keys from..from+n-1 in steps, no line feed
// inside (a line-sequential file holds them as lines).
std::string records(int from, int n, int step) {
  std::string out;
  out.reserve(static_cast<size_t>(n) * 80);
  for (int i = 0; i < n; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "%08d", from + i * step);
    out += std::string(key) + std::string(71, 'y') + ".";
  }
  return out;
}

void write_inputs(const SafetySpace& ws) {
  ws.write("in.dat", records(0, 500, 1));
  ws.write("odd.dat", records(1, 20, 2));
  ws.write("early.dat", records(5, 1, 1) + records(0, 1, 1));          // out of order at once
  ws.write("late.dat", records(0, 40000, 2) + records(1, 1, 1));        // 3.2 MB, then out of order
}

// dravo's words: a merge (inputs given) or a copy of in.dat into `target`.
std::vector<std::string> words_for(const CobolKind& kind, const std::string& target,
                                   const std::vector<std::string>& merged) {
  std::vector<std::string> w;
  if (merged.empty()) w = {"-c", "-Z", "f", "-z", "80"};
  else w = {"-m", "-Z", "f", "-z", "80", "-0.8asc"};
  w.insert(w.end(), {"-F", std::string(kind.format) + ",dos", "-o", target});
  if (merged.empty()) w.push_back("in.dat");
  w.insert(w.end(), merged.begin(), merged.end());
  w.insert(w.end(), kind.index.begin(), kind.index.end());
  return w;
}

// The records of a COBOL file, copied back into a native file.
std::string read_back(const SafetySpace& ws, const CobolKind& kind, const std::string& file) {
  const RunResult r = ws.run("dravo", {"-c", "-Z", "f", "-z", "80", "-F", std::string("dos,") + kind.format, "-o",
                                       "back.dat", file});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string back = ws.read("back.dat");
  ws.shell("rm -f back.dat");
  return back;
}

using fileid::Identity;
using fileid::identity;

TEST(DravoCobolOutputs, LongNamesAreMadeAndReplacedLeavingOnlyTheName) {
  for (const CobolKind& kind : kKinds) {
    for (size_t length : {250u, 255u}) {
      SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(length) + " bytes");
      SafetySpace ws;
      write_inputs(ws);
      const std::string name(length, 'n');
      const std::vector<std::string> before = ws.files_in("");
      for (const char* pass : {"new", "replaced"}) {
        SCOPED_TRACE(pass);
        const RunResult r = ws.run("dravo", words_for(kind, name, {}));
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::vector<std::string> expected = before;
        expected.push_back(name);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ws.files_in(""), expected);
      }
      EXPECT_TRUE(read_back(ws, kind, name) == ws.read("in.dat"));
    }
  }
}

// One existing target of a COBOL output, made from "made.cob" (mode 0666,
// the old bytes) by `setup`, written by dravo as the test's user or as
// nobody.
struct Target {
  const char* name;
  std::string path;     // relative to the workspace
  std::string setup;    // shell lines run as the test's user
  bool other_user;      // dravo runs as nobody
  bool in_place;        // the file itself is written (its inode stays)
};

void check_target(const CobolKind& kind, const Target& target) {
  SCOPED_TRACE(std::string(kind.name) + ", " + target.name);
  SafetySpace ws;
  testenv::ScopedEnv hkcu("DRAVONIX_HKCU", ws.path("hkcu.ini").c_str());
  ASSERT_TRUE(ws.open_to_others());
  write_inputs(ws);
  const std::string old_bytes = "the old bytes of a COBOL file\n";
  ws.write("made.cob", old_bytes);
  ASSERT_EQ(::chmod(ws.path("made.cob").c_str(), 0666), 0);
  ASSERT_EQ(ws.shell(target.setup).exit_code, 0);
  const size_t slash = target.path.find('/');
  const std::string folder = slash == std::string::npos ? "" : target.path.substr(0, slash);
  const std::vector<std::string> names = ws.files_in(folder);
  const Identity before = identity(ws.path(target.path));
  const RunAs as = target.other_user ? e2e::nobody() : RunAs{};
  for (const char* failing : {"early.dat", "late.dat"}) {
    SCOPED_TRACE(failing);
    const RunResult r = run_as(ws, as, words_for(kind, target.path, {failing, "odd.dat"}));
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("The string was not sorted."), std::string::npos) << r.err;
    EXPECT_EQ(ws.read(target.path), old_bytes);
    EXPECT_EQ(ws.files_in(folder), names) << "nothing beside it";
    EXPECT_TRUE(ws.files_in("work").empty());
  }
  const RunResult r = run_as(ws, as, words_for(kind, target.path, {}));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(read_back(ws, kind, target.path) == ws.read("in.dat"));
  EXPECT_EQ(ws.files_in(folder), names);
  const Identity after = identity(ws.path(target.path));
  EXPECT_EQ(after.owner, before.owner);
  if (target.in_place) {
    EXPECT_EQ(after.inode, before.inode) << "written in place";
  }
}

TEST(DravoCobolOutputs, AFailedRunLeavesTheTargetAsItWas) {
  const Target targets[] = {
      {"replaced when complete", "out.cob", "mv made.cob out.cob", false, false},
      {"a second hard link", "linked.cob", "mv made.cob linked.cob && ln linked.cob second.cob", false, true},
  };
  for (const CobolKind& kind : kKinds)
    for (const Target& target : targets) check_target(kind, target);
}

TEST(DravoCobolOutputs, AFailedRunOfAnotherUserLeavesTheFileItWritesInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run dravo as another user";
  const Target targets[] = {
      {"writable, in a folder its user may not write", "ro/out.cob", "mkdir ro && mv made.cob ro/out.cob", true, true},
      {"another user's mode-666 file in a shared folder", "shared/out.cob",
       "mkdir shared && chmod 1777 shared && mv made.cob shared/out.cob", true, true},
  };
  for (const CobolKind& kind : kKinds)
    for (const Target& target : targets) check_target(kind, target);
}

TEST(DravoCobolOutputs, AKilledRunLeavesTheOldFileAndNothingBeside) {
  e2e::IgnorePipeSignal quiet;
  const std::string data = records(0, 200000, 1);  // 16 MB in order
  for (const CobolKind& kind : kKinds) {
    for (bool linked : {false, true}) {
      SCOPED_TRACE(std::string(kind.name) + (linked ? ", a second hard link" : ", replaced when complete"));
      SafetySpace ws;
      const std::string old_bytes = "the old target\n";
      ws.write("target.cob", old_bytes);
      if (linked) {
        ASSERT_EQ(::link(ws.path("target.cob").c_str(), ws.path("second.cob").c_str()), 0);
      }
      ASSERT_EQ(::mkfifo(ws.path("in.fifo").c_str(), 0600), 0);
      const int fifo = ::open(ws.path("in.fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(fifo, 0);
      const std::vector<std::string> before = ws.files_in("");
      Background bg = e2e::start(ws, "dravo", words_for(kind, "target.cob", {"in.fifo"}), false);
      // The output's bytes go to a file without a name beside the target,
      // or, written in place, in the work folder.
      const std::string made_in = ws.real(linked ? "work" : "");
      size_t at = 0;
      const bool writing = e2e::poll_until(&bg, [&] {
        while (at < data.size()) {
          const ssize_t put = ::write(fifo, data.data() + at, std::min<size_t>(65536, data.size() - at));
          if (put <= 0) break;
          at += static_cast<size_t>(put);
        }
        for (const e2e::OpenFile& f : e2e::new_files_open(bg.pid, made_in, before))
          if (e2e::size_through(f) > 0) return true;
        return false;
      });
      ASSERT_TRUE(writing) << "no output bytes while the input was fed\n" << ws.read(".stderr");
      ASSERT_EQ(::kill(bg.pid, SIGKILL), 0);
      e2e::wait_end(&bg, [] {});
      ::close(fifo);
      EXPECT_EQ(ws.files_in(""), before);
      EXPECT_EQ(ws.read("target.cob"), old_bytes);
      if (linked) {
        EXPECT_EQ(ws.read("second.cob"), old_bytes);
      }
      EXPECT_TRUE(ws.files_in("work").empty());
    }
  }
}

TEST(DravoCobolOutputs, AnOutputLinkIsFollowedOnlyWhereTheKernelWould) {
  if (::geteuid() != 0) GTEST_SKIP() << "a link owned by another user can only be made by root";
  for (const CobolKind& kind : kKinds) {
    for (bool own : {false, true}) {
      SCOPED_TRACE(std::string(kind.name) + (own ? ", the caller's own link" : ", another user's link"));
      SafetySpace ws;
      write_inputs(ws);
      ws.write("victim.cob", "not to be touched\n");
      ASSERT_EQ(::mkdir(ws.path("shared").c_str(), 0755), 0);
      ASSERT_EQ(::chmod(ws.path("shared").c_str(), 01777), 0);
      ASSERT_EQ(::symlink(ws.real("victim.cob").c_str(), ws.path("shared/out.cob").c_str()), 0);
      const uid_t owner = own ? 0 : kNobody;
      ASSERT_EQ(::lchown(ws.path("shared/out.cob").c_str(), owner, owner), 0);
      const RunResult r = ws.run("dravo", words_for(kind, "shared/out.cob", {}));
      struct stat st {};
      ASSERT_EQ(::lstat(ws.path("shared/out.cob").c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
      if (own) {
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_TRUE(read_back(ws, kind, "victim.cob") == ws.read("in.dat"));
      } else {
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.err.find("Error occurred during file (shared/out.cob) open.(0x37)"), std::string::npos) << r.err;
        EXPECT_EQ(ws.read("victim.cob"), "not to be touched\n");
      }
      EXPECT_EQ(ws.files_in("shared"), std::vector<std::string>{"out.cob"});
    }
  }
}

using acltest::acl_0640;
using acltest::attribute;

TEST(DravoCobolOutputs, AReplacedFileKeepsItsOwnerModeAttributesAndLinks) {
  const bool root = ::geteuid() == 0;
  for (const CobolKind& kind : kKinds) {
    for (bool linked : {false, true}) {
      SCOPED_TRACE(std::string(kind.name) + (linked ? ", a second hard link" : ", one name"));
      SafetySpace ws;
      write_inputs(ws);
      // As root: the file and its folder are another user's (nobody's).
      ASSERT_EQ(::mkdir(ws.path("home").c_str(), 0755), 0);
      ws.write("home/x.cob", "old\n");
      const std::string x = ws.path("home/x.cob");
      if (linked) {
        ASSERT_EQ(::link(x.c_str(), ws.path("home/y.cob").c_str()), 0);
      }
      if (root) {
        ASSERT_EQ(::chown(ws.path("home").c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(x.c_str(), kNobody, kNobody), 0);
      }
      if (::setxattr(x.c_str(), "user.tag", "kept", 4, 0) != 0)
        GTEST_SKIP() << "the file system takes no user attributes: " << std::strerror(errno);
      const std::string acl = acl_0640();
      if (::setxattr(x.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "the file system takes no access control lists: " << std::strerror(errno);
      const Identity before = identity(x);
      ASSERT_EQ(before.mode, 0640u);

      const RunResult r = ws.run("dravo", words_for(kind, "home/x.cob", {}));
      ASSERT_EQ(r.exit_code, 0) << r.err;
      EXPECT_TRUE(read_back(ws, kind, "home/x.cob") == ws.read("in.dat"));
      const Identity after = identity(x);
      EXPECT_EQ(after.owner, before.owner);
      EXPECT_EQ(after.group, before.group);
      EXPECT_EQ(after.mode, 0640u);
      EXPECT_EQ(after.links, before.links);
      EXPECT_EQ(attribute(x, "user.tag"), "kept");
      EXPECT_EQ(attribute(x, "system.posix_acl_access"), acl);
      if (linked) {
        EXPECT_EQ(after.inode, before.inode);
        EXPECT_EQ(ws.read("home/y.cob"), ws.read("home/x.cob"));
      }
    }
  }
}

}  // namespace cobol_outputs_e2e
}  // namespace test_dravo_cobol_outputs
