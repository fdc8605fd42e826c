// The table of the file door: the plain system calls and the table in use
// (file_ops.h).
#include "platform/file_ops.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

int sys_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int sys_close(int fd) { return ::close(fd); }
ssize_t sys_read(int fd, void* buf, size_t n) { return ::read(fd, buf, n); }
ssize_t sys_write(int fd, const void* buf, size_t n) { return ::write(fd, buf, n); }
ssize_t sys_pread(int fd, void* buf, size_t n, off_t offset) { return ::pread(fd, buf, n, offset); }
ssize_t sys_pwrite(int fd, const void* buf, size_t n, off_t offset) {
  return ::pwrite(fd, buf, n, offset);
}
off_t sys_lseek(int fd, off_t offset, int whence) { return ::lseek(fd, offset, whence); }
int sys_ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int sys_fstat(int fd, struct stat* st) { return ::fstat(fd, st); }
int sys_stat(const char* path, struct stat* st) { return ::stat(path, st); }
int sys_unlink(const char* path) { return ::unlink(path); }
int sys_fstatvfs(int fd, struct statvfs* st) { return ::fstatvfs(fd, st); }
int sys_statvfs(const char* path, struct statvfs* st) { return ::statvfs(path, st); }
// Close-on-exec from the start: a program the suite starts (a COBOL
// run-time helper, a shell the user's exit runs) never inherits a work file
// or an output's temporary.
int sys_mkstemps(char* templ, int suffix_length) { return ::mkostemps(templ, suffix_length, O_CLOEXEC); }
int sys_open_anonymous(const char* folder, const char* /*for_path*/, mode_t mode) {
  return ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
}
// The descriptor's /proc name works for every caller; AT_EMPTY_PATH needs
// a privilege on older kernels, so it is only the second way (for a
// process without /proc).
int sys_link_fd(int fd, const char* path) {
  char proc[48];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  if (::linkat(AT_FDCWD, proc, AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != ENOENT) return -1;
  struct stat st;
  if (::stat(proc, &st) == 0) return -1;  // /proc is there: the ENOENT is the target folder's
  return ::linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH);
}

int sys_fdatasync(int fd) { return ::fdatasync(fd); }
int sys_rename(const char* from, const char* to) { return ::rename(from, to); }

const FileOps kSystemOps = {
    sys_open,   sys_close,  sys_read,      sys_write, sys_pread,
    sys_pwrite, sys_lseek,  sys_ftruncate, sys_fstat, sys_stat,
    sys_unlink, sys_fstatvfs, sys_statvfs, sys_mkstemps, sys_open_anonymous,
    sys_link_fd, sys_fdatasync, sys_rename,
};

// The table in use. Installed by tests before the code under test runs; the
// atomic only keeps a concurrent reader from seeing a torn pointer.
std::atomic<const FileOps*> g_ops{&kSystemOps};

}  // namespace

const FileOps* file_ops() { return g_ops.load(std::memory_order_acquire); }

const FileOps* file_ops_install(const FileOps* ops) {
  return g_ops.exchange(ops ? ops : &kSystemOps, std::memory_order_acq_rel);
}

const FileOps* file_ops_system() { return &kSystemOps; }
