// Work files (workfile.h): made without a name where the file system
// allows it, else exclusively (mode 0600) with mkstemps and, unless they are
// kept, their name removed at once; kept files are removed by the exact
// path they were created with. workfile_create_in_list walks a folder
// list to the first folder that takes one.
#include "platform/workfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <vector>

#include "platform/fileio.h"
#include "platform/paths.h"
#include "platform/show_guard.h"
#include "platform/unique_name.h"

namespace {

constexpr char kUniquePart[] = "XXXXXX";
constexpr size_t kUniqueLength = sizeof kUniquePart - 1;

// "<folder>/<prefix>" and "<suffix>" of a work file's name.
std::string name_head(const char* folder, const char* prefix) {
  std::string head = folder && *folder ? folder : workfile_default_folder();
  if (head.back() != '/') head += '/';
  head += prefix ? prefix : "";
  return head;
}

// Removes the name of a file made by name; the descriptor keeps the file.
int unname(int fd, const char* path) {
  if (file_unlink(path) == 0) return fd;
  const int err = errno;
  file_close(fd);
  errno = err;
  return -1;
}

}  // namespace

std::string workfile_default_folder() {
  // secure_getenv: a set-user-ID caller never takes its folder from the
  // user's environment.
  const char* tmp = secure_getenv("TMPDIR");
  if (tmp && *tmp) return tmp;
  return "/tmp";
}

int workfile_create(const char* folder, const char* prefix, const char* suffix, std::string* path) {
  show_guard_check("workfile_create");
  if (path) path->clear();
  std::string templ = name_head(folder, prefix) + kUniquePart;
  std::string tail = suffix ? suffix : "";
  templ += tail;

  std::vector<char> name(templ.begin(), templ.end());
  name.push_back('\0');
  int fd = file_mkstemps(name.data(), static_cast<int>(tail.size()));
  if (fd < 0) return -1;
  if (path) *path = name.data();
  return fd;
}

int workfile_create_unnamed(const char* folder, const char* prefix, const char* suffix, std::string* path) {
  show_guard_check("workfile_create_unnamed");
  path->clear();
  const std::string where = folder && *folder ? folder : workfile_default_folder();
  std::string name = name_head(folder, prefix);
  const size_t unique_at = name.size();
  name += kUniquePart;
  name += suffix ? suffix : "";
  unique_letters(&name[unique_at], kUniqueLength);
  int fd = file_open_anonymous(where.c_str(), name.c_str(), 0600);
  if (fd < 0) {
    if (!file_anonymous_unsupported(errno)) return -1;
    std::string named;
    fd = workfile_create(folder, prefix, suffix, &named);
    if (fd < 0 || (fd = unname(fd, named.c_str())) < 0) return -1;
    name = named;
  }
  *path = name;
  return fd;
}

int workfile_create_in_list(const char* folders, const char* prefix) {
  show_guard_check("workfile_create_in_list");
  const std::string list = folders != nullptr ? folders : "";
  std::string name;
  int first_error = 0;
  bool tried = false;
  for (size_t from = 0; from <= list.size();) {
    size_t to = list.find(';', from);
    if (to == std::string::npos) to = list.size();
    const std::string folder = list.substr(from, to - from);
    from = to + 1;
    if (folder.empty()) continue;
    tried = true;
    const int fd = workfile_create_unnamed(folder.c_str(), prefix, nullptr, &name);
    if (fd >= 0) return fd;
    if (first_error == 0) first_error = errno;
  }
  if (!tried) return workfile_create_unnamed(nullptr, prefix, nullptr, &name);
  errno = first_error;
  return -1;
}

int workfile_create_unnamed_at(const char* path) {
  show_guard_check("workfile_create_unnamed_at");
  std::string folder = path_folder(path);
  if (folder.empty()) folder = ".";
  int fd = file_open_anonymous(folder.c_str(), path, 0600);
  if (fd >= 0 || !file_anonymous_unsupported(errno)) return fd;
  fd = file_open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  return unname(fd, path);
}

int workfile_remove(int fd, const std::string& path) {
  if (fd >= 0) file_close(fd);
  if (path.empty()) return 0;
  return file_unlink(path.c_str());
}
