// Opening a named file under the protected-symlinks rule: what each kind
// of name reaches (a file, a FIFO or a device named directly, a link to
// each of them, a dangling link, an open descriptor of the process), that
// no open waits and no descriptor is left non-blocking, and, as root, that
// another user's link in a shared sticky folder is refused whatever the
// kernel's own switch says, so the file it names is never created,
// opened or written.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/protected_open.h"
#include "support/testenv.h"

namespace test_protected_open {
namespace {

constexpr uid_t kNobody = 65534;
constexpr int kAppend = O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC;

TEST(ProtectedOpen, WhatEachKindOfNameReaches) {
  testenv::TempDir dir;
  testenv::write_file(dir.file("plain"), "old\n");
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(dir.file("plain").c_str(), dir.file("to_plain").c_str()), 0);
  ASSERT_EQ(::symlink("fifo", dir.file("to_fifo").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/null", dir.file("to_null").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file(".").c_str(), dir.file("to_folder").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("made").c_str(), dir.file("dangling").c_str()), 0);
  struct Row {
    std::string name;
    int flags;
    int error;  // 0: opens
  } rows[] = {
      {dir.file("plain"), kAppend, 0},
      {dir.file("new"), kAppend, 0},
      {dir.file("fifo"), kAppend, 0},                     // a FIFO named directly
      {dir.file("fifo"), O_RDONLY | O_CLOEXEC, 0},       // no writer: still no wait
      {"/dev/null", kAppend, 0},                          // a device named directly
      {"/dev/stderr", O_WRONLY | O_APPEND | O_CLOEXEC, 0},  // the process's own descriptor
      {dir.file("to_plain"), kAppend, 0},
      {dir.file("dangling"), kAppend, 0},                 // makes the file it names, as the kernel does
      {dir.file("to_fifo"), kAppend, EACCES},
      {dir.file("to_fifo"), O_RDONLY | O_CLOEXEC, EACCES},
      {dir.file("to_null"), kAppend, EACCES},
      {dir.file("to_folder"), O_RDONLY | O_CLOEXEC, EACCES},
      {dir.file("missing/x"), kAppend, ENOENT},
      {dir.file("plain/x"), kAppend, ENOTDIR},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name + " flags " + std::to_string(row.flags));
    errno = 0;
    const int fd = file_open_protected(row.name.c_str(), row.flags, 0644);
    if (row.error != 0) {
      EXPECT_EQ(fd, -1);
      EXPECT_STREQ(strerrorname_np(errno), strerrorname_np(row.error));
      continue;
    }
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "left non-blocking";
    ::close(fd);
  }
  struct stat st {};
  ASSERT_EQ(::lstat(dir.file("made").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(testenv::read_file(dir.file("plain")), "old\n");

  // Writes through a link reach the file, after what it holds.
  const int fd = file_open_protected(dir.file("to_plain").c_str(), kAppend, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "new\n", 4), 4);
  ::close(fd);
  EXPECT_EQ(testenv::read_file(dir.file("plain")), "old\nnew\n");
  // A caller that asks for a non-blocking descriptor keeps it.
  const int nb = file_open_protected(dir.file("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(nb, 0);
  EXPECT_NE(::fcntl(nb, F_GETFL) & O_NONBLOCK, 0);
  ::close(nb);
}

// The fs.protected_symlinks rule applied by the walk itself: on a machine
// whose switch is off the kernel would follow the planted link.
TEST(ProtectedOpen, AnotherUsersLinkInASharedFolderIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "a link owned by another user can only be made by root";
  testenv::TempDir dir;
  const std::string shared = dir.file("shared");
  ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  testenv::write_file(dir.file("victim"), "mine\n");
  struct Row {
    const char* link;
    std::string target;
    uid_t owner;
    bool opens;
  } rows[] = {
      {"other", dir.file("victim"), kNobody, false},
      {"other_new", dir.file("created"), kNobody, false},  // would make a file of the planter's choice
      {"mine", dir.file("victim"), 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.link);
    const std::string link = shared + "/" + row.link;
    ASSERT_EQ(::symlink(row.target.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), row.owner, row.owner), 0);
    errno = 0;
    const int fd = file_open_protected(link.c_str(), kAppend, 0644);
    if (row.opens) {
      ASSERT_GE(fd, 0) << std::strerror(errno);
      ::close(fd);
    } else {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(errno, EACCES);
    }
  }
  EXPECT_EQ(testenv::read_file(dir.file("victim")), "mine\n");
  struct stat st {};
  EXPECT_NE(::lstat(dir.file("created").c_str(), &st), 0) << "the planted link's file was made";
}

}  // namespace
}  // namespace test_protected_open
