// Outputs that carry their name only once they are complete
// (output_file.h): the choice of the way, the new file and its owner, the
// staged result of a file written in place and its reservation on the
// target's file system, the cut of a file written streamed, the link, the
// rename and the copy over the target.
//
// The order of the commit matters: the file system first reports any
// write it could not do (a duplicate of the descriptor is closed, which
// makes a network file system flush and answer), then the mode is set
// again (a write by an unprivileged process clears the set-user-ID bits)
// and the extended attributes come over, and only then does the file take
// its name. A target written through a symbolic link is the file the link
// leads to, so the link itself is never replaced. A staged result is
// copied only once its own file reported no failure and the target's file
// system has reserved the room for it.
//
// Reserving: fallocate with FALLOC_FL_KEEP_SIZE gives the target blocks
// past its end without changing its size or bytes, so nobody sees a
// difference until the copy; ftruncate to the size the file has (which
// file systems take as the order to drop blocks past the end) gives them
// back when the output is discarded, and the commit's cut to the copied
// length does the same for any left over.
#include "platform/output_file.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/file_wait.h"
#include "platform/fileio.h"
#include "platform/link_follow.h"
#include "platform/unique_name.h"
#include "platform/workfile.h"

namespace {

constexpr char kTempPrefix[] = ".dvxtmp.";
constexpr char kStagePrefix[] = "dvxstage.";  // the name a staged result stands under (never seen: it has none)
constexpr int kTempTries = 16;    // names tried before a taken temporary name counts as a failure
constexpr int kReserveTries = 40;  // halvings of a refused reservation (a block apart by then)
constexpr size_t kCopyBytes = size_t{1} << 20;  // bytes copied at a time from a staged result

void clear(OutputFile* out) {
  std::memset(out, 0, sizeof *out);
  out->fd = -1;
  out->target_fd = -1;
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

bool disk_full_error(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

// Closes a duplicate of fd: the file system reports a write it could not
// do (a network file system flushes then). 0, or the close's errno.
int flush_error(int fd) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy >= 0 && file_close(copy) != 0) return errno;
  return 0;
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

// The target itself (`path`), opened without being cut, to be written as
// the run goes: the one place where an output that is no regular file (a
// FIFO, a device, an open descriptor of the process) is opened. 0 or -1.
int open_streamed(OutputFile* out, const char* path) {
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

// A regular file that must be written in place: opened without being
// cut, its result staged until the commit. Only written, so a file its
// user may write but not read is written as well. A file that turned into
// something else meanwhile is written streamed. 0 or -1.
int open_staged(OutputFile* out) {
  const int fd = file_open(out->target, O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0);
  if (fd < 0) return -1;
  struct stat st;
  if (file_fstat(fd, &st) != 0) {
    const int err = errno;
    file_close(fd);
    errno = err;
    return -1;
  }
  out->fd = fd;
  out->replaces = 0;
  if (!S_ISREG(st.st_mode)) {
    out->way = OUTPUT_IN_PLACE;
    return 0;
  }
  out->way = OUTPUT_STAGED;
  out->target_fd = fd;
  out->size_at_open = static_cast<uint64_t>(st.st_size);
  return 0;
}

bool stage_open(const OutputFile* out) { return out->way == OUTPUT_STAGED && out->fd != out->target_fd; }

// Reserves [0, end) of the target on its file system. 0; or -1 with errno:
// EOPNOTSUPP where the file system reserves nothing, ENOSPC (EDQUOT) once
// it is full, after as much as it still takes has been reserved, to a
// block (out->reserved then tells how far). What it still takes is found
// by halving the rest, since the target's own old blocks take no room
// and the free space alone does not tell.
int reserve_to(OutputFile* out, uint64_t end) {
  if (end <= out->reserved) return 0;
  const int fd = out->target_fd;
  auto reserve = [&](uint64_t to) {
    return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(out->reserved),
                       static_cast<off_t>(to - out->reserved)) == 0;
  };
  if (reserve(end)) {
    out->reserved = end;
    return 0;
  }
  const int err = errno;
  if (!disk_full_error(err)) return -1;
  struct statvfs vfs;
  const uint64_t unit = file_fstatvfs(fd, &vfs) == 0 && vfs.f_frsize != 0 ? vfs.f_frsize : 4096;
  uint64_t refused = end;
  for (int tries = 0; tries < kReserveTries && refused - out->reserved > unit; ++tries) {
    uint64_t middle = out->reserved + (refused - out->reserved) / 2;
    middle -= middle % unit;
    if (middle <= out->reserved) middle = out->reserved + unit;
    if (middle >= refused) break;
    if (reserve(middle)) out->reserved = middle;
    else refused = middle;
  }
  errno = err;
  return -1;
}

// Gives back the blocks a staged output reserved past the target's end.
void release_reservation(OutputFile* out) {
  if (out->target_fd < 0 || out->reserved == 0) return;
  struct stat st;
  if (file_fstat(out->target_fd, &st) == 0 && out->reserved > static_cast<uint64_t>(st.st_size))
    (void)file_ftruncate(out->target_fd, st.st_size);
  out->reserved = 0;
}

// Makes a staged output's file in the first folder of its list that takes
// one. Its descriptor, or -1 with the errno of the first folder tried.
int make_stage_file(const OutputFile* out) {
  const std::string list = out->stage_folders != nullptr ? out->stage_folders : "";
  int first_error = 0;
  size_t from = 0;
  bool tried = false;
  while (from <= list.size()) {
    size_t to = list.find(';', from);
    if (to == std::string::npos) to = list.size();
    const std::string folder = list.substr(from, to - from);
    from = to + 1;
    if (folder.empty()) continue;
    tried = true;
    std::string name;
    const int fd = workfile_create_unnamed(folder.c_str(), kStagePrefix, nullptr, &name);
    if (fd >= 0) return fd;
    if (first_error == 0) first_error = errno;
  }
  if (!tried) {
    std::string name;
    return workfile_create_unnamed(nullptr, kStagePrefix, nullptr, &name);
  }
  errno = first_error;
  return -1;
}

// Copies n bytes of `from` from offset 0 over `to`. 0, or -1 with errno.
int copy_over(int from, int to, uint64_t n) {
  std::vector<char> buffer(n < kCopyBytes ? static_cast<size_t>(n) : kCopyBytes);
  for (uint64_t at = 0; at < n;) {
    const size_t want = n - at < buffer.size() ? static_cast<size_t>(n - at) : buffer.size();
    const ssize_t got = file_pread(from, buffer.data(), want, static_cast<off_t>(at));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) {
      errno = EIO;  // the staged file is shorter than it said
      return -1;
    }
    for (size_t done = 0; done < static_cast<size_t>(got);) {
      const ssize_t put = file_pwrite(to, buffer.data() + done, static_cast<size_t>(got) - done,
                                      static_cast<off_t>(at + done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (put == 0) {
        errno = ENOSPC;
        return -1;
      }
      done += static_cast<size_t>(put);
    }
    at += static_cast<uint64_t>(got);
  }
  return 0;
}

// A staged output's commit: its result copied over the target, the target
// cut to the result's length. The errno of the first failure, or 0.
int commit_staged(OutputFile* out) {
  int err = 0;
  uint64_t length = 0;
  if (stage_open(out)) {
    err = flush_error(out->fd);
    struct stat st;
    if (err == 0 && file_fstat(out->fd, &st) != 0) err = errno;
    if (err == 0) length = static_cast<uint64_t>(st.st_size);
  }
  // The room first: a target whose disk cannot hold the result stays as
  // it was. A file system that reserves nothing is written all the same.
  if (err == 0 && length > out->reserved && reserve_to(out, length) != 0 && disk_full_error(errno)) err = errno;
  if (err != 0) {
    release_reservation(out);
    return err;
  }
  if (length != 0 && copy_over(out->fd, out->target_fd, length) != 0) return errno;
  if (file_ftruncate(out->target_fd, static_cast<off_t>(length)) != 0) return errno;
  out->reserved = 0;
  return flush_error(out->target_fd);
}

// The target's extended attributes onto the new file, read through a
// descriptor that needs no read permission (what could not come along is
// left in out->attributes).
void copy_attributes(OutputFile* out) {
  const int from = ::open(out->target, O_PATH | O_CLOEXEC | O_NOFOLLOW);
  if (from < 0) {
    out->attributes.first_error = errno;
    return;
  }
  (void)file_copy_xattrs(from, out->fd, &out->attributes);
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

// Closes what a staged output holds open.
void close_staged(OutputFile* out) {
  if (stage_open(out)) file_close(out->fd);
  if (out->target_fd >= 0) file_close(out->target_fd);
  out->fd = -1;
  out->target_fd = -1;
}

}  // namespace

int output_open(OutputFile* out, const char* path, const OutputPlan* plan, OutputKeepText keep, void* owner) {
  clear(out);
  if (plan != nullptr) {
    out->stage_folders = plan->stage_folders;
    out->divides = plan->divides;
  }
  std::string where;
  const int followed = path_follow_protected(path, &where);
  if (followed < 0) return -1;
  if (followed > 0) {
    // A link to an open descriptor of the process (/dev/stdout): that file itself.
    char* kept = keep(owner, path, std::strlen(path));
    if (kept == nullptr) {
      errno = ENOMEM;
      return -1;
    }
    out->target = kept;
    return open_streamed(out, out->target);
  }
  if (where.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const size_t slash = where.rfind('/');
  const std::string name = slash == std::string::npos ? where : where.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") where = path;  // a folder: the open says so
  char* kept = keep(owner, where.c_str(), where.size());
  if (kept == nullptr) {
    errno = ENOMEM;
    return -1;
  }
  out->target = kept;
  if (name.empty() || name == "." || name == "..") return open_streamed(out, out->target);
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
  // Not a regular file, or one the process may not write: opened as it
  // is, which gives the error a plain open would.
  if (!S_ISREG(st.st_mode) || ::faccessat(AT_FDCWD, out->target, W_OK, AT_EACCESS) != 0)
    return open_streamed(out, out->target);
  if (st.st_nlink > 1 || out->name_offset + OUTPUT_TEMP_NAME_LENGTH >= PATH_MAX) return open_staged(out);
  const int fd = make_new_file(out, true);
  if (fd < 0) return open_staged(out);  // the folder takes no new file
  out->fd = fd;
  if (!take_over_owner_and_mode(fd, st)) {
    drop_new_file(out);
    return open_staged(out);
  }
  out->replaces = 1;
  out->mode = st.st_mode & 07777;
  return 0;
}

int output_before_write(OutputFile* out) {
  if (out->cut_pending) {
    if (file_ftruncate(out->fd, 0) != 0) return -1;
    out->cut_pending = 0;
    return 0;
  }
  if (out->way != OUTPUT_STAGED || stage_open(out)) return 0;
  if (out->divides) {
    // A file system that reserves nothing cannot make this piece's disk
    // full its own: the target is written streamed, as it always was.
    if (reserve_to(out, 1) != 0 && !disk_full_error(errno)) {
      out->way = OUTPUT_IN_PLACE;
      out->target_fd = -1;
      out->cut_pending = 1;
      return output_before_write(out);
    }
    out->reserving = 1;
  }
  const int fd = make_stage_file(out);
  if (fd < 0) {
    out->stage_failed = 1;
    return -1;
  }
  out->fd = fd;
  return 0;
}

int output_write(OutputFile* out, const void* data, size_t n, size_t* written) {
  size_t done = 0;
  if (written != nullptr) *written = 0;
  // Never into the target of a staged output.
  if (out->way == OUTPUT_STAGED && !stage_open(out) && output_before_write(out) != 0) return -1;
  if (!out->reserving || !stage_open(out)) {
    const ssize_t rc = file_write_full(out->fd, data, n, &done);
    if (written != nullptr) *written = done;
    if (rc >= 0) return 0;
    if (out->way == OUTPUT_STAGED) out->stage_failed = 1;
    return -1;
  }
  const off_t at = file_lseek(out->fd, 0, SEEK_CUR);
  if (at < 0) {
    out->stage_failed = 1;
    return -1;
  }
  const uint64_t pos = static_cast<uint64_t>(at);
  size_t allowed = n;
  int full = 0;
  if (reserve_to(out, pos + n) != 0) {
    full = errno;
    allowed = out->reserved > pos ? static_cast<size_t>(out->reserved - pos < n ? out->reserved - pos : n) : 0;
  }
  if (allowed != 0 && file_write_full(out->fd, data, allowed, &done) < 0) {
    if (written != nullptr) *written = done;
    out->stage_failed = 1;
    return -1;
  }
  if (written != nullptr) *written = allowed;
  if (full == 0) return 0;
  out->stage_failed = 0;
  errno = full;
  return -1;
}

int64_t output_free_bytes(const OutputFile* out) {
  return file_free_bytes_fd(out->way == OUTPUT_STAGED ? out->target_fd : out->fd);
}

int output_commit(OutputFile* out) {
  if (out->fd < 0) {
    errno = EBADF;
    return -1;
  }
  int err = 0;
  if (out->way == OUTPUT_STAGED) {
    err = commit_staged(out);
    close_staged(out);
    errno = err;
    return err == 0 ? 0 : -1;
  }
  if (out->way == OUTPUT_IN_PLACE) {
    if (output_before_write(out) != 0) err = errno;
    if (file_close(out->fd) != 0 && err == 0) err = errno;
    out->fd = -1;
    errno = err;
    return err == 0 ? 0 : -1;
  }
  err = flush_error(out->fd);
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
  if (out->way == OUTPUT_STAGED) {
    release_reservation(out);
    close_staged(out);
    errno = err;
    return;
  }
  if (out->fd >= 0) file_close(out->fd);
  if (out->way == OUTPUT_NAMED_TEMP) file_unlink(temp_path(out).c_str());
  out->fd = -1;
  errno = err;
}
