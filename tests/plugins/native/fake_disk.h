// A fault-injecting file door for the native plug-in's tests. Installed
// through file_ops_install, it passes every call to the system except
// where a test asks for trouble:
//   - volumes: a file opened under a path with a capacity (or made without
//     a name for that path) lives on a volume of that many bytes. A write
//     past the capacity is short (it fills the volume) and the next one
//     fails with ENOSPC, as Linux does; in
//     all_or_nothing mode a write that does not fit fails whole. fstatvfs
//     on such a file reports the bytes still free (or fails on request);
//   - requests larger than nomem_above fail with ENOMEM;
//   - read_errno / write_errno make every read or write fail.
#pragma once

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <vector>

#include "platform/fileio.h"

namespace ntfs_test {

struct FakeDisk {
  std::map<std::string, uint64_t> capacity_by_path;  // volume size per file path (bytes)
  std::map<int, uint64_t> capacity_by_fd;            // the same per open descriptor
  bool all_or_nothing = false;   // a write that does not fit fails whole
  bool statvfs_fails = false;    // fstatvfs fails with EIO
  uint64_t nomem_above = 0;      // reads and writes above this many bytes fail with ENOMEM; 0 never
  int read_errno = 0;            // every read fails with it; 0 none
  int write_errno = 0;           // every write fails with it; 0 none
  std::vector<size_t> write_requests;  // sizes of the writes asked for
};

inline FakeDisk*& fake_disk() {
  static FakeDisk* disk = nullptr;
  return disk;
}

inline uint64_t fake_free(int fd, uint64_t capacity) {
  struct stat st;
  if (file_ops_system()->fstat(fd, &st) != 0) return 0;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  return size < capacity ? capacity - size : 0;
}

inline int fake_open(const char* path, int flags, mode_t mode) {
  const int fd = file_ops_system()->open(path, flags, mode);
  FakeDisk* d = fake_disk();
  if (fd >= 0 && d != nullptr) {
    auto it = d->capacity_by_path.find(path);
    if (it != d->capacity_by_path.end()) d->capacity_by_fd[fd] = it->second;
  }
  return fd;
}

// An output is made as a file without a name, for the name it will take:
// the volume goes by that name.
inline int fake_open_anonymous(const char* folder, const char* for_path, mode_t mode) {
  const int fd = file_ops_system()->open_anonymous(folder, for_path, mode);
  FakeDisk* d = fake_disk();
  if (fd >= 0 && d != nullptr && for_path != nullptr) {
    auto it = d->capacity_by_path.find(for_path);
    if (it != d->capacity_by_path.end()) d->capacity_by_fd[fd] = it->second;
  }
  return fd;
}

inline int fake_close(int fd) {
  if (FakeDisk* d = fake_disk()) d->capacity_by_fd.erase(fd);
  return file_ops_system()->close(fd);
}

inline ssize_t fake_read(int fd, void* buf, size_t n) {
  FakeDisk* d = fake_disk();
  if (d != nullptr && d->read_errno != 0) {
    errno = d->read_errno;
    return -1;
  }
  if (d != nullptr && d->nomem_above != 0 && n > d->nomem_above) {
    errno = ENOMEM;
    return -1;
  }
  return file_ops_system()->read(fd, buf, n);
}

inline ssize_t fake_write(int fd, const void* buf, size_t n) {
  FakeDisk* d = fake_disk();
  if (d == nullptr) return file_ops_system()->write(fd, buf, n);
  d->write_requests.push_back(n);
  if (d->write_errno != 0) {
    errno = d->write_errno;
    return -1;
  }
  if (d->nomem_above != 0 && n > d->nomem_above) {
    errno = ENOMEM;
    return -1;
  }
  auto it = d->capacity_by_fd.find(fd);
  if (it != d->capacity_by_fd.end()) {
    const uint64_t room = fake_free(fd, it->second);
    if (room == 0 || (n > room && d->all_or_nothing)) {
      errno = ENOSPC;
      return -1;
    }
    if (n > room) n = static_cast<size_t>(room);
  }
  return file_ops_system()->write(fd, buf, n);
}

inline int fake_fstatvfs(int fd, struct statvfs* st) {
  FakeDisk* d = fake_disk();
  if (d != nullptr && d->statvfs_fails) {
    errno = EIO;
    return -1;
  }
  if (d != nullptr) {
    auto it = d->capacity_by_fd.find(fd);
    if (it != d->capacity_by_fd.end()) {
      std::memset(st, 0, sizeof *st);
      st->f_bsize = 1;
      st->f_frsize = 1;
      st->f_bavail = st->f_bfree = fake_free(fd, it->second);
      return 0;
    }
  }
  return file_ops_system()->fstatvfs(fd, st);
}

// Installs the fake door for the guard's lifetime.
class ScopedFakeDisk {
 public:
  ScopedFakeDisk() {
    ops_ = *file_ops_system();
    ops_.open = fake_open;
    ops_.open_anonymous = fake_open_anonymous;
    ops_.close = fake_close;
    ops_.read = fake_read;
    ops_.write = fake_write;
    ops_.fstatvfs = fake_fstatvfs;
    fake_disk() = &disk;
    previous_ = file_ops_install(&ops_);
  }
  ~ScopedFakeDisk() {
    file_ops_install(previous_);
    fake_disk() = nullptr;
  }
  ScopedFakeDisk(const ScopedFakeDisk&) = delete;
  ScopedFakeDisk& operator=(const ScopedFakeDisk&) = delete;

  FakeDisk disk;

 private:
  FileOps ops_{};
  const FileOps* previous_ = nullptr;
};

}  // namespace ntfs_test
