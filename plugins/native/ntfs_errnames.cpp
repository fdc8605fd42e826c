// Error texts of the native plug-in.
//
// When a system call fails, the plug-in does not report the number of the
// system error but a short symbolic name, which the engine prints inside its
// own file messages. map_os_error turns (system error number, operation,
// the file's open mode) into that name: the table below gives each known
// number a base name and a prefix rule that says whether the name tells an
// input from an output ("IN_FILE_NOT_FOUND", "OUT_FILE_NOT_FOUND") or a
// read from a write ("RD_SEEK", "WT_SEEK"). Unknown numbers are named after
// the operation ("FILEOPEN", "FILECLOSE", "READFILE", "WRITEFILE").
//
// The numbers are the Windows ones: errno is translated once, right after
// the failing call (os_error_now, through platform/oserror.h).
//
// No kzrf entry point lives here; every entry point reports through these
// helpers.
#include <cerrno>
#include <cstring>

#include "platform/oserror.h"
#include "plugins/native/ntfs_internal.h"

namespace ntfs {

namespace {

// How a base name gets its prefix.
enum PrefixRule : uint8_t {
  RULE_OPEN_MODE,    // A: "IN_"/"OUT_" on open by the mode, else bare
  RULE_TRANSFER,     // B: "RD_" on read, "WT_" on write, else bare
  RULE_DIRECTION,    // C: "IN_" on read or open 'r', "OUT_" on write or open 'w', else bare
  RULE_TRANSFER_DIR, // D: "IN_" on read, "OUT_" on write, else bare
  RULE_NONE,         // E: always bare
};

struct ErrorName {
  uint32_t code;       // system error number
  PrefixRule rule;     // how the prefix is chosen
  const char* base;    // base name
};

const ErrorName kNames[] = {
    // Rule A
    {2, RULE_OPEN_MODE, "FILE_NOT_FOUND"},
    {3, RULE_OPEN_MODE, "PATH_NOT_FOUND"},
    {4, RULE_OPEN_MODE, "TOO_MANY_OPEN_FILES"},
    {5, RULE_OPEN_MODE, "ACCESS_DENIED"},
    {15, RULE_OPEN_MODE, "INVALID_DRIVE"},
    {20, RULE_OPEN_MODE, "BAD_UNIT"},
    {21, RULE_OPEN_MODE, "NOT_READY"},
    {26, RULE_OPEN_MODE, "NOT_DOS_DISK"},
    {50, RULE_OPEN_MODE, "NOT_SUPPORTED"},
    {82, RULE_OPEN_MODE, "CANNOT_MAKE"},
    {110, RULE_OPEN_MODE, "OPEN_FAILED"},
    {111, RULE_OPEN_MODE, "BUFFER_OVERFLOW"},
    {123, RULE_OPEN_MODE, "INVALID_NAME"},
    {125, RULE_OPEN_MODE, "NO_VOLUME_LABEL"},
    {144, RULE_OPEN_MODE, "DIR_NOT_ROOT"},
    {148, RULE_OPEN_MODE, "PATH_BUSY"},
    {161, RULE_OPEN_MODE, "BAD_PATHNAME"},
    {206, RULE_OPEN_MODE, "FILENAME_EXCED_RANGE"},
    {267, RULE_OPEN_MODE, "DIRECTORY"},
    {1200, RULE_OPEN_MODE, "BAD_DEVICE"},
    {1201, RULE_OPEN_MODE, "CONNECTION_UNAVAIL"},
    {1222, RULE_OPEN_MODE, "NO_NETWORK"},
    {1376, RULE_OPEN_MODE, "NO_SUCH_ALIAS"},
    {1785, RULE_OPEN_MODE, "UNRECOGNIZED_MEDIA"},
    {2250, RULE_OPEN_MODE, "NOT_CONNECTED"},
    // Rule B
    {25, RULE_TRANSFER, "SEEK"},
    {27, RULE_TRANSFER, "SECTOR_NOT_FOUND"},
    {132, RULE_TRANSFER, "SEEK_ON_DEVICE"},
    // Rule C
    {32, RULE_DIRECTION, "SHARING_VIOLATION"},
    {33, RULE_DIRECTION, "LOCK_VIOLATION"},
    {65, RULE_DIRECTION, "NETWORK_ACCESS_DENIED"},
    {108, RULE_DIRECTION, "DRIVE_LOCKED"},
    {1314, RULE_DIRECTION, "PRIVILEGE_NOT_HELD"},
    // Rule D
    {1006, RULE_TRANSFER_DIR, "FILE_INVALID"},
    // Rule E
    {18, RULE_NONE, "NO_MORE_FILE"},
    {19, RULE_NONE, "WRITE_PROTECT"},
    {29, RULE_NONE, "WRITE_FAULT"},
    {30, RULE_NONE, "READ_FAULT"},
    {36, RULE_NONE, "OPENMAX"},
    {39, RULE_NONE, "HANDLE_DISK_FULL"},
    {51, RULE_NONE, "REM_NET_LIST"},
    {53, RULE_NONE, "ERROR_BAD_NETPATH"},
    {54, RULE_NONE, "NETWORK_BUSY"},
    {67, RULE_NONE, "ERROR_BAD_NET_NAME"},
    {70, RULE_NONE, "SHARING_PAUSED"},
    {71, RULE_NONE, "REQ_NOT_ACCEP"},
    {88, RULE_NONE, "NET_WRITE_FAULT"},
    {112, RULE_NONE, "DISK_FULL"},
    {131, RULE_NONE, "NEGATIVE_SEEK"},
    {183, RULE_NONE, "ALREADY_EXISTS"},
    {1005, RULE_NONE, "UNRECOGNIZED_VOLUME"},
    {1117, RULE_NONE, "IO_DEVICE"},
    {1126, RULE_NONE, "DISK_RECALIBRATE_FAILED"},
    {1127, RULE_NONE, "DISK_OPERATION_FAILED"},
    {1128, RULE_NONE, "DISK_RESET_FAILED"},
    {1208, RULE_NONE, "EXTENDED_ERROR"},
    {1392, RULE_NONE, "FILE_CORRUPT"},
    {1393, RULE_NONE, "DISK_CORRUPT"},
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == 58, "58 named system errors");

constexpr uint32_t kSeekOnDevice = 132;  // its write prefix is "WD_", not "WT_"

const char* prefix_for(const ErrorName& e, int32_t op, uint32_t mode) {
  const bool open_in = op == OP_OPEN && mode == OPEN_MODE_READ;
  const bool open_out = op == OP_OPEN && mode == OPEN_MODE_WRITE;
  switch (e.rule) {
    case RULE_OPEN_MODE:
      return open_in ? "IN_" : open_out ? "OUT_" : "";
    case RULE_TRANSFER:
      if (op == OP_READ) return "RD_";
      if (op == OP_WRITE) return e.code == kSeekOnDevice ? "WD_" : "WT_";
      return "";
    case RULE_DIRECTION:
      if (open_in || op == OP_READ) return "IN_";
      if (open_out || op == OP_WRITE) return "OUT_";
      return "";
    case RULE_TRANSFER_DIR:
      return op == OP_READ ? "IN_" : op == OP_WRITE ? "OUT_" : "";
    case RULE_NONE:
      break;
  }
  return "";
}

}  // namespace

int32_t set_error_text(PluginStatusBlock* status, const char* text) {
  if (status == nullptr) return -1;
  const size_t cap = sizeof status->error_text;
  size_t i = 0;
  for (; i < cap && text[i] != '\0'; ++i) status->error_text[i] = text[i];
  if (i < cap) status->error_text[i] = '\0';
  status->error_text[cap - 1] = '\0';
  return -1;
}

int32_t map_os_error(uint32_t code, int32_t operation, uint32_t open_mode, PluginStatusBlock* status) {
  static const char* const kOperationNames[] = {"FILEOPEN", "FILECLOSE", "READFILE", "WRITEFILE"};
  if (operation < OP_OPEN || operation > OP_WRITE) return -1;
  for (const ErrorName& e : kNames) {
    if (e.code != code) continue;
    char name[32];
    const char* prefix = prefix_for(e, operation, open_mode);
    const size_t lp = std::strlen(prefix);
    const size_t lb = std::strlen(e.base);
    // Every name fits: the longest prefix (4) and base (23) stay below 32.
    std::memcpy(name, prefix, lp);
    std::memcpy(name + lp, e.base, lb);
    name[lp + lb] = '\0';
    return set_error_text(status, name);
  }
  return set_error_text(status, kOperationNames[operation]);
}

uint32_t os_error_now(int err, const char* path) {
  return static_cast<uint32_t>(win_error_from_errno(err, path));
}

int32_t report_errno(int err, int32_t operation, const FileControlBlock* file,
                     PluginStatusBlock* status) {
  return map_os_error(os_error_now(err), operation, file->open_mode, status);
}

}  // namespace ntfs
