// Descriptors that can block, the waits on them, and inputs that shrink.
//
// A read from a pipe, a FIFO, a socket or a terminal, or a write into one,
// can wait for ever on the other side, and a signal that asks the program
// to stop must still end it, in whichever thread the wait is. So the file
// door (fileio.h) never lets such a descriptor wait inside read or write:
// it waits with poll on the descriptor and on the process's signal pipe
// (signal_pipe.h), and reads or writes only once the descriptor is ready,
// which then returns at once. A wait that a noted signal ends fails with
// ECANCELED: the caller takes it as a cancel, never as a read or write
// error. Where the descriptor is ready, the read or write goes ahead even
// after a signal (a terminal still shows the last messages). Regular
// files, folders and other devices are never waited on: their reads and
// writes are not interrupted.
//
// What a descriptor is, is decided once per open with fstat: when the door
// opens it, or, for one the door did not open (standard input and output),
// the first time it is read or written; the door forgets it at its close.
// Each copy of this layer (command, engine, each plug-in) keeps its own
// record of the descriptors, for descriptors below 4096; above, the kind
// is decided afresh at each call.
//
// For a regular file the door opened by name for reading only, it also
// keeps the size seen at the open: a read that finds the end of such a
// file looks at the size again, and a file now shorter than it was (cut
// by another process while it was read) is a read error, not a short
// input; a file whose size is unchanged ends there as it always did
// (files such as those of sysfs report a size larger than their content).
//
//   file_kind_opened(fd, flags)   the door opened fd with these flags: its
//                                 kind (and a named input's size) now
//   file_kind_made(fd)            the door made a new regular file (work
//                                 file, output): never waits
//   file_kind_closed(fd)          the door closed fd: forgotten
//   file_may_block(fd)            true for a pipe, FIFO, socket, terminal
//   file_end_check(fd)            at a 0-byte read: 0 for a true end of the
//                                 file; -1 with ESTALE for a named input
//                                 now shorter than at its open
//   file_wait_ready(fd, events)   waits until fd is ready for events
//                                 (POLLIN, POLLOUT) or a signal is noted:
//                                 0 ready (also when poll reports an error
//                                 or a hang-up, which the read or write
//                                 then tells); -1 with ECANCELED when a
//                                 noted signal ended the wait; -1 with
//                                 poll's errno otherwise (EINTR is waited
//                                 through: the signal pipe tells whether
//                                 it was a signal to stop)
//   file_wait_signal(ms)          sleeps up to ms milliseconds, less when
//                                 a signal is noted: true when one is
//   file_interrupted_call()       after a call that failed with EINTR: a
//                                 noted signal turns it into ECANCELED
//                                 (true: do not retry); false: retry.
//                                 Every retry loop after EINTR asks it, so
//                                 an EINTR that keeps coming ends once a
//                                 signal asks for the end
//   file_open_writer(path, flags, mode)
//                                 file_open, except that a FIFO is opened
//                                 for writing only, without blocking, and
//                                 tried again every 50 ms until a reader
//                                 has it open; a noted signal ends the
//                                 wait (-1, ECANCELED). The FIFO's
//                                 descriptor blocks again once open (the
//                                 door's waits keep it interruptible).
//                                 Any other path: file_open as it is.
#pragma once

#include <cstddef>
#include <sys/types.h>

void file_kind_opened(int fd, int flags);
void file_kind_made(int fd);
void file_kind_closed(int fd);
bool file_may_block(int fd);
int file_end_check(int fd);
int file_wait_ready(int fd, short events);
bool file_wait_signal(int milliseconds);
bool file_interrupted_call();
int file_open_writer(const char* path, int flags, mode_t mode);

// The most a write into a descriptor that can block carries at a time:
// a pipe that poll calls writable has room for this much, so the write
// never waits.
constexpr size_t FILE_WAIT_WRITE_PIECE = 4096;
