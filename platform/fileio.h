// The file door: every file access of the engine, the plug-ins and the
// commands goes through these functions, so that tests can make a write fail
// part-way, a read fail or a disk fill up.
//
// Each function behaves as the system call it names (same arguments, same
// result, errno set on failure), except where a signal or another process
// is involved (file_wait.h):
//   - file_read and file_write of a pipe, FIFO, socket or terminal wait in
//     poll together with the signal pipe, never inside the call; a wait a
//     noted signal ends fails with ECANCELED; file_write carries at most
//     FILE_WAIT_WRITE_PIECE bytes there (a short write, as pipes allow);
//   - every call that fails with EINTR after a signal was noted fails with
//     ECANCELED instead, so a retry loop after EINTR ends;
//   - a 0-byte file_read or file_pread of a regular file that file_open
//     opened for reading only fails with ESTALE when the file is now
//     shorter than at its open;
//   - file_open of a FIFO for reading does not wait for a writer (its
//     first read does).
// The calls pass through the table of
// function pointers of file_ops.h; file_ops_install() replaces the table for
// fault injection and returns the one it replaced. The environment variable DVX_FAULT_INJECT
// (fault_inject.h) does the same in every deliverable's copy of this door
// at once: file_open, file_mkstemps and file_open_anonymous read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "platform/file_ops.h"


int file_open(const char* path, int flags, mode_t mode = 0666);
// mkstemps through the table: makes and opens (read-write, mode 0600,
// close-on-exec) a new file from templ (its XXXXXX replaced in place). The
// one way the suite makes a file of a unique name (work files, the
// temporaries of outputs where a file system has no files without a
// name).
int file_mkstemps(char* templ, int suffix_length);
// A new file without a name (O_TMPFILE) in `folder`, through the table:
// read-write, close-on-exec, `mode` less the umask. It takes a name only
// through file_link_anonymous; closed without one, it is gone, whatever
// ends the process. `for_path` names the file for the fault table (the
// name it will take, or the one messages give it). -1 with errno; see
// file_anonymous_unsupported.
int file_open_anonymous(const char* folder, const char* for_path, mode_t mode);
// Gives a file from file_open_anonymous the name `path`: 0, or -1 with
// errno (EEXIST when the name is taken).
int file_link_anonymous(int fd, const char* path);
// True for the errors with which a file system (or an old kernel) refuses
// files without a name: the caller then makes a named file instead.
bool file_anonymous_unsupported(int err);
int file_close(int fd);
ssize_t file_read(int fd, void* buf, size_t n);
ssize_t file_write(int fd, const void* buf, size_t n);
ssize_t file_pread(int fd, void* buf, size_t n, off_t offset);
ssize_t file_pwrite(int fd, const void* buf, size_t n, off_t offset);
off_t file_lseek(int fd, off_t offset, int whence);
int file_ftruncate(int fd, off_t length);
int file_fstat(int fd, struct stat* st);
int file_stat(const char* path, struct stat* st);
int file_unlink(const char* path);
// fdatasync(2): the file's bytes on the device before the call returns;
// retried when interrupted (until a signal is noted: ECANCELED).
int file_sync_data(int fd);
// rename(2).
int file_rename(const char* from, const char* to);
// mkdir(2) (not a call of the table: no test needs a folder that fails).
int file_make_folder(const char* path, mode_t mode);
int file_fstatvfs(int fd, struct statvfs* st);
int file_statvfs(const char* path, struct statvfs* st);

// Reads until n bytes, end of file or an error; EINTR is retried (until a
// signal is noted: ECANCELED). Returns the bytes read (less than n only at
// end of file) or -1.
ssize_t file_read_full(int fd, void* buf, size_t n);
// Writes all n bytes, retrying EINTR (until a signal is noted: ECANCELED)
// and short writes. Returns n, or -1 with
// errno and the bytes that did reach the file in *written (may be nullptr).
ssize_t file_write_full(int fd, const void* buf, size_t n, size_t* written);
// Copies n bytes of `from` at from_offset to `to` at to_offset with
// file_pread and file_pwrite (neither file's position moves), a mebibyte
// at a time, retrying EINTR (until a signal is noted: ECANCELED) and short
// writes. 0, or -1 with errno: EIO when `from` ends before n bytes,
// ENOSPC when a write takes nothing, else the failed call's.
int file_copy_range(int from, uint64_t from_offset, int to, uint64_t to_offset, uint64_t n);

// Gives back the file system's blocks (and cached pages) of [offset,
// offset + n) of a file whose bytes there are no longer needed: they read
// as zeros afterwards and the file keeps its size. Only a saving of space
// and memory, never needed for correctness: a file system that cannot do
// it is left as it is. Not a call of the table: nothing depends on it
// succeeding.
void file_discard_range(int fd, uint64_t offset, uint64_t n);

// Asks the system to bring [offset, offset + n) of a file into its page
// cache now (readahead(2)). Where the file has no bytes yet (a hole within
// its size) that makes cleared pages, ready to be written over. Only a
// hint: false when the system cannot do it for this file (nothing is
// changed then). Not a call of the table: nothing depends on it.
bool file_prefetch(int fd, uint64_t offset, uint64_t n);

// Sets a file's size (ftruncate(2)), for a file whose bytes past the
// longest write are a hole nobody reads: growing it adds a hole, cutting
// back to the longest write's end removes it. Not a call of the table:
// the hole takes no room on the device, and the table's rules that fill a
// device must not count it (a cut-back gives bytes back to them).
bool file_set_hole_size(int fd, uint64_t size);

// The largest configuration file the suite reads (registry store, profile
// and INI files, argument and procedure files): 16 MiB. Real ones are a few
// kilobytes; a larger one is a mistake (or /dev/zero) that would only eat
// memory.
constexpr uint64_t FILE_CONFIG_MAX_BYTES = uint64_t{16} << 20;

// Opens an existing file for reading (close-on-exec) only when it is a
// regular file of at most max_bytes bytes. A FIFO or a device is never
// waited on: it is opened without blocking and refused. Returns the
// descriptor (st, when given, holds its attributes), or -1 with errno:
// the open's error, EISDIR for a folder, EINVAL for any other file that is
// not regular, EFBIG when it is larger than max_bytes.
int file_open_regular(const char* path, uint64_t max_bytes, struct stat* st = nullptr);

// Reads the whole file at path into *out: a regular file of at most
// FILE_CONFIG_MAX_BYTES bytes (file_read_regular of regular_file.h with
// FILE_WHOLE). Returns 0, or -1 with errno (out is then empty).
int file_read_contents(const char* path, std::string* out);

// The permission bits a new file gets: 0666 less the process's
// file-creation mask (read without changing it).
mode_t file_default_mode();

// Free bytes for an unprivileged user on the file system of fd (or path).
// -1 on failure.
int64_t file_free_bytes_fd(int fd);
int64_t file_free_bytes(const char* path);
