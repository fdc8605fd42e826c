// Extended attributes copied from one open file onto another: every user
// attribute with its exact value (empty and large ones too), a value the
// target had already replaced; nothing to copy is no failure.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/xattr.h"
#include "support/testenv.h"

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

}  // namespace
