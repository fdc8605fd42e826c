// Copying extended attributes between open files (xattr.h). The list and
// each value are read into buffers grown as the file asks (a value may
// change between the size query and the read: ERANGE asks again).
#include "platform/xattr.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/types.h>
#include <sys/xattr.h>
#include <vector>

namespace {

// A file system (or file kind) without extended attributes.
bool unsupported(int err) { return err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS; }

// The value of one attribute into *value: 0, or -1 with errno.
int read_value(int fd, const char* name, std::vector<char>* value) {
  for (int tries = 0; tries < 8; ++tries) {
    const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
    if (size < 0) return -1;
    value->resize(static_cast<size_t>(size));
    const ssize_t got = ::fgetxattr(fd, name, value->data(), value->size());
    if (got >= 0) {
      value->resize(static_cast<size_t>(got));
      return 0;
    }
    if (errno != ERANGE) return -1;
  }
  errno = ERANGE;
  return -1;
}

// The NUL-separated list of names: 0, or -1 with errno.
int read_names(int fd, std::vector<char>* names) {
  for (int tries = 0; tries < 8; ++tries) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return -1;
    names->resize(static_cast<size_t>(size));
    if (size == 0) return 0;
    const ssize_t got = ::flistxattr(fd, names->data(), names->size());
    if (got >= 0) {
      names->resize(static_cast<size_t>(got));
      return 0;
    }
    if (errno != ERANGE) return -1;
  }
  errno = ERANGE;
  return -1;
}

}  // namespace

int file_copy_xattrs(int from_fd, int to_fd) {
  std::vector<char> names;
  if (read_names(from_fd, &names) != 0) return unsupported(errno) ? 0 : -1;
  int refused = 0;
  std::vector<char> value;
  for (size_t at = 0; at < names.size();) {
    const char* name = names.data() + at;
    const size_t length = ::strnlen(name, names.size() - at);
    at += length + 1;
    if (length == 0) continue;
    const std::string key(name, length);
    if (read_value(from_fd, key.c_str(), &value) != 0) continue;  // gone meanwhile, or not ours to read
    if (::fsetxattr(to_fd, key.c_str(), value.data(), value.size(), 0) != 0) ++refused;
  }
  return refused;
}
