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

#include "platform/file_wait.h"
#include "platform/fileio.h"
#include "platform/link_follow.h"
#include "platform/signals.h"
#include "platform/unique_name.h"
#include "platform/workfile.h"

namespace {

constexpr char kTempPrefix[] = ".dvxtmp.";
constexpr char kStagePrefix[] = "dvxstage.";  // the name a staged result stands under (never seen: it has none)
constexpr int kTempTries = 16;    // names tried before a taken temporary name counts as a failure
constexpr int kReserveTries = 40;  // halvings of a refused reservation (a block apart by then)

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
// may. false when the file would change the target's owner.
bool take_over_owner(int fd, const struct stat& target) {
  return (target.st_uid == ::geteuid() && target.st_gid == ::getegid()) ||
         ::fchown(fd, target.st_uid, target.st_gid) == 0 || target.st_uid == ::geteuid();
}

// Kinds of file that have no positions to write at.
bool cannot_seek(mode_t mode) { return S_ISFIFO(mode) || S_ISSOCK(mode); }

// The target itself (`path`), opened without being cut, to be written as
// the run goes: the one place where an output that is no regular file (a
// FIFO, a device, an open descriptor of the process) is opened. A
// positioned output is refused (ESPIPE) where the target cannot seek: a
// FIFO or socket before it is opened (no FIFO is waited on for nothing),
// a terminal or other device once opened. 0 or -1.
int open_streamed(OutputFile* out, const char* path) {
  struct stat st;
  if (out->positioned && file_stat(path, &st) == 0 && cannot_seek(st.st_mode)) {
    errno = ESPIPE;
    return -1;
  }
  // A FIFO: opened for writing once a reader has it (file_wait.h).
  const int fd = file_open_writer(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  if (out->positioned && file_lseek(fd, 0, SEEK_CUR) < 0 && errno == ESPIPE) {
    file_close(fd);
    errno = ESPIPE;
    return -1;
  }
  out->fd = fd;
  out->way = OUTPUT_IN_PLACE;
  out->replaces = 0;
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

// A staged output, sealed: its result's length known and the room for it
// reserved on the target's file system. The errno of the first failure,
// or 0 (the target untouched either way).
int seal_staged(OutputFile* out) {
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
  out->staged_length = length;
  return 0;
}

// A sealed staged output's result copied over the target, the target cut
// to the result's length and synced. The caller holds the signals that
// ask the program to stop (signals.h: signal_hold_begin) until this is
// done, so that none of them cuts the copy short, and ends the hold only
// after the sync: a signal that then ends the program leaves the target
// whole and on the device. The errno of the first failure, or 0.
int copy_over_target(OutputFile* out) {
  const uint64_t length = out->staged_length;
  if (length != 0 && file_copy_range(out->fd, 0, out->target_fd, 0, length) != 0) return errno;
  if (file_ftruncate(out->target_fd, static_cast<off_t>(length)) != 0) return errno;
  out->reserved = 0;
  if (file_sync_data(out->target_fd) != 0) return errno;
  out->copied = 1;
  return 0;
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

// Links the new file under a fresh temporary name beside the target. 0,
// or -1 with errno.
int link_temporarily(OutputFile* out) {
  for (int tries = 0;; ++tries) {
    new_temp_name(out);
    if (file_link_anonymous(out->fd, temp_path(out).c_str()) == 0) return 0;
    if (errno != EEXIST || tries + 1 == kTempTries) return -1;
  }
}

// Renames the temporary name over the target. 0, or -1 with errno (the
// temporary name removed).
int rename_over_target(OutputFile* out) {
  const std::string temp = temp_path(out);
  if (file_rename(temp.c_str(), out->target) == 0) return 0;
  const int err = errno;
  file_unlink(temp.c_str());
  errno = err;
  return -1;
}

// The sync rule: a new file that will replace one that exists now is on
// the device before it takes the name. 0 or -1 with errno.
int sync_before_replacing(OutputFile* out) {
  if (out->synced) return 0;
  struct stat st;
  if (!out->replaces && file_stat(out->target, &st) != 0) return 0;  // a new name: nothing old to lose
  if (file_sync_data(out->fd) != 0) return -1;
  out->synced = 1;
  return 0;
}

// A new file, sealed: the file system's report of failed writes, the
// target's mode and attributes, then the sync where it replaces a file.
// The errno of the first failure, or 0.
int seal_new_file(OutputFile* out) {
  const int err = flush_error(out->fd);
  if (err != 0) return err;
  if (out->replaces) {
    (void)::fchmod(out->fd, out->mode);
    copy_attributes(out);
  }
  return sync_before_replacing(out) == 0 ? 0 : errno;
}

// The new file takes the target's name. 0 or -1 with errno.
int put_in_place(OutputFile* out) {
  if (out->way == OUTPUT_NAMED_TEMP) return rename_over_target(out);
  if (!out->replaces) {
    if (file_link_anonymous(out->fd, out->target) == 0) return 0;
    // The name was taken while the run went on: the new file replaces
    // what stands there now, and so is synced first.
    if (errno != EEXIST || sync_before_replacing(out) != 0) return -1;
  }
  if (link_temporarily(out) != 0) return -1;
  return rename_over_target(out);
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
    out->positioned = plan->positioned;
    out->whole = plan->whole;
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
  // A whole file stands only for a regular one (a store is one): a device
  // or a FIFO is neither written into nor replaced.
  if (out->whole && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    errno = EINVAL;
    return -1;
  }
  // Not a regular file, or one the process may not write: opened as it
  // is, which gives the error a plain open would.
  if (!S_ISREG(st.st_mode) || ::faccessat(AT_FDCWD, out->target, W_OK, AT_EACCESS) != 0)
    return open_streamed(out, out->target);
  if (out->name_offset + OUTPUT_TEMP_NAME_LENGTH >= PATH_MAX && out->whole) {
    errno = ENAMETOOLONG;
    return -1;
  }
  if ((st.st_nlink > 1 && !out->whole) || out->name_offset + OUTPUT_TEMP_NAME_LENGTH >= PATH_MAX)
    return open_staged(out);
  const int fd = make_new_file(out, true);
  if (fd < 0) return out->whole ? -1 : open_staged(out);  // the folder takes no new file
  out->fd = fd;
  if (!take_over_owner(fd, st) && !out->whole) {
    drop_new_file(out);
    return open_staged(out);
  }
  if (::fchmod(fd, st.st_mode & 07777) != 0) {
    drop_new_file(out);
    return -1;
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
  // In the first folder of the plan's list that takes a file.
  const int fd = workfile_create_in_list(out->stage_folders, kStagePrefix);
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

int output_write_at(OutputFile* out, uint64_t offset, const void* data, size_t n) {
  if (output_before_write(out) != 0) return -1;
  if (out->reserving && stage_open(out) && reserve_to(out, offset + n) != 0) {
    out->stage_failed = 0;
    return -1;
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t done = 0; done < n;) {
    const ssize_t put = file_pwrite(out->fd, bytes + done, n - done, static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = ENOSPC;
      if (out->way == OUTPUT_STAGED && errno != ESPIPE) out->stage_failed = 1;
      return -1;
    }
    done += static_cast<size_t>(put);
  }
  return 0;
}

int64_t output_free_bytes(const OutputFile* out) {
  return file_free_bytes_fd(out->way == OUTPUT_STAGED ? out->target_fd : out->fd);
}

int output_commit(OutputFile* out) {
  if (out->fd < 0) {
    errno = EBADF;
    return -1;
  }
  if (out->way == OUTPUT_STAGED || out->way == OUTPUT_IN_PLACE) {
    if (output_seal(out) != 0) {
      const int err = errno;
      output_discard(out);
      errno = err;
      return -1;
    }
    return output_publish(out);
  }
  int err = seal_new_file(out);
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

int output_seal(OutputFile* out) {
  if (out->step != OUTPUT_WRITING || out->fd < 0) {
    errno = out->step != OUTPUT_WRITING ? EINVAL : EBADF;
    return -1;
  }
  int err = 0;
  if (out->way == OUTPUT_STAGED) {
    err = seal_staged(out);
  } else if (out->way == OUTPUT_IN_PLACE) {
    // Nothing to name: the file is what it will be once cut (if the run
    // wrote nothing) and closed.
    if (output_before_write(out) != 0) err = errno;
    if (file_close(out->fd) != 0 && err == 0) err = errno;
    out->fd = -1;
  } else {
    err = seal_new_file(out);
  }
  if (err != 0) {
    errno = err;
    return -1;
  }
  out->step = OUTPUT_SEALED;
  return 0;
}

int output_stand_by(OutputFile* out) {
  if (out->step != OUTPUT_SEALED) {
    errno = EINVAL;
    return -1;
  }
  if (out->way == OUTPUT_ANONYMOUS || out->way == OUTPUT_NAMED_TEMP) {
    if (out->way == OUTPUT_ANONYMOUS && link_temporarily(out) != 0) return -1;
    out->way = OUTPUT_NAMED_TEMP;
    const int closed = file_close(out->fd);
    out->fd = -1;
    // A close that reports a failed write: the file is not what was written.
    if (closed != 0) return -1;
  }
  out->step = OUTPUT_STANDING_BY;
  return 0;
}

int output_publish(OutputFile* out) {
  if (out->step == OUTPUT_SEALED && output_stand_by(out) != 0) {
    const int err = errno;
    output_discard(out);
    errno = err;
    return -1;
  }
  if (out->step != OUTPUT_STANDING_BY) {
    errno = EINVAL;
    return -1;
  }
  int err = 0;
  if (out->way == OUTPUT_STAGED) {
    if (!out->copied) {
      signal_hold_begin();
      err = copy_over_target(out);
      signal_hold_end();
    }
    close_staged(out);
  } else if (out->way == OUTPUT_NAMED_TEMP && rename_over_target(out) != 0) {
    err = errno;
  }
  out->step = OUTPUT_WRITING;
  out->way = 0;
  errno = err;
  return err == 0 ? 0 : -1;
}

int output_commit_together(OutputFile* const* outs, size_t count, size_t* failed, size_t* named) {
  *failed = count;
  *named = 0;
  int err = 0;
  auto note = [&](size_t i, int e) {
    err = e;
    *failed = i;
  };
  for (size_t i = 0; i < count && err == 0; ++i) {
    if (output_seal(outs[i]) != 0) note(i, errno);
  }
  if (err != 0) {
    for (size_t i = 0; i < count; ++i) output_discard(outs[i]);
    errno = err;
    return -1;
  }
  // While the list takes its place (the copies over the files written in
  // place, then the temporary names, then the renames) the stop signals
  // wait: once one file of the list is new, only the whole new list is a
  // result, and no signal leaves a temporary name beside a file.
  signal_hold_begin();
  for (size_t i = 0; i < count && err == 0; ++i) {
    if (outs[i]->way == OUTPUT_STAGED) {
      const int copy_err = copy_over_target(outs[i]);
      if (copy_err != 0) note(i, copy_err);
    }
  }
  for (size_t i = 0; i < count && err == 0; ++i) {
    if (output_stand_by(outs[i]) != 0) note(i, errno);
  }
  for (size_t i = 0; i < count; ++i) {
    if (err != 0) {
      output_discard(outs[i]);
      continue;
    }
    if (output_publish(outs[i]) != 0) {
      note(i, errno);
    } else {
      *named = i + 1;
    }
  }
  signal_hold_end();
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
  out->way = 0;
  out->step = OUTPUT_WRITING;
  errno = err;
}
