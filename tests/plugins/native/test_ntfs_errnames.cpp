// The names the native plug-in gives system errors: the prefix rules by
// operation and open mode, unknown numbers, and the error-text copy.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "plugins/native/ntfs_internal.h"
#include "support/testenv.h"

namespace test_ntfs_errnames {
namespace {

using ntfs::map_os_error;

constexpr uint32_t R = OPEN_MODE_READ;
constexpr uint32_t W = OPEN_MODE_WRITE;
// A mode that is neither read nor write. The rows that use it expect an open to give the bare
// name, so the prefix on open depends on the mode being exactly one of the other two.
constexpr uint32_t A = 'a';

// One question put to map_os_error and the text it must leave in the status block. The codes are
// Windows system error numbers, not errno values.
struct NameCase {
  uint32_t code;
  int32_t op;
  uint32_t mode;
  // Compared as a whole, prefix included, so a missing or doubled prefix fails as surely as a
  // wrong name.
  const char* name;
};

// Takes a few codes from each rule and varies one input at a time, so that a failure points to the
// rule that broke. The full list of codes is left to the next test.
TEST(NtfsErrorNames, NamesByRule) {
  using namespace ntfs;
  // Code 2 shows the pattern: an open for reading gives IN_, an open for writing gives OUT_, while
  // a close, or an open in mode 'a', gives the name alone.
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
    // The trace holds the code and the operation but not the mode. Rows that differ only in mode,
    // such as the three opens with code 2, are told apart by the expected name in the failure.
    SCOPED_TRACE(std::to_string(c.code) + " op " + std::to_string(c.op));
    // A zeroed block for each case, so that text left by an earlier row cannot make a later one
    // pass.
    PluginStatusBlock status{};
    // The answer is -1 for named and unknown numbers alike. It does not tell whether the code was
    // found; only the text does.
    EXPECT_EQ(map_os_error(c.code, c.op, c.mode, &status), -1);
    EXPECT_STREQ(status.error_text, c.name);
  }
}

// The whole table as the names are written down, each code under the five
// ways it can be asked for: open of an input, open of an output, read,
// write, close.
TEST(NtfsErrorNames, EveryCodeOfTheTable) {
  using namespace ntfs;
  // The position in names is the key: column i belongs to entry i of asks below, and the two
  // orders must change together.
  struct Row {
    uint32_t code;
    // All five must be given. A shorter list compiles and leaves null pointers at the end, which
    // then fail the string comparison.
    const char* names[5];  // open 'r', open 'w', read, write, close
  };
  // Every name is spelled out instead of being put together from the rules, so a mistake in a rule
  // cannot be repeated here and pass. The groups differ in which columns carry a prefix: the two
  // opens in A, read and write in B and D, all but close in C, none in E.
  const Row rows[] = {
      // Rule A
      {2, {"IN_FILE_NOT_FOUND", "OUT_FILE_NOT_FOUND", "FILE_NOT_FOUND", "FILE_NOT_FOUND", "FILE_NOT_FOUND"}},
      {3, {"IN_PATH_NOT_FOUND", "OUT_PATH_NOT_FOUND", "PATH_NOT_FOUND", "PATH_NOT_FOUND", "PATH_NOT_FOUND"}},
      {4, {"IN_TOO_MANY_OPEN_FILES", "OUT_TOO_MANY_OPEN_FILES", "TOO_MANY_OPEN_FILES", "TOO_MANY_OPEN_FILES", "TOO_MANY_OPEN_FILES"}},
      {5, {"IN_ACCESS_DENIED", "OUT_ACCESS_DENIED", "ACCESS_DENIED", "ACCESS_DENIED", "ACCESS_DENIED"}},
      {15, {"IN_INVALID_DRIVE", "OUT_INVALID_DRIVE", "INVALID_DRIVE", "INVALID_DRIVE", "INVALID_DRIVE"}},
      {20, {"IN_BAD_UNIT", "OUT_BAD_UNIT", "BAD_UNIT", "BAD_UNIT", "BAD_UNIT"}},
      {21, {"IN_NOT_READY", "OUT_NOT_READY", "NOT_READY", "NOT_READY", "NOT_READY"}},
      {26, {"IN_NOT_DOS_DISK", "OUT_NOT_DOS_DISK", "NOT_DOS_DISK", "NOT_DOS_DISK", "NOT_DOS_DISK"}},
      {50, {"IN_NOT_SUPPORTED", "OUT_NOT_SUPPORTED", "NOT_SUPPORTED", "NOT_SUPPORTED", "NOT_SUPPORTED"}},
      {82, {"IN_CANNOT_MAKE", "OUT_CANNOT_MAKE", "CANNOT_MAKE", "CANNOT_MAKE", "CANNOT_MAKE"}},
      {110, {"IN_OPEN_FAILED", "OUT_OPEN_FAILED", "OPEN_FAILED", "OPEN_FAILED", "OPEN_FAILED"}},
      {111, {"IN_BUFFER_OVERFLOW", "OUT_BUFFER_OVERFLOW", "BUFFER_OVERFLOW", "BUFFER_OVERFLOW", "BUFFER_OVERFLOW"}},
      {123, {"IN_INVALID_NAME", "OUT_INVALID_NAME", "INVALID_NAME", "INVALID_NAME", "INVALID_NAME"}},
      {125, {"IN_NO_VOLUME_LABEL", "OUT_NO_VOLUME_LABEL", "NO_VOLUME_LABEL", "NO_VOLUME_LABEL", "NO_VOLUME_LABEL"}},
      {144, {"IN_DIR_NOT_ROOT", "OUT_DIR_NOT_ROOT", "DIR_NOT_ROOT", "DIR_NOT_ROOT", "DIR_NOT_ROOT"}},
      {148, {"IN_PATH_BUSY", "OUT_PATH_BUSY", "PATH_BUSY", "PATH_BUSY", "PATH_BUSY"}},
      {161, {"IN_BAD_PATHNAME", "OUT_BAD_PATHNAME", "BAD_PATHNAME", "BAD_PATHNAME", "BAD_PATHNAME"}},
      {206, {"IN_FILENAME_EXCED_RANGE", "OUT_FILENAME_EXCED_RANGE", "FILENAME_EXCED_RANGE", "FILENAME_EXCED_RANGE", "FILENAME_EXCED_RANGE"}},
      {267, {"IN_DIRECTORY", "OUT_DIRECTORY", "DIRECTORY", "DIRECTORY", "DIRECTORY"}},
      {1200, {"IN_BAD_DEVICE", "OUT_BAD_DEVICE", "BAD_DEVICE", "BAD_DEVICE", "BAD_DEVICE"}},
      {1201, {"IN_CONNECTION_UNAVAIL", "OUT_CONNECTION_UNAVAIL", "CONNECTION_UNAVAIL", "CONNECTION_UNAVAIL", "CONNECTION_UNAVAIL"}},
      {1222, {"IN_NO_NETWORK", "OUT_NO_NETWORK", "NO_NETWORK", "NO_NETWORK", "NO_NETWORK"}},
      {1376, {"IN_NO_SUCH_ALIAS", "OUT_NO_SUCH_ALIAS", "NO_SUCH_ALIAS", "NO_SUCH_ALIAS", "NO_SUCH_ALIAS"}},
      {1785, {"IN_UNRECOGNIZED_MEDIA", "OUT_UNRECOGNIZED_MEDIA", "UNRECOGNIZED_MEDIA", "UNRECOGNIZED_MEDIA", "UNRECOGNIZED_MEDIA"}},
      {2250, {"IN_NOT_CONNECTED", "OUT_NOT_CONNECTED", "NOT_CONNECTED", "NOT_CONNECTED", "NOT_CONNECTED"}},
      // Rule B
      {25, {"SEEK", "SEEK", "RD_SEEK", "WT_SEEK", "SEEK"}},
      {27, {"SECTOR_NOT_FOUND", "SECTOR_NOT_FOUND", "RD_SECTOR_NOT_FOUND", "WT_SECTOR_NOT_FOUND", "SECTOR_NOT_FOUND"}},
      {132, {"SEEK_ON_DEVICE", "SEEK_ON_DEVICE", "RD_SEEK_ON_DEVICE", "WD_SEEK_ON_DEVICE", "SEEK_ON_DEVICE"}},
      // Rule C
      {32, {"IN_SHARING_VIOLATION", "OUT_SHARING_VIOLATION", "IN_SHARING_VIOLATION", "OUT_SHARING_VIOLATION", "SHARING_VIOLATION"}},
      {33, {"IN_LOCK_VIOLATION", "OUT_LOCK_VIOLATION", "IN_LOCK_VIOLATION", "OUT_LOCK_VIOLATION", "LOCK_VIOLATION"}},
      {65, {"IN_NETWORK_ACCESS_DENIED", "OUT_NETWORK_ACCESS_DENIED", "IN_NETWORK_ACCESS_DENIED", "OUT_NETWORK_ACCESS_DENIED", "NETWORK_ACCESS_DENIED"}},
      {108, {"IN_DRIVE_LOCKED", "OUT_DRIVE_LOCKED", "IN_DRIVE_LOCKED", "OUT_DRIVE_LOCKED", "DRIVE_LOCKED"}},
      {1314, {"IN_PRIVILEGE_NOT_HELD", "OUT_PRIVILEGE_NOT_HELD", "IN_PRIVILEGE_NOT_HELD", "OUT_PRIVILEGE_NOT_HELD", "PRIVILEGE_NOT_HELD"}},
      // Rule D
      {1006, {"FILE_INVALID", "FILE_INVALID", "IN_FILE_INVALID", "OUT_FILE_INVALID", "FILE_INVALID"}},
      // Rule E
      {18, {"NO_MORE_FILE", "NO_MORE_FILE", "NO_MORE_FILE", "NO_MORE_FILE", "NO_MORE_FILE"}},
      {19, {"WRITE_PROTECT", "WRITE_PROTECT", "WRITE_PROTECT", "WRITE_PROTECT", "WRITE_PROTECT"}},
      {29, {"WRITE_FAULT", "WRITE_FAULT", "WRITE_FAULT", "WRITE_FAULT", "WRITE_FAULT"}},
      {30, {"READ_FAULT", "READ_FAULT", "READ_FAULT", "READ_FAULT", "READ_FAULT"}},
      {36, {"OPENMAX", "OPENMAX", "OPENMAX", "OPENMAX", "OPENMAX"}},
      {39, {"HANDLE_DISK_FULL", "HANDLE_DISK_FULL", "HANDLE_DISK_FULL", "HANDLE_DISK_FULL", "HANDLE_DISK_FULL"}},
      {51, {"REM_NET_LIST", "REM_NET_LIST", "REM_NET_LIST", "REM_NET_LIST", "REM_NET_LIST"}},
      {53, {"ERROR_BAD_NETPATH", "ERROR_BAD_NETPATH", "ERROR_BAD_NETPATH", "ERROR_BAD_NETPATH", "ERROR_BAD_NETPATH"}},
      {54, {"NETWORK_BUSY", "NETWORK_BUSY", "NETWORK_BUSY", "NETWORK_BUSY", "NETWORK_BUSY"}},
      {67, {"ERROR_BAD_NET_NAME", "ERROR_BAD_NET_NAME", "ERROR_BAD_NET_NAME", "ERROR_BAD_NET_NAME", "ERROR_BAD_NET_NAME"}},
      {70, {"SHARING_PAUSED", "SHARING_PAUSED", "SHARING_PAUSED", "SHARING_PAUSED", "SHARING_PAUSED"}},
      {71, {"REQ_NOT_ACCEP", "REQ_NOT_ACCEP", "REQ_NOT_ACCEP", "REQ_NOT_ACCEP", "REQ_NOT_ACCEP"}},
      {88, {"NET_WRITE_FAULT", "NET_WRITE_FAULT", "NET_WRITE_FAULT", "NET_WRITE_FAULT", "NET_WRITE_FAULT"}},
      {112, {"DISK_FULL", "DISK_FULL", "DISK_FULL", "DISK_FULL", "DISK_FULL"}},
      {131, {"NEGATIVE_SEEK", "NEGATIVE_SEEK", "NEGATIVE_SEEK", "NEGATIVE_SEEK", "NEGATIVE_SEEK"}},
      {183, {"ALREADY_EXISTS", "ALREADY_EXISTS", "ALREADY_EXISTS", "ALREADY_EXISTS", "ALREADY_EXISTS"}},
      {1005, {"UNRECOGNIZED_VOLUME", "UNRECOGNIZED_VOLUME", "UNRECOGNIZED_VOLUME", "UNRECOGNIZED_VOLUME", "UNRECOGNIZED_VOLUME"}},
      {1117, {"IO_DEVICE", "IO_DEVICE", "IO_DEVICE", "IO_DEVICE", "IO_DEVICE"}},
      {1126, {"DISK_RECALIBRATE_FAILED", "DISK_RECALIBRATE_FAILED", "DISK_RECALIBRATE_FAILED", "DISK_RECALIBRATE_FAILED", "DISK_RECALIBRATE_FAILED"}},
      {1127, {"DISK_OPERATION_FAILED", "DISK_OPERATION_FAILED", "DISK_OPERATION_FAILED", "DISK_OPERATION_FAILED", "DISK_OPERATION_FAILED"}},
      {1128, {"DISK_RESET_FAILED", "DISK_RESET_FAILED", "DISK_RESET_FAILED", "DISK_RESET_FAILED", "DISK_RESET_FAILED"}},
      {1208, {"EXTENDED_ERROR", "EXTENDED_ERROR", "EXTENDED_ERROR", "EXTENDED_ERROR", "EXTENDED_ERROR"}},
      {1392, {"FILE_CORRUPT", "FILE_CORRUPT", "FILE_CORRUPT", "FILE_CORRUPT", "FILE_CORRUPT"}},
      {1393, {"DISK_CORRUPT", "DISK_CORRUPT", "DISK_CORRUPT", "DISK_CORRUPT", "DISK_CORRUPT"}},
  };
  // Adding or dropping a row stops the build until this number is changed too. It counts rows and
  // does not notice a code listed twice.
  static_assert(sizeof rows / sizeof rows[0] == 58, "58 named system errors");
  // The five questions in column order. For code 25, entry 3 asks for a write in write mode and
  // must get names[3], "WT_SEEK".
  const struct {
    int32_t op;
    uint32_t mode;
  } asks[5] = {{OP_OPEN, R}, {OP_OPEN, W}, {OP_READ, R}, {OP_WRITE, W}, {OP_CLOSE, W}};
  for (const Row& row : rows) {
    for (int i = 0; i < 5; ++i) {
      // Made anew for each question, since the columns of a row often share a name and old text
      // would go unnoticed.
      PluginStatusBlock status{};
      map_os_error(row.code, asks[i].op, asks[i].mode, &status);
      // The message gives the column number, so "1006 asked as 2" means the read. A mismatch does
      // not end the loop, and one run lists every wrong name.
      EXPECT_STREQ(status.error_text, row.names[i]) << row.code << " asked as " << i;
    }
  }
}

// The values 4 and -1 lie just outside the operations 0 to 3. Code 2 has a name under all four, so
// it is the operation alone that keeps the text from being written.
TEST(NtfsErrorNames, OperationOutsideTheFourLeavesTheText) {
  PluginStatusBlock status{};
  // The field needs some text beforehand, because in a zeroed block an untouched field and a
  // cleared one look the same.
  std::strcpy(status.error_text, "before");
  EXPECT_EQ(map_os_error(2, 4, R, &status), -1);
  EXPECT_EQ(map_os_error(2, -1, R, &status), -1);
  // One check serves both calls, as they share the block and neither may touch it.
  EXPECT_STREQ(status.error_text, "before");
}

TEST(NtfsErrorNames, EveryNameFitsTheTextField) {
  // Every code from 0 to 3000 under every operation gives a terminated name
  // shorter than the field.
  for (uint32_t code = 0; code <= 3000; ++code) {
    // Relies on the four operations having the values 0 to 3. A new operation would need a wider
    // range here.
    for (int32_t op = 0; op <= 3; ++op) {
      PluginStatusBlock status{};
      // Fills the field without leaving a terminator, so the length found below is short only if
      // map_os_error wrote its own. A zeroed field would hide a missing one.
      std::memset(status.error_text, 'x', sizeof status.error_text);
      // Write mode gives the longer prefix on open: OUT_ has four characters where IN_ has three.
      map_os_error(code, op, W, &status);
      // Stops at the first failure, as one broken copy could otherwise report up to 3001 codes
      // times four operations.
      ASSERT_LT(std::strlen(status.error_text), sizeof status.error_text) << code;
    }
  }
}

TEST(NtfsErrorText, CopiesAtMost31CharactersAndTerminates) {
  PluginStatusBlock status{};
  // The input has 40 characters, so nine must be dropped.
  ntfs::set_error_text(&status, "0123456789012345678901234567890123456789");
  // The string is read up to its terminator, so this one comparison proves both the cut after the
  // 31st character, a '0', and the terminator behind it.
  EXPECT_EQ(std::string(status.error_text), "0123456789012345678901234567890");
  EXPECT_EQ(status.detail_code, 0) << "the detail code is never written";
}

// Covers the step before the naming: an errno value becomes the Windows number that map_os_error
// takes. The path is optional and matters for ENOENT, which alone does not say which part of the
// path is missing.
TEST(NtfsOsError, TranslatesErrnoOnceWithThePath) {
  testenv::TempDir dir;
  // The folder exists and only the last part is missing, which makes it "file not found".
  EXPECT_EQ(ntfs::os_error_now(ENOENT, dir.file("missing").c_str()), 2u);
  // The same errno, but here the parent folder is missing too, so the answer is "path not found".
  EXPECT_EQ(ntfs::os_error_now(ENOENT, dir.file("nofolder/missing").c_str()), 3u);
  // 112 is the number that the tables above name DISK_FULL under every operation.
  EXPECT_EQ(ntfs::os_error_now(ENOSPC), 112u);
  EXPECT_EQ(ntfs::os_error_now(EPIPE), 109u);
  // 8 has no name of its own: in the first test a write that fails with it is reported as
  // WRITEFILE.
  EXPECT_EQ(ntfs::os_error_now(ENOMEM), 8u);
}

}  // namespace
}  // namespace test_ntfs_errnames
