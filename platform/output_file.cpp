// Outputs that carry their name only once they are complete
// (output_file.h): the choice of the way, the new file and its owner, the
// cut of a file written in place, the link and the rename.
//
// The order of the commit matters: the file system first reports any
// write it could not do (a duplicate of the descriptor is closed, which
// makes a network file system flush and answer), then the mode is set
// again (a write by an unprivileged process clears the set-user-ID bits)
// and the extended attributes come over, and only then does the file take
// its name. A target written through a symbolic link is the file the link
// leads to, so the link itself is never replaced.
#include "platform/output_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_wait.h"
#include "platform/fileio.h"
#include "platform/link_follow.h"
#include "platform/unique_name.h"
#include "platform/xattr.h"

namespace {

constexpr char kTempPrefix[] = ".dvxtmp.";
constexpr int kTempTries = 16;  // names tried before a taken temporary name counts as a failure

void clear(OutputFile* out) {
  std::memset(out, 0, sizeof *out);
  out->fd = -1;
  out->target = "";
}

// The folder of the target, as a path a call can take.
std::string folder_of(const OutputFile* out) {
  if (out->name_offset == 0) return ".";
  if (out->name_offset == 1) return "/";
  return std::string(out->target, out->name_offset - 1);
}

// The path of the temporary name beside the target.
std::string temp_path(const OutputFile* out) { return std::string(out->target, out->name_offset) + out->temp_name; }

void new_temp_name(OutputFile* out) {
  std::memcpy(out->temp_name, kTempPrefix, sizeof kTempPrefix - 1);
  unique_letters(out->temp_name + sizeof kTempPrefix - 1, OUTPUT_TEMP_NAME_LENGTH - (sizeof kTempPrefix - 1));
  out->temp_name[OUTPUT_TEMP_NAME_LENGTH] = '\0';
}

// A new file in the target's folder: without a name where the file system
// has such files, else under a temporary name. A file that will replace
// another starts private (its owner and mode come next); a new output
// gets what a created file gets. Its descriptor, or -1 with errno.
int make_new_file(OutputFile* out, bool replacing) {
  const std::string folder = folder_of(out);
  int fd = file_open_anonymous(folder.c_str(), out->target, replacing ? 0600 : 0666);
  if (fd >= 0) {
    out->way = OUTPUT_ANONYMOUS;
    return fd;
  }
  if (!file_anonymous_unsupported(errno)) return -1;
  std::string templ = std::string(out->target, out->name_offset) + kTempPrefix + "XXXXXX";
  fd = file_mkstemps(templ.data(), 0);
  if (fd < 0) return -1;
  std::memcpy(out->temp_name, templ.c_str() + out->name_offset, OUTPUT_TEMP_NAME_LENGTH + 1);
  out->way = OUTPUT_NAMED_TEMP;
  if (!replacing && ::fchmod(fd, file_default_mode()) != 0) {
    const int err = errno;
    file_close(fd);
    file_unlink(templ.c_str());
    errno = err;
    return -1;
  }
  return fd;
}

// Drops a new file made by make_new_file.
void drop_new_file(OutputFile* out) {
  const int err = errno;
  if (out->fd >= 0) file_close(out->fd);
  if (out->way == OUTPUT_NAMED_TEMP) file_unlink(temp_path(out).c_str());
  out->fd = -1;
  out->way = 0;
  errno = err;
}

// Gives the new file the target's owner and group, as far as the process
// may, then its mode. false when the file would change the target's owner.
bool take_over_owner_and_mode(int fd, const struct stat& target) {
  if ((target.st_uid != ::geteuid() || target.st_gid != ::getegid()) &&
      ::fchown(fd, target.st_uid, target.st_gid) != 0 && target.st_uid != ::geteuid())
    return false;
  return ::fchmod(fd, target.st_mode & 07777) == 0;
}

// The target itself (`path`), opened without being cut. 0 or -1.
int open_in_place(OutputFile* out, const char* path) {
  // A FIFO: opened for writing once a reader has it (file_wait.h).
  const int fd = file_open_writer(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  out->fd = fd;
  out->way = OUTPUT_IN_PLACE;
  out->replaces = 0;
  struct stat st;
  out->cut_pending = file_fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
  return 0;
}

// The target's extended attributes onto the new file (best effort).
void copy_attributes(const OutputFile* out) {
  const int from = ::open(out->target, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (from < 0) return;
  (void)file_copy_xattrs(from, out->fd);
  ::close(from);
}

// Links the new file under a fresh temporary name and renames that over
// the target. 0, or -1 with errno (nothing left beside the target).
int link_and_rename(OutputFile* out) {
  for (int tries = 0;; ++tries) {
    new_temp_name(out);
    if (file_link_anonymous(out->fd, temp_path(out).c_str()) == 0) break;
    if (errno != EEXIST || tries + 1 == kTempTries) return -1;
  }
  const std::string temp = temp_path(out);
  if (::rename(temp.c_str(), out->target) == 0) return 0;
  const int err = errno;
  file_unlink(temp.c_str());
  errno = err;
  return -1;
}

// The new file takes the target's name. 0 or -1 with errno.
int put_in_place(OutputFile* out) {
  if (out->way == OUTPUT_NAMED_TEMP) {
    const std::string temp = temp_path(out);
    if (::rename(temp.c_str(), out->target) == 0) return 0;
    const int err = errno;
    file_unlink(temp.c_str());
    errno = err;
    return -1;
  }
  if (!out->replaces) {
    if (file_link_anonymous(out->fd, out->target) == 0) return 0;
    // The name was taken while the run went on: the new file replaces
    // what stands there now.
    if (errno != EEXIST) return -1;
  }
  return link_and_rename(out);
}

}  // namespace

int output_open(OutputFile* out, const char* path, OutputKeepText keep, void* owner) {
  clear(out);
  std::string where;
  const int followed = path_follow_protected(path, &where);
  if (followed < 0) return -1;
  if (followed > 0) {
    // A link to an open file of the process (/dev/stdout): that file itself.
    char* kept = keep(owner, path, std::strlen(path));
    if (kept == nullptr) {
      errno = ENOMEM;
      return -1;
    }
    out->target = kept;
    return open_in_place(out, out->target);
  }
  if (where.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const size_t slash = where.rfind('/');
  const std::string name = slash == std::string::npos ? where : where.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") where = path;  // a folder: the open in place says so
  char* kept = keep(owner, where.c_str(), where.size());
  if (kept == nullptr) {
    errno = ENOMEM;
    return -1;
  }
  out->target = kept;
  if (name.empty() || name == "." || name == "..") return open_in_place(out, out->target);
  out->name_offset = slash == std::string::npos ? 0 : static_cast<uint32_t>(slash + 1);

  struct stat st;
  if (file_stat(out->target, &st) != 0) {
    if (errno != ENOENT) return -1;
    // A new name: checked now, since the file takes it only at the end.
    const long longest = ::pathconf(folder_of(out).c_str(), _PC_NAME_MAX);
    if (name.size() > static_cast<size_t>(longest > 0 ? longest : NAME_MAX)) {
      errno = ENAMETOOLONG;
      return -1;
    }
    const int fd = make_new_file(out, false);
    if (fd < 0) return -1;
    out->fd = fd;
    return 0;
  }
  // A file the process may not write is not replaced either: the open in
  // place then gives the error a plain open would.
  if (!S_ISREG(st.st_mode) || st.st_nlink > 1 || ::faccessat(AT_FDCWD, out->target, W_OK, AT_EACCESS) != 0 ||
      out->name_offset + OUTPUT_TEMP_NAME_LENGTH >= PATH_MAX)
    return open_in_place(out, out->target);
  const int fd = make_new_file(out, true);
  if (fd < 0) return open_in_place(out, out->target);  // the folder takes no new file
  out->fd = fd;
  if (!take_over_owner_and_mode(fd, st)) {
    drop_new_file(out);
    return open_in_place(out, out->target);
  }
  out->replaces = 1;
  out->mode = st.st_mode & 07777;
  return 0;
}

int output_before_write(OutputFile* out) {
  if (!out->cut_pending) return 0;
  if (file_ftruncate(out->fd, 0) != 0) return -1;
  out->cut_pending = 0;
  return 0;
}

int output_commit(OutputFile* out) {
  if (out->fd < 0) {
    errno = EBADF;
    return -1;
  }
  int err = 0;
  if (out->way == OUTPUT_IN_PLACE) {
    if (output_before_write(out) != 0) err = errno;
    if (file_close(out->fd) != 0 && err == 0) err = errno;
    out->fd = -1;
    errno = err;
    return err == 0 ? 0 : -1;
  }
  const int copy = ::fcntl(out->fd, F_DUPFD_CLOEXEC, 0);
  if (copy >= 0 && file_close(copy) != 0) err = errno;
  if (err == 0 && out->replaces) {
    (void)::fchmod(out->fd, out->mode);
    copy_attributes(out);
  }
  if (err == 0 && put_in_place(out) != 0) err = errno;
  if (err != 0) {
    if (out->way == OUTPUT_NAMED_TEMP) file_unlink(temp_path(out).c_str());
    file_close(out->fd);
    out->fd = -1;
    errno = err;
    return -1;
  }
  if (file_close(out->fd) != 0) err = errno;
  out->fd = -1;
  errno = err;
  return err == 0 ? 0 : -1;
}

void output_discard(OutputFile* out) {
  const int err = errno;
  if (out->fd >= 0) file_close(out->fd);
  if (out->way == OUTPUT_NAMED_TEMP) file_unlink(temp_path(out).c_str());
  out->fd = -1;
  errno = err;
}
