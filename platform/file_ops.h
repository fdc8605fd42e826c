// The table of the file door: one function pointer per system call that the
// suite's file access goes through (fileio.h). The table in use starts as
// the plain system calls; a test, or the fault injection of
// fault_inject.h, installs another to make writes, reads or opens fail.
//
//   file_ops          the table in use (never nullptr)
//   file_ops_install  installs a table, nullptr restores the system calls;
//                     answers the table it replaced
//   file_ops_system   the table of plain system calls
#pragma once

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

struct FileOps {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* buf, size_t n);
  ssize_t (*write)(int fd, const void* buf, size_t n);
  ssize_t (*pread)(int fd, void* buf, size_t n, off_t offset);
  ssize_t (*pwrite)(int fd, const void* buf, size_t n, off_t offset);
  off_t (*lseek)(int fd, off_t offset, int whence);
  int (*ftruncate)(int fd, off_t length);
  int (*fstat)(int fd, struct stat* st);
  int (*stat)(const char* path, struct stat* st);
  int (*unlink)(const char* path);
  int (*fstatvfs)(int fd, struct statvfs* st);
  int (*statvfs)(const char* path, struct statvfs* st);
  // mkstemps, the file opened close-on-exec (mkostemps with O_CLOEXEC)
  int (*mkstemps)(char* templ, int suffix_length);
  // A new file without a name in `folder` (open with O_TMPFILE, read-write,
  // close-on-exec, `mode` less the umask). `for_path` is the name the file
  // is meant to have once complete, or the name that stands for it in
  // messages: the system ignores it, a fault table matches its rules
  // against it as it would against the path of an open.
  int (*open_anonymous)(const char* folder, const char* for_path, mode_t mode);
  // Gives a file opened by open_anonymous the name `path` (linkat); EEXIST
  // when the name is taken.
  int (*link_fd)(int fd, const char* path);
  // The file's bytes (and what reading them back needs) on the device.
  int (*fdatasync)(int fd);
  int (*rename)(const char* from, const char* to);
};

// The table in use (never nullptr).
const FileOps* file_ops();
// Installs a table (nullptr restores the system calls); returns the old one.
const FileOps* file_ops_install(const FileOps* ops);
// The table of plain system calls.
const FileOps* file_ops_system();
