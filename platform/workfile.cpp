// Work files: created exclusively (mode 0600) with mkstemps in the work
// folder, so that no other user can read the records a sort spills, and
// removed by the exact path they were created with.
#include "platform/workfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/fileio.h"

namespace {

constexpr char kUniquePart[] = "XXXXXX";

}  // namespace

std::string workfile_default_folder() {
  // secure_getenv: a set-user-ID caller never takes its folder from the
  // user's environment.
  const char* tmp = secure_getenv("TMPDIR");
  if (tmp && *tmp) return tmp;
  return "/tmp";
}

int workfile_create(const char* folder, const char* prefix, const char* suffix, std::string* path) {
  if (path) path->clear();
  std::string base = folder && *folder ? folder : workfile_default_folder();
  std::string templ = base;
  if (templ.back() != '/') templ += '/';
  templ += prefix ? prefix : "";
  templ += kUniquePart;
  std::string tail = suffix ? suffix : "";
  templ += tail;

  std::vector<char> name(templ.begin(), templ.end());
  name.push_back('\0');
  int fd = file_mkstemps(name.data(), static_cast<int>(tail.size()));
  if (fd < 0) return -1;
  if (path) *path = name.data();
  return fd;
}

int workfile_remove(int fd, const std::string& path) {
  if (fd >= 0) file_close(fd);
  if (path.empty()) return 0;
  return file_unlink(path.c_str());
}
