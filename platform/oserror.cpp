// Translation of errno into the system error numbers that the engine, its
// messages and the native plug-in's error-name table are written in terms
// of. The translation is done once, right after the failing call, while the
// path of that call is still at hand: "file not found" and "path not found"
// differ only in whether the folder above the file exists.
#include "platform/oserror.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

#include "platform/fileio.h"
#include "platform/paths.h"

namespace {

struct ErrnoMapping {
  int err;     // errno value
  int number;  // system error number it stands for
};

const ErrnoMapping kMappings[] = {
    {ENOENT, 2},        {ENOTDIR, 3},   {EACCES, 5},  {EPERM, 5},   {EMFILE, 4},
    {ENFILE, 4},        {ENAMETOOLONG, 206},          {ENOSPC, 112}, {EDQUOT, 112},
    {EROFS, 19},        {EIO, 1117},    {EEXIST, 80}, {EBADF, 6},   {ENOMEM, 8},
    {EINVAL, 87},       {EISDIR, 5},    {ELOOP, 1921}, {EFBIG, 223}, {EBUSY, 32},
    {ETXTBSY, 32},      {EXDEV, 17},    {EPIPE, 109}, {ESTALE, 1006},
};

constexpr int kGeneralFailure = 31;
constexpr int kPathNotFound = 3;

// True when the folder that would hold path exists as a folder. A name
// without a folder part lies in the current directory, which exists.
bool parent_folder_exists(const char* path) {
  std::string folder = path_folder(path);
  if (folder.empty()) return true;
  struct stat st;
  return file_stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int win_error_from_errno(int err, const char* path) {
  if (err == 0) return 0;
  if (err == ENOENT && path && *path && !parent_folder_exists(path)) return kPathNotFound;
  for (const ErrnoMapping& m : kMappings) {
    if (m.err == err) return m.number;
  }
  return kGeneralFailure;
}
