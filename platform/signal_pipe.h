// Signals into an event loop, by the self-pipe pattern: the handler only
// writes one byte to a pipe (a call safe inside a handler), and the loop
// watches the pipe's reading end like any other descriptor and does the
// real work in ordinary code.
//
//   signal_pipe_open(signal_numbers, count)
//       catches the signals (signal_catch of signals.h) with a handler that
//       writes a byte to the process's signal pipe, made at the first call
//       (non-blocking, close-on-exec at both ends). Returns the reading
//       end, the same at every call, or -1 with errno when the pipe cannot
//       be made or a signal cannot be caught.
//   signal_pipe_drain(fd)
//       reads away every byte waiting in the pipe, without waiting for
//       more; the loop calls it each time the descriptor is readable.
#pragma once

#include <cstddef>

int signal_pipe_open(const int* signal_numbers, size_t count);
void signal_pipe_drain(int fd);
