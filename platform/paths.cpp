// Path helpers: absolute forms folded without touching the file system,
// "same file" by device and inode, the current directory and a path's
// folder part.
#include "platform/paths.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/fileio.h"

std::string path_current_directory() {
  std::vector<char> buf(512);
  for (;;) {
    if (::getcwd(buf.data(), buf.size())) return std::string(buf.data());
    if (errno != ERANGE || buf.size() > (1u << 20)) return std::string();
    buf.resize(buf.size() * 2);
  }
}

std::string path_absolute(const char* path) {
  std::string whole;
  if (!path || path[0] != '/') {
    whole = path_current_directory();
    whole += '/';
  }
  if (path) whole += path;

  // Fold the components: "" and "." vanish, ".." takes one back (never above
  // the root).
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= whole.size()) {
    size_t slash = whole.find('/', i);
    if (slash == std::string::npos) slash = whole.size();
    std::string part = whole.substr(i, slash - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = slash + 1;
  }
  if (parts.empty()) return "/";
  std::string out;
  for (const std::string& part : parts) {
    out += '/';
    out += part;
  }
  return out;
}

int path_same_file(const char* a, const char* b) {
  if (!a || !b) return 0;
  struct stat sa;
  struct stat sb;
  if (file_stat(a, &sa) == 0 && file_stat(b, &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? 1 : 0;
  }
  return path_absolute(a) == path_absolute(b) ? 1 : 0;
}

std::string path_folder(const char* path) {
  if (!path) return std::string();
  std::string p = path;
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return std::string();
  // "a//b" has the folder "a"; a file in the root has the folder "/".
  while (slash > 0 && p[slash - 1] == '/') --slash;
  if (slash == 0) return "/";
  return p.substr(0, slash);
}
