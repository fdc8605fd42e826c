// The protected walk through symbolic links (link_follow.h).
//
// The walk keeps the part resolved so far (`done`: an absolute path free of
// links, "" standing for the root) and a list of components still to go.
// Example, in /work with "b/lnk/../x" where b/lnk -> ../a/sub: b is a
// folder (done "/work/b"); lnk is a link, checked against /work/b and
// replaced by its text, so the components to go are "..", "a", "sub",
// "..", "x"; they give /work/a, then /work/a/sub, then /work/a again, and
// the answer is /work/a/x, the file the kernel opens.
#include "platform/link_follow.h"

#include <cerrno>
#include <climits>
#include <deque>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

#include "platform/paths.h"

namespace {

constexpr int kMaxLinks = 40;  // the kernel's limit on links in one lookup

// Puts the components of text in front of *rest, in order.
void push_front_components(const std::string& text, std::deque<std::string>* rest) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (from <= text.size()) {
    size_t slash = text.find('/', from);
    if (slash == std::string::npos) slash = text.size();
    parts.push_back(text.substr(from, slash - from));
    from = slash + 1;
  }
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) rest->push_front(*it);
}

// True when only empty components are left (trailing '/').
bool only_slashes_left(const std::deque<std::string>& rest) {
  for (const std::string& part : rest) {
    if (!part.empty()) return false;
  }
  return true;
}

// The protected_symlinks rule for the link `link` found in the folder
// `folder`: 0 it may be followed, else -1 with errno.
int may_follow(const std::string& folder, const struct stat& link) {
  struct stat dir;
  if (::stat(folder.empty() ? "/" : folder.c_str(), &dir) != 0) return -1;
  const mode_t shared = S_ISVTX | S_IWOTH;
  if ((dir.st_mode & shared) != shared) return 0;
  if (link.st_uid == dir.st_uid || link.st_uid == ::geteuid()) return 0;
  errno = EACCES;
  return -1;
}

// The folder lies on /proc.
bool on_process_file_system(const std::string& folder) {
  struct statfs fs;
  return ::statfs(folder.empty() ? "/" : folder.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// The folder is this process's own descriptor folder, reached by whatever
// name (/proc/PID/fd is the same folder as /proc/self/fd, the thread's
// /proc/PID/task/TID/fd the same as /proc/thread-self/fd): its entries are
// the process's open files. Told by the folder's identity, not its text,
// so a /proc mounted elsewhere or for another process namespace is no
// matter.
bool is_own_descriptor_folder(const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return false;
  for (const char* own : {"/proc/self/fd", "/proc/thread-self/fd"}) {
    struct stat mine;
    if (::stat(own, &mine) == 0 && mine.st_dev == st.st_dev && mine.st_ino == st.st_ino) return true;
  }
  return false;
}

// A link text of /proc that names no path: "pipe:[123]", "socket:[9]",
// "anon_inode:[eventfd]", "net:[4026531840]" (its first component holds a
// colon, which no relative text of /proc's own links does, such as
// "12345" or "self/mounts"), or a file removed meanwhile ("/x (deleted)").
bool no_path_text(const std::string& text) {
  static const std::string deleted = " (deleted)";
  if (text.size() >= deleted.size() && text.compare(text.size() - deleted.size(), deleted.size(), deleted) == 0)
    return true;
  if (text[0] == '/') return false;
  const size_t colon = text.find(':');
  return colon != std::string::npos && colon < text.find('/');
}

}  // namespace

int path_follow_protected(const char* path, std::string* out) {
  out->clear();
  if (path == nullptr || *path == '\0') {
    errno = ENOENT;
    return -1;
  }
  std::string done;
  if (path[0] != '/') {
    done = path_current_directory();
    if (done.empty()) return -1;
    if (done == "/") done.clear();
  }
  std::deque<std::string> rest;
  push_front_components(path, &rest);
  int links = 0;
  while (!rest.empty()) {
    const std::string part = rest.front();
    rest.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      const size_t slash = done.rfind('/');
      done.erase(slash == std::string::npos ? 0 : slash);
      continue;
    }
    const std::string next = done + "/" + part;
    struct stat st;
    if (::lstat(next.c_str(), &st) != 0) {
      if (errno == ENOENT && only_slashes_left(rest)) {
        done = next;  // the name of a new file
        break;
      }
      return -1;
    }
    if (!S_ISLNK(st.st_mode)) {
      if (!S_ISDIR(st.st_mode) && !only_slashes_left(rest)) {
        errno = ENOTDIR;
        return -1;
      }
      done = next;
      continue;
    }
    if (++links > kMaxLinks) {
      errno = ELOOP;
      return -1;
    }
    if (may_follow(done, st) != 0) return -1;
    const bool procfs = on_process_file_system(done);
    if (procfs && is_own_descriptor_folder(done)) {
      *out = path;
      return 1;
    }
    std::vector<char> text(PATH_MAX + 1);
    const ssize_t n = ::readlink(next.c_str(), text.data(), text.size() - 1);
    if (n < 0) return -1;
    const std::string target(text.data(), static_cast<size_t>(n));
    if (target.empty() || (procfs && no_path_text(target))) {
      errno = ENOENT;
      return -1;
    }
    if (target[0] == '/') done.clear();
    push_front_components(target, &rest);
  }
  *out = links == 0 ? std::string(path) : (done.empty() ? std::string("/") : done);
  return 0;
}
