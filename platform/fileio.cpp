// The file door. Every file call of the suite passes through the table of
// function pointers of file_ops.h, so that a test can swap in a table whose
// write fails after N bytes, whose read reports EIO or whose disk is full,
// and watch the caller cope.
//
// The *_full helpers loop over short transfers and EINTR, which the system
// calls may return at any time; the free-space helpers answer from
// statvfs (blocks available to an unprivileged user).
//
// Reads and writes of a descriptor that can block (a pipe, FIFO, socket
// or terminal) wait in poll, with the signal pipe, before the call
// (file_wait.h); a write there carries at most FILE_WAIT_WRITE_PIECE
// bytes, which a ready pipe always takes. A call that fails with EINTR
// once a signal is noted fails with ECANCELED instead, so that no retry
// loop goes on for ever. A 0-byte read of a named input asks whether the
// file shrank (file_end_check). An open for reading of a FIFO is made
// without blocking: the first read waits for a writer instead, where a
// signal can end the wait.
#include "platform/fileio.h"

#include "platform/fault_inject.h"
#include "platform/file_wait.h"
#include "platform/regular_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

int64_t free_bytes_of(const struct statvfs& st) {
  return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

// A call's answer as the door gives it: EINTR after a noted signal is a
// cancel (ECANCELED).
inline ssize_t answered(ssize_t rc) {
  if (rc < 0 && errno == EINTR) file_interrupted_call();
  return rc;
}

// A read's answer: at its end, a named input that shrank is an error.
inline ssize_t read_answered(int fd, ssize_t got, size_t n) {
  if (got == 0 && n > 0 && file_end_check(fd) != 0) return -1;
  return answered(got);
}

// True when an open for reading names a FIFO, whose plain open would wait
// for a writer inside the kernel.
bool fifo_to_read(const char* path, int flags) {
  if ((flags & O_ACCMODE) != O_RDONLY || (flags & O_NONBLOCK) != 0 || path == nullptr) return false;
  struct stat st;
  return ::stat(path, &st) == 0 && S_ISFIFO(st.st_mode);
}

}  // namespace

// Opens are rare (a file, not a record, at a time): they are where the
// fault-injection variable is looked at, so reads and writes never pay.
int file_open(const char* path, int flags, mode_t mode) {
  fault_inject_refresh();
  const bool fifo = fifo_to_read(path, flags);
  const int fd = file_ops()->open(path, fifo ? flags | O_NONBLOCK : flags, mode);
  if (fd < 0) return -1;
  if (fifo) {
    const int now = ::fcntl(fd, F_GETFL);
    if (now != -1) ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
  }
  file_kind_opened(fd, flags);
  return fd;
}
int file_mkstemps(char* templ, int suffix_length) {
  fault_inject_refresh();
  const int fd = file_ops()->mkstemps(templ, suffix_length);
  if (fd >= 0) file_kind_made(fd);
  return fd;
}
int file_open_anonymous(const char* folder, const char* for_path, mode_t mode) {
  fault_inject_refresh();
  const int fd = file_ops()->open_anonymous(folder, for_path, mode);
  if (fd >= 0) file_kind_made(fd);
  return fd;
}
int file_link_anonymous(int fd, const char* path) { return file_ops()->link_fd(fd, path); }
// EOPNOTSUPP: the file system has no such files; EISDIR or EINVAL: a
// kernel that does not know the flag (it reads it as O_DIRECTORY).
bool file_anonymous_unsupported(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }
int file_close(int fd) {
  // Forgotten first: once closed, the number may be another thread's.
  file_kind_closed(fd);
  return file_ops()->close(fd);
}
ssize_t file_read(int fd, void* buf, size_t n) {
  if (file_may_block(fd)) {
    for (;;) {
      if (file_wait_ready(fd, POLLIN) != 0) return -1;
      const ssize_t got = file_ops()->read(fd, buf, n);
      // Another reader of the same pipe took the bytes first, on a
      // descriptor set non-blocking: wait again.
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      return answered(got);
    }
  }
  return read_answered(fd, file_ops()->read(fd, buf, n), n);
}
ssize_t file_write(int fd, const void* buf, size_t n) {
  if (file_may_block(fd)) {
    const size_t piece = n < FILE_WAIT_WRITE_PIECE ? n : FILE_WAIT_WRITE_PIECE;
    for (;;) {
      if (file_wait_ready(fd, POLLOUT) != 0) return -1;
      const ssize_t put = file_ops()->write(fd, buf, piece);
      if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      return answered(put);
    }
  }
  return answered(file_ops()->write(fd, buf, n));
}
ssize_t file_pread(int fd, void* buf, size_t n, off_t offset) {
  return read_answered(fd, file_ops()->pread(fd, buf, n, offset), n);
}
ssize_t file_pwrite(int fd, const void* buf, size_t n, off_t offset) {
  return answered(file_ops()->pwrite(fd, buf, n, offset));
}
off_t file_lseek(int fd, off_t offset, int whence) { return file_ops()->lseek(fd, offset, whence); }
int file_ftruncate(int fd, off_t length) { return file_ops()->ftruncate(fd, length); }
int file_fstat(int fd, struct stat* st) { return file_ops()->fstat(fd, st); }
int file_stat(const char* path, struct stat* st) { return file_ops()->stat(path, st); }
int file_unlink(const char* path) { return file_ops()->unlink(path); }
int file_sync_data(int fd) {
  int rc;
  do {
    rc = file_ops()->fdatasync(fd);
  } while (rc != 0 && errno == EINTR && !file_interrupted_call());
  return rc;
}
int file_rename(const char* from, const char* to) { return file_ops()->rename(from, to); }
int file_fstatvfs(int fd, struct statvfs* st) { return file_ops()->fstatvfs(fd, st); }
int file_statvfs(const char* path, struct statvfs* st) { return file_ops()->statvfs(path, st); }
int file_make_folder(const char* path, mode_t mode) { return ::mkdir(path, mode); }

