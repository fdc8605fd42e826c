// Reading a file a user names as a definition, history, profile or
// configuration file, or looking at the start of an input, without ever
// waiting on it and without filling memory from it.
//
// A name can lead anywhere: to a FIFO, whose plain open waits for a writer
// that may never come (a windowed program would freeze with no message),
// to a device such as /dev/zero that never ends, or to a file far larger
// than any such file is. So the file is opened without blocking, the open
// file (not the name, which may change meanwhile) is checked, and only a
// regular file is read, never more than the caller's limit.
//
//   file_read_regular(path, limit, extent, out)
//     opens path for reading (read-only, non-blocking, close-on-exec,
//     through the file door: file_open_regular), checks it with fstat and
//     reads it into *out:
//       FILE_WHOLE  the whole file; a file larger than limit bytes, or one
//                   that grows past limit while it is read, is refused
//                   (EFBIG);
//       FILE_START  at most its first limit bytes (all of a shorter file),
//                   whatever its size.
//     Returns 0, or -1 with errno: the open's error (ENOENT, EACCES, ...),
//     EISDIR for a folder, EINVAL for any other file that is not regular
//     (FIFO, socket, device), EFBIG, or a read's error. *out is empty after
//     a failure. Nothing waits: a FIFO is refused at once, whether or not
//     a writer has it open.
#pragma once

#include <cstdint>
#include <string>

enum FileReadExtent { FILE_WHOLE, FILE_START };

int file_read_regular(const char* path, uint64_t limit, FileReadExtent extent, std::string* out);
