// The footing every test stands on: the private environment always gets a
// folder of its own, below the caller's TMPDIR where that is a full path of
// a folder one can make folders in and below /tmp otherwise, and a test
// program that cannot have one runs no test at all; a test's temporary
// folder is always a full path, or the test fails saying why.
//
// The programs these tests start make their folders in /tmp: where this
// process may, they run in a mount namespace of their own whose /tmp is a
// fresh memory file system, so the machine's /tmp sees nothing of them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "support/testenv.h"

namespace test_private_environment {
namespace {

using testenv::ScopedEnv;
using testenv::TempDir;

struct Outcome {
  int exit_code = -1;   // 1000 + the signal when a signal ended it; 125: no namespace
  std::string out;
  std::string err;
};

// What /tmp and /dev/shm are for the body in_namespace runs.
enum class Tmp { kFresh, kReadOnly, kAsItIs };
enum class Shm { kFresh, kReadOnly, kAsItIs };

// Whether the build (the program these cases start) lies below /tmp,
// which the cases that replace /tmp with a fresh memory file system would
// hide.
bool checkout_below_tmp() { return std::string(DVX_PRIVATE_ENV_PROGRAM).rfind("/tmp/", 0) == 0; }

// Mounts a fresh memory file system on /tmp (read-only when asked): 0, or
// -1 with errno (EXDEV when the checkout lies below /tmp).
int fresh_tmp(bool read_only) {
  if (checkout_below_tmp()) {
    errno = EXDEV;
    return -1;
  }
  return ::mount("tmpfs", "/tmp", "tmpfs", read_only ? MS_RDONLY : 0, "mode=1777");
}

// Runs body in a child process inside a mount namespace of its own whose
// root folder is read-only and whose /tmp is a fresh memory file system
// (read-only with kReadOnly; both the machine's with kAsItIs, for a body
// that makes nothing there), and /dev/shm as `shm` says, its
// standard output and error going to files of `folder`; body answers the
// exit code. Exit code 125: no such namespace can be had here.
template <typename Body>
Outcome in_namespace(const std::string& folder, Tmp tmp, Body body, Shm shm = Shm::kAsItIs) {
  const std::string out_path = folder + "/stdout.txt";
  const std::string err_path = folder + "/stderr.txt";
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0) ::_exit(124);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // The root folder read-only as well: a program that ran its tests in
    // the caller's environment after all must not make files there.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        (tmp != Tmp::kAsItIs &&
         (::mount(nullptr, "/", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0 ||
          fresh_tmp(tmp == Tmp::kReadOnly) != 0)) ||
        (shm != Shm::kAsItIs &&
         ::mount("tmpfs", "/dev/shm", "tmpfs", shm == Shm::kReadOnly ? MS_RDONLY : 0, "mode=1777") != 0)) {
      std::fprintf(stderr, "%s\n", std::strerror(errno));
      ::_exit(125);
    }
    int code = 123;   // an exception: the child must never go back to the tests
    try {
      code = body();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
    }
    std::fflush(nullptr);
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  Outcome o;
  o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  o.out = testenv::read_file(out_path);
  o.err = testenv::read_file(err_path);
  return o;
}

// Runs argv with exactly the variables of env, as in_namespace says.
Outcome run_in_namespace(const std::string& folder, const std::vector<std::string>& argv_words,
                         const std::map<std::string, std::string>& env, Tmp tmp) {
  std::vector<std::string> env_text;
  for (const auto& [name, value] : env) env_text.push_back(name + "=" + value);
  std::vector<std::string> words = argv_words;
  std::vector<char*> argv, envp;
  for (std::string& w : words) argv.push_back(w.data());
  for (std::string& e : env_text) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  return in_namespace(folder, tmp, [&] {
    ::execve(argv[0], argv.data(), envp.data());
    return 127;
  });
}

