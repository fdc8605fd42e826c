// Reading regular files without waiting on them (regular_file.h).
#include "platform/regular_file.h"

#include <cerrno>
#include <cstdint>

#include "platform/fileio.h"

int file_read_regular(const char* path, uint64_t limit, FileReadExtent extent, std::string* out) {
  out->clear();
  if (path == nullptr || *path == '\0') {
    errno = ENOENT;
    return -1;
  }
  struct stat st;
  const int fd = file_open_regular(path, extent == FILE_WHOLE ? limit : UINT64_MAX, &st);
  if (fd < 0) return -1;
  // A whole file is read one byte past the limit, so that a file that grew
  // after the check is told apart from one that fits.
  const uint64_t wanted = extent == FILE_WHOLE ? limit + (limit < UINT64_MAX ? 1 : 0) : limit;
  char buf[65536];
  int err = 0;
  while (out->size() < wanted) {
    const uint64_t left = wanted - out->size();
    const size_t chunk = left < sizeof buf ? static_cast<size_t>(left) : sizeof buf;
    const ssize_t n = file_read_full(fd, buf, chunk);
    if (n < 0) {
      err = errno;
      break;
    }
    out->append(buf, static_cast<size_t>(n));
    if (static_cast<size_t>(n) < chunk) break;
  }
  if (err == 0 && extent == FILE_WHOLE && out->size() > limit) err = EFBIG;
  file_close(fd);
  if (err != 0) {
    out->clear();
    errno = err;
    return -1;
  }
  return 0;
}
