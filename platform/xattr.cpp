// Copying extended attributes between files (xattr.h). The list and each
// value are read into buffers grown as the file asks (a value may change
// between the size query and the read: ERANGE asks again). A descriptor
// opened with O_PATH takes no attribute calls of its own (EBADF): its
// attributes are read through /proc/self/fd/N, the name the kernel
// resolves to that very file.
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

// The file attributes are read from: its descriptor, and its name under
// /proc once the descriptor turned out to take no attribute calls.
struct Source {
  int fd;             // the descriptor given
  bool by_name;       // read through `name`
  std::string name;   // /proc/self/fd/N
};

ssize_t list_names(Source* from, char* list, size_t size) {
  if (!from->by_name) {
    const ssize_t n = ::flistxattr(from->fd, list, size);
    if (n >= 0 || errno != EBADF) return n;
    from->by_name = true;
  }
  return ::listxattr(from->name.c_str(), list, size);
}

ssize_t get_value(const Source& from, const char* key, void* value, size_t size) {
  return from.by_name ? ::getxattr(from.name.c_str(), key, value, size) : ::fgetxattr(from.fd, key, value, size);
}

// The value of one attribute into *value: 0, or -1 with errno.
int read_value(const Source& from, const char* name, std::vector<char>* value) {
  for (int tries = 0; tries < 8; ++tries) {
    const ssize_t size = get_value(from, name, nullptr, 0);
    if (size < 0) return -1;
    value->resize(static_cast<size_t>(size));
    const ssize_t got = get_value(from, name, value->data(), value->size());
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
int read_names(Source* from, std::vector<char>* names) {
  for (int tries = 0; tries < 8; ++tries) {
    const ssize_t size = list_names(from, nullptr, 0);
    if (size < 0) return -1;
    names->resize(static_cast<size_t>(size));
    if (size == 0) return 0;
    const ssize_t got = list_names(from, names->data(), names->size());
    if (got >= 0) {
      names->resize(static_cast<size_t>(got));
      return 0;
    }
    if (errno != ERANGE) return -1;
  }
  errno = ERANGE;
  return -1;
}

// Counts one attribute left behind; the first one is named.
void left_behind(XattrCopyReport* report, const std::string& key, int err, bool read) {
  if (read) ++report->unset;
  else ++report->unread;
  if (report->first_error != 0) return;
  report->first_error = err != 0 ? err : EIO;
  const size_t n = key.size() < sizeof report->first_name - 1 ? key.size() : sizeof report->first_name - 1;
  std::memcpy(report->first_name, key.data(), n);
  report->first_name[n] = '\0';
}

}  // namespace

int file_copy_xattrs(int from_fd, int to_fd, XattrCopyReport* report) {
  XattrCopyReport own;
  if (report == nullptr) report = &own;
  std::memset(report, 0, sizeof *report);
  Source from{from_fd, false, "/proc/self/fd/" + std::to_string(from_fd)};
  std::vector<char> names;
  if (read_names(&from, &names) != 0) {
    if (unsupported(errno)) return 0;
    report->first_error = errno;
    return -1;
  }
  std::vector<char> value;
  for (size_t at = 0; at < names.size();) {
    const char* name = names.data() + at;
    const size_t length = ::strnlen(name, names.size() - at);
    at += length + 1;
    if (length == 0) continue;
    const std::string key(name, length);
    if (read_value(from, key.c_str(), &value) != 0) {
      if (errno != ENODATA) left_behind(report, key, errno, false);  // ENODATA: removed meanwhile
      continue;
    }
    if (::fsetxattr(to_fd, key.c_str(), value.data(), value.size(), 0) != 0) left_behind(report, key, errno, true);
  }
  return static_cast<int>(report->unread + report->unset);
}
