// Descriptors that can block, the waits on them, and inputs that shrink
// (file_wait.h).
//
//   file_kind_opened, file_kind_made, file_kind_closed
//                        keep this copy's record of a descriptor's kind
//   file_may_block       the kind, decided at the first use where the door
//                        did not open the descriptor
//   file_end_check       a named input's size again at its end
//   file_wait_ready      poll on the descriptor and the signal pipe
//   file_wait_signal     a sleep that a noted signal cuts short
//   file_interrupted_call
//                        EINTR: retry, or a cancel once a signal is noted
//   file_open_writer     a FIFO opened for writing without blocking
//
// The record is read and written from any thread (helpers read and write
// pipes too), so its fields are atomics; an entry is only ever written by
// the thread that opens, first uses or closes its descriptor, and a kind
// decided twice at once is decided the same way twice.
#include "platform/file_wait.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fileio.h"
#include "platform/signal_pipe.h"

namespace {

enum Kind : uint8_t {
  KIND_UNKNOWN = 0,  // not decided yet (the door did not open it, or it was closed)
  KIND_PLAIN = 1,    // a regular file, folder or device: never waited on
  KIND_WAITS = 2,    // a pipe, FIFO, socket or terminal: waited on with poll
  KIND_INPUT = 3,    // a regular file opened by name for reading only: plain, its size kept
};

constexpr int kRecorded = 4096;        // descriptors from here on are decided at each call
constexpr int kWriterRetryMs = 50;     // a FIFO without a reader is tried again this often

// What this copy knows of one descriptor.
struct Entry {
  std::atomic<uint8_t> kind;           // a Kind
  std::atomic<uint64_t> device;        // KIND_INPUT: st_dev at the open
  std::atomic<uint64_t> inode;         // KIND_INPUT: st_ino at the open
  std::atomic<int64_t> size;           // KIND_INPUT: st_size at the open, in bytes
};

Entry g_entries[kRecorded];

Entry* entry_of(int fd) { return fd >= 0 && fd < kRecorded ? &g_entries[fd] : nullptr; }

// The kind of an open descriptor from its attributes.
Kind kind_from(int fd, const struct stat& st) {
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return KIND_WAITS;
  if (S_ISCHR(st.st_mode) && ::isatty(fd) == 1) return KIND_WAITS;
  return KIND_PLAIN;
}

Kind decide(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return KIND_PLAIN;  // the call itself will tell what is wrong
  return kind_from(fd, st);
}

}  // namespace

void file_kind_opened(int fd, int flags) {
  Entry* e = entry_of(fd);
  if (e == nullptr) return;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    e->kind.store(KIND_UNKNOWN, std::memory_order_release);
    return;
  }
  Kind kind = kind_from(fd, st);
  if (kind == KIND_PLAIN && S_ISREG(st.st_mode) && (flags & O_ACCMODE) == O_RDONLY) {
    e->device.store(static_cast<uint64_t>(st.st_dev), std::memory_order_relaxed);
    e->inode.store(static_cast<uint64_t>(st.st_ino), std::memory_order_relaxed);
    e->size.store(static_cast<int64_t>(st.st_size), std::memory_order_relaxed);
    kind = KIND_INPUT;
  }
  e->kind.store(kind, std::memory_order_release);
}

void file_kind_made(int fd) {
  if (Entry* e = entry_of(fd)) e->kind.store(KIND_PLAIN, std::memory_order_release);
}

void file_kind_closed(int fd) {
  if (Entry* e = entry_of(fd)) e->kind.store(KIND_UNKNOWN, std::memory_order_release);
}

bool file_may_block(int fd) {
  Entry* e = entry_of(fd);
  if (e == nullptr) return fd >= 0 && decide(fd) == KIND_WAITS;
  uint8_t kind = e->kind.load(std::memory_order_acquire);
  if (kind == KIND_UNKNOWN) {
    kind = decide(fd);
    e->kind.store(kind, std::memory_order_release);
  }
  return kind == KIND_WAITS;
}

int file_end_check(int fd) {
  Entry* e = entry_of(fd);
  if (e == nullptr || e->kind.load(std::memory_order_acquire) != KIND_INPUT) return 0;
  struct stat st;
  if (::fstat(fd, &st) != 0) return 0;
  // The number may have gone to another file without this copy seeing the
  // close (a descriptor closed outside the door): only the file opened is
  // judged.
  if (static_cast<uint64_t>(st.st_dev) != e->device.load(std::memory_order_relaxed) ||
      static_cast<uint64_t>(st.st_ino) != e->inode.load(std::memory_order_relaxed))
    return 0;
  if (static_cast<int64_t>(st.st_size) >= e->size.load(std::memory_order_relaxed)) return 0;
  errno = ESTALE;
  return -1;
}

int file_wait_ready(int fd, short events) {
  const int signals = signal_pipe_reader();
  pollfd watch[2] = {{fd, events, 0}, {signals, POLLIN, 0}};
  const nfds_t count = signals >= 0 ? 2 : 1;
  for (;;) {
    watch[0].revents = 0;
    watch[1].revents = 0;
    const int n = ::poll(watch, count, -1);
    if (n < 0) {
      // A handler ran: a signal to stop left its byte in the pipe, which
      // the next poll sees at once; any other signal changes nothing.
      if (errno == EINTR) continue;
      return -1;
    }
    if (watch[0].revents != 0) return 0;
    if (count == 2 && watch[1].revents != 0) {
      errno = ECANCELED;
      return -1;
    }
  }
}

bool file_wait_signal(int milliseconds) {
  const int signals = signal_pipe_reader();
  pollfd watch{signals, POLLIN, 0};
  const int n = ::poll(signals >= 0 ? &watch : nullptr, signals >= 0 ? 1 : 0, milliseconds);
  // Cut short by a handler: whether it was a signal to stop, the pipe says.
  if (n < 0) return signal_pipe_pending();
  return n > 0 && (watch.revents & POLLIN) != 0;
}

bool file_interrupted_call() {
  if (signal_pipe_pending()) {
    errno = ECANCELED;
    return true;
  }
  errno = EINTR;
  return false;
}

int file_open_writer(const char* path, int flags, mode_t mode) {
  struct stat st;
  if (path == nullptr || ::stat(path, &st) != 0 || !S_ISFIFO(st.st_mode)) return file_open(path, flags, mode);
  // A blocking open would wait inside the kernel until a reader comes,
  // deaf to every signal the program handles itself; an open for reading
  // and writing would never wait, and a small output would vanish into a
  // FIFO that nobody ever reads.
  const int fifo_flags = (flags & ~(O_ACCMODE | O_CREAT | O_EXCL | O_TRUNC)) | O_WRONLY | O_NONBLOCK;
  for (;;) {
    const int fd = file_open(path, fifo_flags, mode);
    if (fd >= 0) {
      if ((flags & O_NONBLOCK) == 0) {
        const int now = ::fcntl(fd, F_GETFL);
        if (now != -1) ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
      }
      return fd;
    }
    if (errno != ENXIO) return -1;  // ENXIO: no reader yet
    if (file_wait_signal(kWriterRetryMs)) {
      errno = ECANCELED;
      return -1;
    }
  }
}