// This test program's own path.
std::string own_program() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// The folder the private environment of dvx_private_env takes with TMPDIR
// as given (nullptr: unset), the caller being no test; and whether it was
// gone once the command had ended.
TEST(PrivateEnvironment, AlwaysGetsAFolderOfItsOwnWhateverTheCallersTmpdir) {
  TempDir dir;
  const std::string usable = dir.file("usable");
  const std::string plain_file = dir.file("plain-file");
  std::filesystem::create_directory(usable);
  testenv::write_file(plain_file, "x");
  struct Row {
    const char* what;
    const char* tmpdir;    // nullptr: unset
    std::string below;     // where the folder must be made
    Tmp tmp = Tmp::kFresh;
  };
  const Row rows[] = {
      {"unset", nullptr, "/tmp"},
      {"empty", "", "/tmp"},
      {"relative", "usable", "/tmp"},
      {"missing", "/nonexistent-dvx/tmp", "/tmp"},
      {"a file, not a folder", plain_file.c_str(), "/tmp"},
      {"not writable", "/proc", "/tmp"},
      {"a usable folder", usable.c_str(), usable, Tmp::kAsItIs},
  };
  // The command prints the folder; the script says whether it is gone.
  const std::string script =
      "folder=$(\"$0\" sh -c 'printf %s \"$DVX_PRIVATE_ENV\"; [ -d \"$HOME\" ] && [ -d \"$TMPDIR\" ] || echo \" "
      "unfinished\"') || exit 3\n"
      "printf '%s\\n' \"$folder\"\n"
      "[ -e \"$folder\" ] && echo left\n"
      "exit 0\n";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::map<std::string, std::string> env = {{"PATH", "/usr/bin:/bin"}};
    if (row.tmpdir != nullptr) env["TMPDIR"] = row.tmpdir;
    const Outcome o = run_in_namespace(dir.path(), {"/bin/sh", "-c", script, DVX_PRIVATE_ENV_PROGRAM}, env, row.tmp);
    if (o.exit_code == 125) GTEST_SKIP() << "no mount namespace here (it needs root): " << o.err;
    EXPECT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const std::string prefix = row.below + "/dvxenv-";
    EXPECT_EQ(o.out.compare(0, prefix.size(), prefix), 0) << o.out;
    EXPECT_EQ(o.out.size(), prefix.size() + 7) << "the folder's name and a line end, nothing else: " << o.out;
  }
  EXPECT_EQ(testenv::names_in(usable), std::vector<std::string>{}) << "the folder went when its command ended";
}

// No folder anywhere (TMPDIR not writable, /tmp read-only): a test
// program ends before its first test with one line saying why, and so
// does dvx_private_env before its command; neither runs in the caller's
// environment.
TEST(PrivateEnvironment, WithoutAFolderAProgramRunsNoTestAndSaysWhyInOneLine) {
  TempDir dir;
  const std::string program = own_program();
  const std::string name = std::filesystem::path(program).filename().string();
  struct Row {
    std::vector<std::string> argv;
    std::string who;   // the name the line starts with
  };
  const Row rows[] = {
      {{program, "--gtest_filter=PrivateEnvironment.AlwaysGetsAFolderOfItsOwnWhateverTheCallersTmpdir"}, name},
      {{program, "--gtest_list_tests"}, name},
      {{DVX_PRIVATE_ENV_PROGRAM, "/bin/sh", "-c", "echo ran"}, "dvx_private_env"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.argv.back());
    const Outcome o =
        run_in_namespace(dir.path(), row.argv, {{"PATH", "/usr/bin:/bin"}, {"TMPDIR", "/proc"}}, Tmp::kReadOnly);
    if (o.exit_code == 125) GTEST_SKIP() << "no mount namespace here (it needs root): " << o.err;
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_EQ(o.out, "") << "nothing ran";
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
    const std::string head = row.who + ": no private folder could be made for the tests (/proc: ";
    EXPECT_EQ(o.err.compare(0, head.size(), head), 0) << o.err;
    EXPECT_NE(o.err.find("; /tmp: Read-only file system): no test was run\n"), std::string::npos) << o.err;
  }
}

