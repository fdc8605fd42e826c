// Extended attributes copied from one file onto another: every user
// attribute with its exact value (empty and large ones too), a value the
// target had already replaced; nothing to copy is no failure. Read through
// a descriptor opened with O_PATH, which needs no permission to read the
// file; what could not be read (a user attribute of a file its user may
// not read) or not set is counted and the first one named.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/xattr.h"
#include "support/testenv.h"

namespace test_xattr {
namespace {

std::string value_of(const std::string& path, const char* name) {
  char buf[16384];
  const ssize_t n = ::getxattr(path.c_str(), name, buf, sizeof buf);
  return n < 0 ? "<none>" : std::string(buf, static_cast<size_t>(n));
}

TEST(Xattr, EveryAttributeComesOverWithItsValue) {
  testenv::TempDir dir;
  const std::string from = dir.file("from");
  const std::string to = dir.file("to");
  testenv::write_file(from, "a");
  testenv::write_file(to, "b");
  if (::setxattr(from.c_str(), "user.small", "1", 1, 0) != 0)
    GTEST_SKIP() << "the file system takes no user attributes: " << std::strerror(errno);
  const std::string large(2000, 'v');  // ext4 keeps a file's attributes within one block
  ASSERT_EQ(::setxattr(from.c_str(), "user.large", large.data(), large.size(), 0), 0);
  ASSERT_EQ(::setxattr(from.c_str(), "user.empty", "", 0, 0), 0);
  ASSERT_EQ(::setxattr(to.c_str(), "user.small", "old", 3, 0), 0);

  const int in = ::open(from.c_str(), O_RDONLY);
  const int out = ::open(to.c_str(), O_RDWR);
  ASSERT_GE(in, 0);
  ASSERT_GE(out, 0);
  EXPECT_EQ(file_copy_xattrs(in, out, nullptr), 0);
  EXPECT_EQ(value_of(to, "user.small"), "1");
  EXPECT_EQ(value_of(to, "user.large"), large);
  EXPECT_EQ(value_of(to, "user.empty"), "");

  // A file without attributes has nothing to give.
  testenv::write_file(dir.file("bare"), "c");
  const int bare = ::open(dir.file("bare").c_str(), O_RDONLY);
  ASSERT_GE(bare, 0);
  EXPECT_EQ(file_copy_xattrs(bare, out, nullptr), 0);
  EXPECT_EQ(value_of(to, "user.small"), "1");
  for (int fd : {in, out, bare}) ::close(fd);
}

// Runs `check` as the user nobody when the test runs as root (root reads
// every attribute), else as the test's own user; its answer.
int as_unprivileged(const std::function<int()>& check) {
  if (::geteuid() != 0) return check();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(200);
    ::_exit(check());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 201;
}

TEST(Xattr, ReadThroughAPathDescriptorWhatCanBeRead) {
  testenv::TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string from = dir.file("from");
  const std::string to = dir.file("to");
  testenv::write_file(from, "a");
  testenv::write_file(to, "b");
  if (::setxattr(from.c_str(), "user.tag", "1", 1, 0) != 0)
    GTEST_SKIP() << "the file system takes no user attributes: " << std::strerror(errno);
  ASSERT_EQ(::chmod(to.c_str(), 0666), 0);
  // Readable: the O_PATH descriptor reads through /proc.
  const int path_fd = ::open(from.c_str(), O_PATH | O_CLOEXEC);
  const int out = ::open(to.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(path_fd, 0);
  ASSERT_GE(out, 0);
  XattrCopyReport report;
  EXPECT_EQ(file_copy_xattrs(path_fd, out, &report), 0);
  EXPECT_EQ(report.first_error, 0);
  EXPECT_EQ(value_of(to, "user.tag"), "1");
  ::close(path_fd);
  ASSERT_EQ(::removexattr(to.c_str(), "user.tag"), 0);

  // Write-only for its owner: the user attribute cannot be read.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(from.c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(::chmod(from.c_str(), 0200), 0);
  const int answer = as_unprivileged([&] {
    const int fd = ::open(from.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) return 10;
    XattrCopyReport r;
    const int n = file_copy_xattrs(fd, out, &r);
    ::close(fd);
    if (n != 1 || r.unread != 1 || r.unset != 0) return 11;
    if (r.first_error != EACCES || std::strcmp(r.first_name, "user.tag") != 0) return 12;
    return 0;
  });
  EXPECT_EQ(answer, 0) << "10 no O_PATH open, 11 counts, 12 the name or error";
  EXPECT_EQ(value_of(to, "user.tag"), "<none>");

  // Refused by the new file: a FIFO takes no user attributes.
  ASSERT_EQ(::chmod(from.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  const int fifo = ::open(dir.file("fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fifo, 0);
  ASSERT_GE(in, 0);
  EXPECT_EQ(file_copy_xattrs(in, fifo, &report), 1);
  EXPECT_EQ(report.unset, 1u);
  EXPECT_EQ(report.first_error, EPERM);
  EXPECT_STREQ(report.first_name, "user.tag");
  for (int fd : {out, fifo, in}) ::close(fd);
}

}  // namespace
}  // namespace test_xattr
