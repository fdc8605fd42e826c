// Signals into an event loop and into every wait, by the self-pipe
// pattern: the handler only writes one byte to a pipe (a call safe inside
// a handler), and whoever waits watches the pipe's reading end like any
// other descriptor and does the real work in ordinary code.
//
// The pipe belongs to the process, not to one copy of this layer: the
// command, the engine library and each plug-in carry a copy of their own,
// and a wait inside a plug-in must see a signal the command's handler
// noted. The copy that makes the pipe names it in the environment
// variable DVX_SIGNAL_PIPE (its descriptor, device and inode), where every
// other copy finds it; a program started from this one inherits the
// variable but not the pipe (close-on-exec), and the device and inode tell
// it so.
//
// A byte stays in the pipe until someone drains it: while it is there,
// every wait that watches the pipe ends at once (signal_pipe_pending is
// the flag a loop reads).
//
//   signal_pipe_open(signal_numbers, count)
//       signal_pipe_make, then catches the signals (signal_catch of
//       signals.h) with a handler that writes a byte to the pipe. Returns
//       the reading end, the same at every call, or -1 with errno when the
//       pipe cannot be made or a signal cannot be caught.
//   signal_pipe_make()
//       makes the process's signal pipe at the first call (non-blocking,
//       close-on-exec at both ends) and names it for the other copies.
//       Returns the reading end, or -1 with errno.
//   signal_pipe_note()
//       writes one byte into the pipe this copy made; nothing when it made
//       none. Safe inside a handler, errno kept: for a handler that does
//       more than note the signal.
//   signal_pipe_reader()
//       the reading end of the process's signal pipe as this copy finds
//       it: its own, else the one the variable names when it is that pipe;
//       -1 when the process has none.
//   signal_pipe_pending()
//       true when a byte waits in the pipe (a signal was noted and nobody
//       drained it since); false when there is no pipe.
//   signal_pipe_drain(fd)
//       reads away every byte waiting in the pipe, without waiting for
//       more; the loop calls it each time the descriptor is readable.
#pragma once

#include <cstddef>

// Name of the variable that names the pipe.
constexpr const char kSignalPipeVariable[] = "DVX_SIGNAL_PIPE";

int signal_pipe_open(const int* signal_numbers, size_t count);
int signal_pipe_make();
void signal_pipe_note();
int signal_pipe_reader();
bool signal_pipe_pending();
void signal_pipe_drain(int fd);