ssize_t file_read_full(int fd, void* buf, size_t n) {
  char* p = static_cast<char*>(buf);
  size_t done = 0;
  while (done < n) {
    ssize_t got = file_read(fd, p + done, n - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;  // end of file
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

ssize_t file_write_full(int fd, const void* buf, size_t n, size_t* written) {
  const char* p = static_cast<const char*>(buf);
  size_t done = 0;
  while (done < n) {
    ssize_t put = file_write(fd, p + done, n - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      if (written) *written = done;
      return -1;
    }
    if (put == 0) {
      // A write that takes nothing and reports no error would loop for
      // ever; the only cause in practice is a full device.
      if (written) *written = done;
      errno = ENOSPC;
      return -1;
    }
    done += static_cast<size_t>(put);
  }
  if (written) *written = done;
  return static_cast<ssize_t>(done);
}

int file_copy_range(int from, uint64_t from_offset, int to, uint64_t to_offset, uint64_t n) {
  constexpr uint64_t kCopyBytes = uint64_t{1} << 20;
  std::vector<char> buffer(static_cast<size_t>(n < kCopyBytes ? n : kCopyBytes));
  for (uint64_t at = 0; at < n;) {
    const size_t want = static_cast<size_t>(n - at < buffer.size() ? n - at : buffer.size());
    const ssize_t got = file_pread(from, buffer.data(), want, static_cast<off_t>(from_offset + at));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) {
      errno = EIO;  // the source is shorter than it said
      return -1;
    }
    for (size_t done = 0; done < static_cast<size_t>(got);) {
      const ssize_t put = file_pwrite(to, buffer.data() + done, static_cast<size_t>(got) - done,
                                      static_cast<off_t>(to_offset + at + done));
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

int64_t file_free_bytes_fd(int fd) {
  struct statvfs st;
  if (file_fstatvfs(fd, &st) != 0) return -1;
  return free_bytes_of(st);
}

int64_t file_free_bytes(const char* path) {
  struct statvfs st;
  if (file_statvfs(path, &st) != 0) return -1;
  return free_bytes_of(st);
}

namespace {

// The process's file-creation mask, read without changing it (umask() can
// only be read by setting it, which would race with other threads).
mode_t current_umask() {
  int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 022;
  char text[4096];
  ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return 022;
  text[n] = '\0';
  const char* p = std::strstr(text, "\nUmask:");
  if (!p) return 022;
  return static_cast<mode_t>(std::strtoul(p + 7, nullptr, 8) & 0777);
}

}  // namespace

mode_t file_default_mode() { return 0666 & ~current_umask(); }

int file_open_regular(const char* path, uint64_t max_bytes, struct stat* st_out) {
  int fd = file_open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  int err = 0;
  if (file_fstat(fd, &st) != 0) {
    err = errno;
  } else if (S_ISDIR(st.st_mode)) {
    err = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    err = EINVAL;
  } else if (static_cast<uint64_t>(st.st_size) > max_bytes) {
    err = EFBIG;
  } else {
    // Plain blocking reads from here on (a regular file never blocks, but
    // the flag would stay with the descriptor).
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  if (err != 0) {
    file_close(fd);
    errno = err;
    return -1;
  }
  if (st_out != nullptr) *st_out = st;
  return fd;
}

int file_read_contents(const char* path, std::string* out) {
  return file_read_regular(path, FILE_CONFIG_MAX_BYTES, FILE_WHOLE, out);
}

bool file_prefetch(int fd, uint64_t offset, uint64_t n) {
  if (n == 0 || offset > static_cast<uint64_t>(INT64_MAX) - n) return false;
  return readahead(fd, static_cast<off64_t>(offset), static_cast<size_t>(n)) == 0;
}

bool file_set_hole_size(int fd, uint64_t size) {
  if (size > static_cast<uint64_t>(INT64_MAX)) return false;
  int rc;
  do {
    rc = ::ftruncate(fd, static_cast<off_t>(size));
  } while (rc != 0 && errno == EINTR && !file_interrupted_call());
  return rc == 0;
}

void file_discard_range(int fd, uint64_t offset, uint64_t n) {
  if (n == 0 || offset > static_cast<uint64_t>(INT64_MAX) - n) return;
  (void)fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset), static_cast<off_t>(n));
}
