// The walk through symbolic links that follows a link only where the
// kernel's protected_symlinks rule would: where the links lead (".." after
// a link goes up from where the link leads), the text kept when there is
// no link or an open descriptor of the process, the other links of /proc
// walked as paths (and those that name no path), the errors of a lookup,
// and the rule itself for links in a sticky folder that everybody may
// write. The rule's refusals need a link owned by another user, so they
// run as root only.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/link_follow.h"
#include "support/testenv.h"

namespace test_link_follow {
namespace {

constexpr uid_t kNobody = 65534;

std::string real(const std::string& path) {
  char* r = ::realpath(path.c_str(), nullptr);
  std::string out = r != nullptr ? r : "";
  std::free(r);
  return out;
}

TEST(LinkFollow, WhereTheLinksLead) {
  testenv::TempDir dir;
  const std::string base = real(dir.path());
  ASSERT_EQ(::mkdir(dir.file("a").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dir.file("a/sub").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dir.file("b").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("../a/sub", dir.file("b/lnk").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("a/x").c_str(), dir.file("abs").c_str()), 0);
  ASSERT_EQ(::symlink("abs", dir.file("chain").c_str()), 0);
  ASSERT_EQ(::symlink("loop2", dir.file("loop1").c_str()), 0);
  ASSERT_EQ(::symlink("loop1", dir.file("loop2").c_str()), 0);
  testenv::write_file(dir.file("plain"), "x");
  struct Row {
    std::string path;
    int answer;
    std::string expected;  // the answer's text, or the errno's name
  } rows[] = {
      {dir.file("plain"), 0, dir.file("plain")},                // no link: the text as given
      {dir.file("a/./sub/../new"), 0, dir.file("a/./sub/../new")},
      {dir.file("b/lnk/../x"), 0, base + "/a/x"},               // ".." after the link
      {dir.file("b/lnk/new.txt"), 0, base + "/a/sub/new.txt"},
      {dir.file("chain"), 0, base + "/a/x"},
      {dir.file("loop1"), -1, "ELOOP"},
      {dir.file("missing/x"), -1, "ENOENT"},
      {dir.file("plain/x"), -1, "ENOTDIR"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    std::string out;
    errno = 0;
    ASSERT_EQ(path_follow_protected(row.path.c_str(), &out), row.answer);
    if (row.answer == 0) {
      EXPECT_EQ(out, row.expected);
    } else {
      EXPECT_STREQ(strerrorname_np(errno), row.expected.c_str());
    }
  }
  // A relative name stays relative without links.
  std::string out;
  ASSERT_EQ(path_follow_protected("some/new/name", &out), -1);  // its folder is missing here
  const std::string cwd = real(".");
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  EXPECT_EQ(path_follow_protected("plain", &out), 0);
  EXPECT_EQ(out, "plain");
  EXPECT_EQ(path_follow_protected("chain", &out), 0);
  EXPECT_EQ(out, base + "/a/x");
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
}

// Only an entry of the process's own descriptor folder names an open file
// (the path stays as given); /proc/self, /proc/thread-self and a
// process's cwd and root are links like any other, walked to the path
// they read; a text that is no path fails as a missing file.
TEST(LinkFollow, TheProcessFileSystem) {
  testenv::TempDir dir;
  const std::string base = real(dir.path());
  testenv::write_file(dir.file("x"), "x");
  ASSERT_EQ(::mkdir(dir.file("gone").c_str(), 0755), 0);
  const int held = ::open(dir.file("x").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  const std::string fd = std::to_string(held);
  const std::string pid = std::to_string(::getpid());
  // A process whose folder is then removed: its cwd reads "... (deleted)".
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.file("gone").c_str()) != 0) ::_exit(1);
    (void)!::write(ready[1], "r", 1);
    ::pause();
    ::_exit(0);
  }
  char r = 0;
  ASSERT_EQ(::read(ready[0], &r, 1), 1);
  ASSERT_EQ(::rmdir(dir.file("gone").c_str()), 0);
  const std::string cwd = real(".");
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  struct Row {
    std::string path;
    int answer;
    std::string expected;  // the answer's text, or the errno's name
  } rows[] = {
      {"/dev/stdout", 1, "/dev/stdout"},
      {"/proc/self/fd/" + fd, 1, "/proc/self/fd/" + fd},
      {"/proc/thread-self/fd/" + fd, 1, "/proc/thread-self/fd/" + fd},
      {"/proc/" + pid + "/fd/" + fd, 1, "/proc/" + pid + "/fd/" + fd},
      {"/dev/fd/" + fd, 1, "/dev/fd/" + fd},
      {"/proc/self/cwd/x", 0, base + "/x"},
      {"/proc/thread-self/cwd/new", 0, base + "/new"},
      {"/dev/fd/../../self/cwd/x", 0, base + "/x"},
      {"/proc/self/root" + base + "/x", 0, base + "/x"},
      {"/proc/" + pid + "/cwd/x", 0, base + "/x"},
      {"/proc/self/ns/net", -1, "ENOENT"},                         // "net:[...]"
      {"/proc/" + std::to_string(child) + "/cwd/x", -1, "ENOENT"},  // ".../gone (deleted)"
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    std::string out;
    errno = 0;
    EXPECT_EQ(path_follow_protected(row.path.c_str(), &out), row.answer);
    if (row.answer >= 0) {
      EXPECT_EQ(out, row.expected);
    } else {
      EXPECT_STREQ(strerrorname_np(errno), row.expected.c_str());
    }
  }
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  for (int f : {held, ready[0], ready[1]}) ::close(f);
}

// Links in a sticky folder that all may write: followed for the folder's
// owner's links and the caller's own, refused for anybody else's.
TEST(LinkFollow, TheProtectedSymlinksRule) {
  if (::geteuid() != 0) GTEST_SKIP() << "a link owned by another user can only be made by root";
  testenv::TempDir dir;
  const std::string shared = dir.file("shared");
  const std::string owned = dir.file("owned");  // a shared folder of another user
  const std::string plain = dir.file("plain");  // not sticky
  for (const std::string& f : {shared, owned, plain}) ASSERT_EQ(::mkdir(f.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(::chmod(owned.c_str(), 01777), 0);
  ASSERT_EQ(::chown(owned.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(plain.c_str(), 0777), 0);
  testenv::write_file(dir.file("victim"), "x");
  const std::string victim = real(dir.file("victim"));
  struct Row {
    std::string link;
    uid_t owner;
    bool followed;
  } rows[] = {
      {shared + "/other", kNobody, false},  // another user's link in root's shared folder
      {shared + "/mine", 0, true},          // the caller's (and the folder owner's) own
      {owned + "/owners", kNobody, true},   // the folder's owner's link
      {plain + "/other", kNobody, true},    // the folder is not sticky
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.link);
    ASSERT_EQ(::symlink(victim.c_str(), row.link.c_str()), 0);
    ASSERT_EQ(::lchown(row.link.c_str(), row.owner, row.owner), 0);
    std::string out;
    errno = 0;
    if (row.followed) {
      EXPECT_EQ(path_follow_protected(row.link.c_str(), &out), 0) << std::strerror(errno);
      EXPECT_EQ(out, victim);
    } else {
      EXPECT_EQ(path_follow_protected(row.link.c_str(), &out), -1);
      EXPECT_EQ(errno, EACCES);
      // Also as a folder on the way.
      EXPECT_EQ(path_follow_protected((row.link + "/../x").c_str(), &out), -1);
      EXPECT_EQ(errno, EACCES);
    }
  }
}

}  // namespace
}  // namespace test_link_follow
