// Opening a named file under the protected-symlinks rule
// (protected_open.h).
//
//   file_open_protected  walks the name (path_follow_protected), opens the
//                        file it leads to without following a last link and
//                        without waiting, and refuses a link that reached a
//                        file other than a regular one.
#include "platform/protected_open.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

#include "platform/fileio.h"
#include "platform/link_follow.h"

namespace {

// Takes O_NONBLOCK off again: writes to a FIFO or a device then wait as a
// plain open's would.
void make_blocking(int fd) {
  const int now = ::fcntl(fd, F_GETFL);
  if (now != -1) ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
}

}  // namespace

int file_open_protected(const char* path, int flags, mode_t mode) {
  std::string where;
  const int followed = path_follow_protected(path, &where);
  if (followed < 0) return -1;
  const bool keep_nonblocking = (flags & O_NONBLOCK) != 0;
  if (followed > 0) {
    // An open descriptor of the process: the kernel follows the link.
    const int fd = file_open(path, flags | O_NONBLOCK, mode);
    if (fd >= 0 && !keep_nonblocking) make_blocking(fd);
    return fd;
  }
  // The walk answers the name's own text when it met no link, else the
  // absolute path free of links that they lead to.
  const bool through_link = where != path;
  const int fd = file_open(where.c_str(), flags | O_NOFOLLOW | O_NONBLOCK, mode);
  if (fd < 0) return -1;
  if (through_link) {
    struct stat st;
    int err = 0;
    if (file_fstat(fd, &st) != 0) {
      err = errno;
    } else if (!S_ISREG(st.st_mode)) {
      err = EACCES;
    }
    if (err != 0) {
      file_close(fd);
      errno = err;
      return -1;
    }
  }
  if (!keep_nonblocking) make_blocking(fd);
  return fd;
}
