// Path helpers: absolute forms folded without touching the file system
// (for display and lookup, never for telling files apart), "same file" as
// the kernel resolves the names, the current directory and a path's folder
// part.
#include "platform/paths.h"

#include <cerrno>
#include <cstdlib>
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

PathIdentity path_identity(const char* path) {
  PathIdentity id{PATH_ID_UNRESOLVED, 0, 0, std::string()};
  if (path == nullptr) return id;
  struct stat st;
  if (file_stat(path, &st) == 0) {
    id.kind = PATH_ID_FILE;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    return id;
  }
  // The last component, and the folder part as the kernel will walk it
  // (trailing '/' belong to the name: "a/" names the folder a).
  std::string text = path;
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  const size_t slash = text.rfind('/');
  const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : text.substr(0, slash);
  char* real = name.empty() || name == "." || name == ".." ? nullptr : ::realpath(folder.c_str(), nullptr);
  if (real != nullptr) {
    id.kind = PATH_ID_NEW;
    id.where = real;
    std::free(real);
    if (id.where.back() != '/') id.where += '/';
    id.where += name;
    return id;
  }
  id.where = text[0] == '/' ? text : path_current_directory() + "/" + text;
  return id;
}

bool path_identity_same(const PathIdentity& a, const PathIdentity& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == PATH_ID_FILE) return a.device == b.device && a.inode == b.inode;
  return a.where == b.where;
}

int path_same_file(const char* a, const char* b) {
  if (!a || !b) return 0;
  return path_identity_same(path_identity(a), path_identity(b)) ? 1 : 0;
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
