// The file door: the replaceable table, the helpers that loop over short
// transfers and interruptions, the range copy, and the atomic replacement
// of a whole file.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/file_replace.h"
#include "platform/fileio.h"
#include "support/testenv.h"

namespace test_fileio {
namespace {

using testenv::read_file;
using testenv::TempDir;
using testenv::write_file;

// A disk that takes at most 3 bytes per call, is interrupted every other
// call, and is full after kCapacity bytes.
constexpr size_t kCapacity = 10;
int g_calls = 0;
size_t g_taken = 0;

ssize_t stingy_write(int fd, const void* buf, size_t n) {
  if (++g_calls % 2 == 0) {
    errno = EINTR;
    return -1;
  }
  if (g_taken >= kCapacity) {
    errno = ENOSPC;
    return -1;
  }
  size_t take = n < 3 ? n : 3;
  if (take > kCapacity - g_taken) take = kCapacity - g_taken;
  ssize_t put = ::write(fd, buf, take);
  if (put > 0) g_taken += static_cast<size_t>(put);
  return put;
}

ssize_t stingy_read(int fd, void* buf, size_t n) {
  if (++g_calls % 2 == 0) {
    errno = EINTR;
    return -1;
  }
  return ::read(fd, buf, n < 3 ? n : 3);
}

class StingyDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls = 0;
    g_taken = 0;
    ops_ = *file_ops_system();
    ops_.write = stingy_write;
    ops_.read = stingy_read;
    old_ = file_ops_install(&ops_);
  }
  void TearDown() override { file_ops_install(old_); }

  TempDir dir_;
  FileOps ops_;
  const FileOps* old_ = nullptr;
};

TEST_F(StingyDisk, FullTransfersLoopOverShortAndInterruptedCalls) {
  EXPECT_EQ(file_ops(), &ops_);
  std::string path = dir_.file("data");
  int fd = file_open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  size_t written = 99;
  EXPECT_EQ(file_write_full(fd, "abcdefgh", 8, &written), 8);
  EXPECT_EQ(written, 8u);
  // The disk fills after 10 bytes: the caller learns how many arrived.
  EXPECT_EQ(file_write_full(fd, "ijklmnop", 8, &written), -1);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(read_file(path), "abcdefghij");

  ASSERT_EQ(file_lseek(fd, 0, SEEK_SET), 0);
  char buf[32];
  EXPECT_EQ(file_read_full(fd, buf, 7), 7);
  EXPECT_EQ(std::string(buf, 7), "abcdefg");
  // Less than asked only at the end of the file.
  EXPECT_EQ(file_read_full(fd, buf, sizeof buf), 3);
  EXPECT_EQ(std::string(buf, 3), "hij");
  EXPECT_EQ(file_read_full(fd, buf, sizeof buf), 0);
  file_close(fd);

  // A failed replacement leaves the old file and no temporary file.
  EXPECT_EQ(file_replace_contents(path.c_str(), "0123456789abcdef", 16), -1);
  EXPECT_EQ(errno, ENOSPC);
  file_ops_install(nullptr);
  EXPECT_EQ(file_ops(), file_ops_system());
  EXPECT_EQ(read_file(path), "abcdefghij");
  std::vector<std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) entries.push_back(e.path().filename());
  EXPECT_EQ(entries, std::vector<std::string>{"data"});
}

