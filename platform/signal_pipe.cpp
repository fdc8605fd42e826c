// Signals into an event loop and every wait (signal_pipe.h). A full pipe
// loses nothing that matters: the bytes already waiting wake the waiters
// all the same.
//
//   signal_pipe_make     the pipe, made once, named in DVX_SIGNAL_PIPE
//   signal_pipe_note     the handler's one byte
//   signal_pipe_reader   this copy's pipe, or the one the variable names
//   signal_pipe_pending  a byte waits (poll without waiting)
//   signal_pipe_open     the pipe and a handler that only notes
//   signal_pipe_drain    reads the bytes away
#include "platform/signal_pipe.h"

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/signals.h"

namespace {

// The pipe this copy made: {-1, -1} until then. Written once, before any
// handler that writes to it is installed.
int g_pipe[2] = {-1, -1};

// The reading end found through the variable (another copy's pipe), -1
// until found. The pipe lives as long as the process, so a found end
// stays right.
std::atomic<int> g_found{-1};

void on_signal(int) { signal_pipe_note(); }

// The descriptor the variable's text names, when it is the pipe the text
// describes (same device and inode); else -1.
int named_pipe(const char* text) {
  int fd = -1;
  uintmax_t device = 0;
  uintmax_t inode = 0;
  if (std::sscanf(text, "%d:%ju:%ju", &fd, &device, &inode) != 3 || fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return -1;
  if (static_cast<uintmax_t>(st.st_dev) != device || static_cast<uintmax_t>(st.st_ino) != inode) return -1;
  return fd;
}

}  // namespace

int signal_pipe_make() {
  if (g_pipe[0] >= 0) return g_pipe[0];
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  struct stat st;
  if (::fstat(ends[0], &st) != 0) {
    const int err = errno;
    ::close(ends[0]);
    ::close(ends[1]);
    errno = err;
    return -1;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%d:%ju:%ju", ends[0], static_cast<uintmax_t>(st.st_dev),
                static_cast<uintmax_t>(st.st_ino));
  // Made before the process has threads of its own that read the
  // environment (the commands make it before their request starts).
  ::setenv(kSignalPipeVariable, text, 1);
  g_pipe[0] = ends[0];
  g_pipe[1] = ends[1];
  return g_pipe[0];
}

void signal_pipe_note() {
  if (g_pipe[1] < 0) return;
  const int saved = errno;  // the interrupted code may be reading errno
  const char byte = 1;
  ssize_t n = ::write(g_pipe[1], &byte, 1);
  (void)n;
  errno = saved;
}

int signal_pipe_reader() {
  if (g_pipe[0] >= 0) return g_pipe[0];
  const int found = g_found.load(std::memory_order_relaxed);
  if (found >= 0) return found;
  const char* text = std::getenv(kSignalPipeVariable);
  if (text == nullptr) return -1;
  const int fd = named_pipe(text);
  if (fd >= 0) g_found.store(fd, std::memory_order_relaxed);
  return fd;
}

bool signal_pipe_pending() {
  const int fd = signal_pipe_reader();
  if (fd < 0) return false;
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

int signal_pipe_open(const int* signal_numbers, size_t count) {
  if (signal_pipe_make() < 0) return -1;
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
