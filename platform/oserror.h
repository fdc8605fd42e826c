// System error numbers in the numbering the engine, its messages and the
// error-name table of the native plug-in use (the Windows numbers).
#pragma once

// Translates errno into that numbering. path, when given, is the path of
// the failed call: ENOENT on a path whose parent folder is missing gives 3
// (path not found) instead of 2 (file not found).
//   ENOENT 2 (3)   ENOTDIR 3   EACCES/EPERM 5   EMFILE/ENFILE 4
//   ENAMETOOLONG 206   ENOSPC/EDQUOT 112   EROFS 19   EIO 1117
//   EEXIST 80   EBADF 6   ENOMEM 8   EINVAL 87   EISDIR 5   ELOOP 1921
//   EFBIG 223   EBUSY/ETXTBSY 32   EXDEV 17   EPIPE 109
//   ESTALE 1006 (the open file is no longer what it was: also an input that
//   shrank while it was read, fileio.h)   others 31 (general failure)
int win_error_from_errno(int err, const char* path = nullptr);