// A range copy crosses its mebibyte buffer at the offsets given and
// leaves both files' positions alone; a source that ends early is EIO.
TEST(FileCopyRange, CopiesBetweenOffsetsAndRefusesAShortSource) {
  TempDir dir;
  std::string bytes(3 * 1024 * 1024 + 17, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
  write_file(dir.file("from"), bytes);
  const int from = file_open(dir.file("from").c_str(), O_RDONLY | O_CLOEXEC);
  const int to = file_open(dir.file("to").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(from, 0);
  ASSERT_GE(to, 0);
  ASSERT_EQ(file_write_full(to, "head", 4, nullptr), 4);
  const uint64_t n = bytes.size() - 5;
  EXPECT_EQ(file_copy_range(from, 5, to, 4, n), 0);
  EXPECT_EQ(read_file(dir.file("to")), "head" + bytes.substr(5));
  EXPECT_EQ(file_lseek(from, 0, SEEK_CUR), 0);
  EXPECT_EQ(file_lseek(to, 0, SEEK_CUR), 4);
  errno = 0;
  EXPECT_EQ(file_copy_range(from, 6, to, 0, n), -1);
  EXPECT_EQ(errno, EIO);
  file_close(from);
  file_close(to);
}

TEST(FileReplace, KeepsModeFollowsLinksAndCreates) {
  TempDir dir;
  std::string path = dir.file("store.ini");
  write_file(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(file_replace_contents(path.c_str(), "new", 3), 0);
  EXPECT_EQ(read_file(path), "new");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // Through a symbolic link the file it points to is replaced; the link stays.
  std::string link = dir.file("link.ini");
  ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
  ASSERT_EQ(file_replace_contents(link.c_str(), "newer", 5), 0);
  EXPECT_EQ(read_file(path), "newer");
  EXPECT_TRUE(std::filesystem::is_symlink(link));

  std::string fresh = dir.file("fresh.ini");
  ASSERT_EQ(file_replace_contents(fresh.c_str(), "", 0), 0);
  EXPECT_TRUE(std::filesystem::exists(fresh));
  EXPECT_EQ(file_replace_contents(dir.file("missing/x.ini").c_str(), "x", 1), -1);

  std::string content;
  EXPECT_EQ(file_read_contents(path.c_str(), &content), 0);
  EXPECT_EQ(content, "newer");
  EXPECT_EQ(file_read_contents(dir.file("missing.ini").c_str(), &content), -1);
  EXPECT_EQ(errno, ENOENT);
}

// Configuration files are read only when they are regular files of a sane
// size: a FIFO is refused at once (never waited on), a device such as
// /dev/zero never fills memory.
TEST(FileRegular, OnlyRegularFilesOfASaneSizeAreRead) {
  TempDir dir;
  write_file(dir.file("small.ini"), "a=1");
  ASSERT_EQ(::mkfifo(dir.file("fifo.ini").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(dir.file("folder.ini").c_str(), 0755), 0);
  struct Row {
    std::string path;
    uint64_t limit;
    int err;  // 0: opened
  } rows[] = {
      {dir.file("small.ini"), 3, 0},
      {dir.file("small.ini"), 2, EFBIG},
      {dir.file("fifo.ini"), FILE_CONFIG_MAX_BYTES, EINVAL},
      {"/dev/zero", FILE_CONFIG_MAX_BYTES, EINVAL},
      {dir.file("folder.ini"), FILE_CONFIG_MAX_BYTES, EISDIR},
      {dir.file("missing.ini"), FILE_CONFIG_MAX_BYTES, ENOENT},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    errno = 0;
    struct stat st {};
    const int fd = file_open_regular(row.path.c_str(), row.limit, &st);
    if (row.err == 0) {
      ASSERT_GE(fd, 0);
      EXPECT_EQ(st.st_size, 3);
      EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
      EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
      file_close(fd);
    } else {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(errno, row.err);
    }
  }
  std::string content = "left";
  EXPECT_EQ(file_read_contents("/dev/zero", &content), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(content, "");
  EXPECT_EQ(file_read_contents(dir.file("fifo.ini").c_str(), &content), -1);
}

TEST(FileSpace, FreeBytesOfAFolderAndADescriptor) {
  TempDir dir;
  EXPECT_GE(file_free_bytes(dir.path().c_str()), 0);
  int fd = file_open(dir.path().c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_GE(file_free_bytes_fd(fd), 0);
  file_close(fd);
  EXPECT_EQ(file_free_bytes(dir.file("missing").c_str()), -1);
}

}  // namespace
}  // namespace test_fileio
