// Signals into an event loop (signal_pipe.h). A full pipe loses nothing
// that matters: the bytes already waiting wake the loop all the same.
#include "platform/signal_pipe.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/signals.h"

namespace {

int g_pipe[2] = {-1, -1};

void on_signal(int) {
  const int saved = errno;  // the interrupted code may be reading errno
  const char byte = 1;
  ssize_t n = ::write(g_pipe[1], &byte, 1);
  (void)n;
  errno = saved;
}

}  // namespace

int signal_pipe_open(const int* signal_numbers, size_t count) {
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  for (size_t i = 0; i < count; ++i) {
    if (signal_catch(signal_numbers[i], on_signal) != 0) return -1;
  }
  return g_pipe[0];
}

void signal_pipe_drain(int fd) {
  char buf[64];
  while (::read(fd, buf, sizeof buf) > 0) {
  }
}
