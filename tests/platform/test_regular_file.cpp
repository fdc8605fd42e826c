// Reading a file without waiting on it (platform/regular_file.h): whole
// files up to a limit, the start of a file of any size, and every kind of
// name that is not a regular file refused at once, a FIFO with a writer
// waiting on the other side included.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fileio.h"
#include "platform/regular_file.h"
#include "support/testenv.h"

namespace test_regular_file {
namespace {

using testenv::TempDir;
using testenv::write_file;

TEST(RegularFile, WholeFilesStartsOfFilesAndWhatIsRefused) {
  TempDir dir;
  write_file(dir.file("ten.ini"), "0123456789");
  write_file(dir.file("empty.ini"), "");
  ASSERT_EQ(::mkfifo(dir.file("fifo.ini").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(dir.file("folder.ini").c_str(), 0755), 0);
  ASSERT_EQ(::symlink(dir.file("ten.ini").c_str(), dir.file("link.ini").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("fifo.ini").c_str(), dir.file("fifo-link.ini").c_str()), 0);
  struct Row {
    std::string path;
    uint64_t limit;
    FileReadExtent extent;
    int err;              // 0: read
    std::string content;  // what is read
  } rows[] = {
      {dir.file("ten.ini"), 10, FILE_WHOLE, 0, "0123456789"},
      {dir.file("ten.ini"), 9, FILE_WHOLE, EFBIG, ""},
      {dir.file("ten.ini"), 4, FILE_START, 0, "0123"},
      {dir.file("ten.ini"), 100, FILE_START, 0, "0123456789"},
      {dir.file("ten.ini"), 0, FILE_START, 0, ""},
      {dir.file("link.ini"), 10, FILE_WHOLE, 0, "0123456789"},
      {dir.file("empty.ini"), 0, FILE_WHOLE, 0, ""},
      {dir.file("fifo.ini"), 100, FILE_WHOLE, EINVAL, ""},
      {dir.file("fifo.ini"), 100, FILE_START, EINVAL, ""},
      {dir.file("fifo-link.ini"), 100, FILE_START, EINVAL, ""},
      {"/dev/zero", 100, FILE_START, EINVAL, ""},
      {"/dev/null", 100, FILE_WHOLE, EINVAL, ""},
      {dir.file("folder.ini"), 100, FILE_WHOLE, EISDIR, ""},
      {dir.file("missing.ini"), 100, FILE_WHOLE, ENOENT, ""},
      {"", 100, FILE_WHOLE, ENOENT, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path + " " + std::to_string(row.limit) + (row.extent == FILE_WHOLE ? " whole" : " start"));
    std::string out = "left over";
    errno = 0;
    const int result = file_read_regular(row.path.c_str(), row.limit, row.extent, &out);
    if (row.err == 0) {
      EXPECT_EQ(result, 0);
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(errno, row.err);
    }
    EXPECT_EQ(out, row.content);
  }
}

// A FIFO with a writer on the other side is still refused, at once, and
// nothing is taken from it.
TEST(RegularFile, AFifoWithAWriterIsRefusedAndNotRead) {
  TempDir dir;
  const std::string fifo = dir.file("busy.ini");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "[a]\nb=1\n", 8), 8);
  std::string out;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(file_read_regular(fifo.c_str(), 1000, FILE_WHOLE, &out), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(file_read_contents(fifo.c_str(), &out), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  char buf[16];
  EXPECT_EQ(::read(reader, buf, sizeof buf), 8);   // the bytes are all still there
  ::close(writer);
  ::close(reader);
}

}  // namespace
}  // namespace test_regular_file
