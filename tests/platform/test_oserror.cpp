// errno translated into the system error numbers the engine's messages and
// the native plug-in's error names are written in.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>

#include "platform/fileio.h"
#include "platform/oserror.h"
#include "support/testenv.h"

namespace test_oserror {
namespace {

TEST(OsError, TableOfTranslations) {
  struct Case {
    int err;
    int number;
  } cases[] = {
      {0, 0},         {ENOENT, 2},   {ENOTDIR, 3},   {EACCES, 5},  {EPERM, 5},
      {EMFILE, 4},    {ENFILE, 4},   {ENAMETOOLONG, 206}, {ENOSPC, 112}, {EDQUOT, 112},
      {EROFS, 19},    {EIO, 1117},   {EEXIST, 80},   {EBADF, 6},   {ENOMEM, 8},
      {EINVAL, 87},   {EISDIR, 5},   {ELOOP, 1921},  {EFBIG, 223}, {EBUSY, 32},
      {ETXTBSY, 32},  {EXDEV, 17},   {EPIPE, 109},   {ENOTSUP, 31},
  };
  for (const Case& c : cases) EXPECT_EQ(win_error_from_errno(c.err), c.number) << "errno " << c.err;
}

TEST(OsError, MissingFileAndMissingFolderDiffer) {
  testenv::TempDir dir;
  // The errno of real failed opens, translated with their paths.
  struct Case {
    std::string path;
    int number;
  } cases[] = {
      {dir.file("absent.dat"), 2},                 // folder exists, file does not
      {dir.file("no-folder/absent.dat"), 3},       // folder missing
      {dir.file("a/b/c/absent.dat"), 3},
      {"absent-in-current-dir-7f3a.dat", 2},       // the current directory exists
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_LT(file_open(c.path.c_str(), O_RDONLY), 0);
    int err = errno;
    ASSERT_EQ(err, ENOENT) << c.path;
    EXPECT_EQ(win_error_from_errno(err, c.path.c_str()), c.number) << c.path;
  }
  // A file standing where a folder should be: ENOTDIR, path not found.
  testenv::write_file(dir.file("plain"), "x");
  std::string below_file = dir.file("plain/absent.dat");
  EXPECT_LT(file_open(below_file.c_str(), O_RDONLY), 0);
  EXPECT_EQ(win_error_from_errno(errno, below_file.c_str()), 3);
}

}  // namespace
}  // namespace test_oserror
