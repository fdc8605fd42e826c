// The names the native plug-in gives system errors: the prefix rules by
// operation and open mode, unknown numbers, and the error-text copy.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "plugins/native/ntfs_internal.h"
#include "support/testenv.h"

namespace {

using ntfs::map_os_error;

constexpr uint32_t R = OPEN_MODE_READ;
constexpr uint32_t W = OPEN_MODE_WRITE;
constexpr uint32_t A = 'a';

struct NameCase {
  uint32_t code;
  int32_t op;
  uint32_t mode;
  const char* name;
};

TEST(NtfsErrorNames, NamesByRule) {
  using namespace ntfs;
  const NameCase cases[] = {
      // Rule A: a prefix only on open, by the open mode.
      {2, OP_OPEN, R, "IN_FILE_NOT_FOUND"},
      {2, OP_OPEN, W, "OUT_FILE_NOT_FOUND"},
      {2, OP_CLOSE, R, "FILE_NOT_FOUND"},
      {2, OP_OPEN, A, "FILE_NOT_FOUND"},
      {3, OP_OPEN, W, "OUT_PATH_NOT_FOUND"},
      {5, OP_WRITE, W, "ACCESS_DENIED"},
      {5, OP_READ, R, "ACCESS_DENIED"},
      {206, OP_OPEN, R, "IN_FILENAME_EXCED_RANGE"},
      {2250, OP_OPEN, W, "OUT_NOT_CONNECTED"},
      // Rule B: by transfer; 132 writes "WD_".
      {25, OP_READ, R, "RD_SEEK"},
      {25, OP_WRITE, W, "WT_SEEK"},
      {25, OP_OPEN, R, "SEEK"},
      {27, OP_WRITE, W, "WT_SECTOR_NOT_FOUND"},
      {132, OP_READ, R, "RD_SEEK_ON_DEVICE"},
      {132, OP_WRITE, W, "WD_SEEK_ON_DEVICE"},
      {132, OP_CLOSE, W, "SEEK_ON_DEVICE"},
      // Rule C: by direction, open and transfer alike.
      {32, OP_READ, R, "IN_SHARING_VIOLATION"},
      {32, OP_WRITE, W, "OUT_SHARING_VIOLATION"},
      {32, OP_CLOSE, W, "SHARING_VIOLATION"},
      {32, OP_OPEN, R, "IN_SHARING_VIOLATION"},
      {1314, OP_OPEN, W, "OUT_PRIVILEGE_NOT_HELD"},
      {33, OP_OPEN, A, "LOCK_VIOLATION"},
      // Rule D: by transfer direction only.
      {1006, OP_OPEN, R, "FILE_INVALID"},
      {1006, OP_READ, R, "IN_FILE_INVALID"},
      {1006, OP_WRITE, W, "OUT_FILE_INVALID"},
      // Rule E: never a prefix; two names keep "ERROR_".
      {112, OP_OPEN, W, "DISK_FULL"},
      {112, OP_WRITE, W, "DISK_FULL"},
      {53, OP_OPEN, R, "ERROR_BAD_NETPATH"},
      {67, OP_READ, R, "ERROR_BAD_NET_NAME"},
      {18, OP_READ, R, "NO_MORE_FILE"},
      {1117, OP_READ, R, "IO_DEVICE"},
      {1126, OP_WRITE, W, "DISK_RECALIBRATE_FAILED"},
      // Unknown numbers: the operation's name.
      {6, OP_READ, R, "READFILE"},
      {6, OP_OPEN, R, "FILEOPEN"},
      {8, OP_WRITE, W, "WRITEFILE"},
      {31, OP_CLOSE, W, "FILECLOSE"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " op " + std::to_string(c.op));
    PluginStatusBlock status{};
    EXPECT_EQ(map_os_error(c.code, c.op, c.mode, &status), -1);
    EXPECT_STREQ(status.error_text, c.name);
  }
}

TEST(NtfsErrorNames, OperationOutsideTheFourLeavesTheText) {
  PluginStatusBlock status{};
  std::strcpy(status.error_text, "before");
  EXPECT_EQ(map_os_error(2, 4, R, &status), -1);
  EXPECT_EQ(map_os_error(2, -1, R, &status), -1);
  EXPECT_STREQ(status.error_text, "before");
}

TEST(NtfsErrorNames, EveryNameFitsTheTextField) {
  // Every code from 0 to 3000 under every operation gives a terminated name
  // shorter than the field.
  for (uint32_t code = 0; code <= 3000; ++code) {
    for (int32_t op = 0; op <= 3; ++op) {
      PluginStatusBlock status{};
      std::memset(status.error_text, 'x', sizeof status.error_text);
      map_os_error(code, op, W, &status);
      ASSERT_LT(std::strlen(status.error_text), sizeof status.error_text) << code;
    }
  }
}

TEST(NtfsErrorText, CopiesAtMost31CharactersAndTerminates) {
  PluginStatusBlock status{};
  ntfs::set_error_text(&status, "0123456789012345678901234567890123456789");
  EXPECT_EQ(std::string(status.error_text), "0123456789012345678901234567890");
  EXPECT_EQ(status.detail_code, 0) << "the detail code is never written";
}

TEST(NtfsOsError, TranslatesErrnoOnceWithThePath) {
  testenv::TempDir dir;
  EXPECT_EQ(ntfs::os_error_now(ENOENT, dir.file("missing").c_str()), 2u);
  EXPECT_EQ(ntfs::os_error_now(ENOENT, dir.file("nofolder/missing").c_str()), 3u);
  EXPECT_EQ(ntfs::os_error_now(ENOSPC), 112u);
  EXPECT_EQ(ntfs::os_error_now(EPIPE), 109u);
  EXPECT_EQ(ntfs::os_error_now(ENOMEM), 8u);
}

}  // namespace