// A temporary folder is made below TMPDIR when that is a full path, below
// /tmp otherwise, and is always a full path; when it cannot be made the
// test fails, naming the folder and the reason, before any file is made.
TEST(TempDirFolder, IsAFullPathOrTheTestFailsSayingWhy) {
  TempDir dir;
  {
    ScopedEnv tmpdir("TMPDIR", dir.path().c_str());
    std::string inner;
    {
      TempDir below;
      inner = below.path();
      EXPECT_EQ(inner.compare(0, dir.path().size() + 9, dir.path() + "/dvxtest-"), 0) << inner;
      EXPECT_TRUE(std::filesystem::is_directory(inner));
      EXPECT_EQ(below.file("a.dat"), inner + "/a.dat");
    }
    EXPECT_FALSE(std::filesystem::exists(inner)) << "removed at the end";
  }
  for (const std::string& missing : {dir.file("missing"), dir.file("missing/deeper")}) {
    ScopedEnv tmpdir("TMPDIR", missing.c_str());
    try {
      TempDir never;
      ADD_FAILURE() << "a folder was made: " << never.path();
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()),
                "no temporary folder for the test could be made in " + missing + ": No such file or directory");
    }
  }
  EXPECT_EQ(testenv::names_in(dir.path()), std::vector<std::string>{});
}

// A relative or empty TMPDIR gives a folder below /tmp (in a namespace
// of its own, where /tmp is a fresh memory file system).
TEST(TempDirFolder, ARelativeOrEmptyTmpdirGivesAFolderBelowTmp) {
  TempDir dir;
  for (const char* tmpdir : {"relative", ""}) {
    SCOPED_TRACE(tmpdir);
    const Outcome o = in_namespace(dir.path(), Tmp::kFresh, [&] {
      ScopedEnv relative("TMPDIR", tmpdir);
      std::string made;
      {
        TempDir below;
        made = below.path();
        if (!std::filesystem::is_directory(made)) return 1;
      }
      std::printf("%s%s", made.c_str(), std::filesystem::exists(made) ? " left" : "");
      return 0;
    });
    if (o.exit_code == 125) GTEST_SKIP() << "no mount namespace here (it needs root): " << o.err;
    EXPECT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(o.out.compare(0, 13, "/tmp/dvxtest-"), 0) << o.out;
    EXPECT_EQ(o.out.size(), 19u) << o.out;
  }
}

// A fuzz target's private folder is made below /dev/shm, else below a
// full TMPDIR, else below /tmp; with none of them writable the target
// stops with one line saying why, before it makes a file anywhere (it
// fell back to '.' before: the folder it was started from).
TEST(FuzzFolder, IsMadeBelowShmTmpdirOrTmpOrTheTargetStops) {
  TempDir dir;
  struct Row {
    const char* what;
    Shm shm;
    Tmp tmp;
    std::string tmpdir;
    std::string below;   // "": no folder, exit code 1
  };
  const Row rows[] = {
      {"/dev/shm writable", Shm::kFresh, Tmp::kFresh, dir.path(), "/dev/shm"},
      {"TMPDIR", Shm::kReadOnly, Tmp::kAsItIs, dir.path(), dir.path()},
      {"TMPDIR relative", Shm::kReadOnly, Tmp::kFresh, "relative", "/tmp"},
      {"TMPDIR not writable", Shm::kReadOnly, Tmp::kFresh, "/proc", "/tmp"},
      {"nowhere", Shm::kReadOnly, Tmp::kReadOnly, "/proc", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Outcome o = in_namespace(
        dir.path(), row.tmp,
        [&] {
          ScopedEnv tmpdir("TMPDIR", row.tmpdir.c_str());
          std::printf("%s", fuzz::folder().c_str());
          return std::filesystem::is_directory(fuzz::folder()) ? 0 : 2;
        },
        row.shm);
    if (o.exit_code == 125) GTEST_SKIP() << "no mount namespace here (it needs root): " << o.err;
    if (row.below.empty()) {
      EXPECT_EQ(o.exit_code, 1);
      EXPECT_EQ(o.out, "");
      EXPECT_EQ(o.err.rfind("fuzz: no private folder could be made (/proc: ", 0), 0u) << o.err;
      EXPECT_NE(o.err.find("; /tmp: Read-only file system): the target does not run\n"), std::string::npos) << o.err;
      EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
      continue;
    }
    EXPECT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(o.out.rfind(row.below + "/dvxfuzz-", 0), 0u) << o.out;
    EXPECT_EQ(o.out.size(), row.below.size() + 15) << o.out;
  }
}

}  // namespace
}  // namespace test_private_environment
