// Work-file pages made ahead: see work_warm.h for what a caller sees.
//
// Why: a write into the page cache first has to get a page, and on some
// machines a page the system has not used for a while is dear. On a
// virtual machine that hands free memory back to its host, the first
// touch of such a page faults on the host; with a few gigabytes of other
// files in the cache (a user's machine, or the previous output beside the
// run) most pages a run gets are of that kind. Measured on a 4 GB sort in
// 64 MB: copying the run blocks into the work file took 8.5 s of
// processor time instead of 0.4 s (beside 12 s of run generation's own
// work), most of it on the request's thread (writes are made one at a
// time, and it makes one itself when it waits for it, work_io.cpp). Touching those pages costs
// the same on any thread, and touching many at once costs no more: so
// helpers ask the system to read the hole past the file's end ahead
// (file_prefetch), which makes cleared pages there, several at a time,
// and the write that comes later copies into pages that are ready.
//
// How: writes are timed; once kJudgeBytes of them have gone slower than
// kSlowNsPerMiB, the record keeps ahead for the rest of its life. Keeping
// ahead means: before a write, the file's size (a hole past the longest
// write's end) is grown to kAhead past that end whenever less than half of
// that is left, and the helpers clear [longest write's end, size) kStep
// bytes at a time, in order, each helper taking the next step. Elsewhere
// (fast writes, a file system that cannot read ahead, a size that cannot
// grow) nothing is done beyond the timing. At the end every file grown
// ahead is cut back to its longest write's end, so a work file kept by
// name is as it would be without this.
//
// Why it is safe: only the thread making a write (one at a time, with no
// other transfer under way) grows a file, always to more than any write so
// far has reached, so a size change never cuts a byte written; a read-ahead
// never overwrites a page the cache holds, and reads a written page that
// left the cache from the device, so it can only add cleared pages where
// nothing was written.
//
// Example: a run block of 1 MiB ending at byte 200 MiB is about to be
// written, the file's size is 230 MiB (< 200 + 32): the size becomes
// 264 MiB and the helpers clear 200 to 264 MiB while the request fills
// the next blocks.
#include "engine/core/work_warm.h"

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "platform/cores.h"
#include "platform/fileio.h"

namespace {

constexpr uint64_t kAhead = 64ull << 20;           // cleared pages past a file's longest write, at most
constexpr uint64_t kStep = 2ull << 20;             // bytes one helper clears at a time
constexpr uint64_t kJudgeBytes = 32ull << 20;      // writes judged together
constexpr int64_t kSlowNsPerMiB = 500000;          // slower than 2 GiB/s: new pages are dear here
constexpr uint32_t kFiles = 8;                     // files kept ahead (a work folder each)
constexpr uint32_t kHelpers = 2;                   // threads at most
constexpr uint32_t kCoresForHelpers = 4;           // fewer processors: no helpers

std::atomic<bool> g_forced{false};

}  // namespace

struct WorkWarm {
  struct File {
    int fd;
    uint64_t written;  // end of the longest write
    uint64_t size;     // the file's size: never less than `written`, more only when grown ahead
    uint64_t cleared;  // asked for up to here
    bool off;          // not kept ahead (cannot grow or read ahead)
  };

  std::mutex lock;
  std::condition_variable work;  // helpers wait here: a step to clear, or the end
  std::thread helpers[kHelpers];
  uint32_t wanted = 0;           // helpers worth starting
  uint32_t started = 0;
  bool on = false;               // keeping ahead
  bool stop = false;
  File files[kFiles];
  uint32_t file_count = 0;
  uint64_t judged_bytes = 0;     // writes timed since the last judgement
  int64_t judged_ns = 0;

  // (under the lock) The file's record, made at its first write; null when
  // every place is taken or the file is not a regular one.
  File* file_of(int fd) {
    for (uint32_t i = 0; i < file_count; ++i) {
      if (files[i].fd == fd) return &files[i];
    }
    if (file_count == kFiles) return nullptr;
    struct stat st;
    if (file_fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    files[file_count] = File{fd, size, size, size, false};
    return &files[file_count++];
  }

  // (under the lock) The next step to clear, taken.
  bool next_step(File** file, uint64_t* at) {
    for (uint32_t i = 0; i < file_count; ++i) {
      File& f = files[i];
      if (f.off || f.cleared >= f.size) continue;
      *file = &f;
      *at = f.cleared;
      f.cleared += kStep;
      return true;
    }
    return false;
  }

  // (under the lock) Keeps ahead from now on; with no helper it stays off.
  void switch_on() {
    try {
      for (; started < wanted; ++started) helpers[started] = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      // fewer helpers
    }
    on = started > 0;
  }

  void run() {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
      File* file = nullptr;
      uint64_t at = 0;
      work.wait(guard, [&] { return stop || next_step(&file, &at); });
      if (stop) return;
      const int fd = file->fd;
      guard.unlock();
      const bool done = file_prefetch(fd, at, kStep);
      guard.lock();
      if (!done) file->off = true;  // this file system cannot: leave it
    }
  }
};

WorkWarm* work_warm_new() {
  const bool forced = g_forced.load();
  const uint32_t cores = cores_usable();
  if (cores < kCoresForHelpers && !forced) return nullptr;
  auto* warm = new (std::nothrow) WorkWarm();
  if (warm == nullptr) return nullptr;
  warm->wanted = cores < kCoresForHelpers ? 1 : (cores - 3 < kHelpers ? cores - 3 : kHelpers);
  if (forced) {
    std::lock_guard<std::mutex> guard(warm->lock);
    warm->switch_on();
  }
  return warm;
}

void work_warm_before_write(WorkWarm* warm, int fd, uint64_t end) {
  if (warm == nullptr) return;
  std::unique_lock<std::mutex> guard(warm->lock);
  WorkWarm::File* f = warm->file_of(fd);
  if (f == nullptr) return;
  if (end > f->written) f->written = end;
  if (f->written > f->size) f->size = f->written;
  if (!warm->on || f->off || f->written + kAhead / 2 <= f->size) return;
  const uint64_t size = f->written + kAhead;
  guard.unlock();
  // The file's size only grows here: past every byte written so far, and
  // no other write is under way.
  const bool grown = file_set_hole_size(fd, size);
  guard.lock();
  if (!grown) {
    f->off = true;
    return;
  }
  f->size = size;
  if (f->cleared < f->written) f->cleared = f->written;  // behind the writes: nothing left to clear there
  warm->work.notify_all();
}

void work_warm_after_write(WorkWarm* warm, uint64_t n, int64_t ns) {
  if (warm == nullptr) return;
  std::lock_guard<std::mutex> guard(warm->lock);
  if (warm->on) return;
  warm->judged_bytes += n;
  warm->judged_ns += ns;
  if (warm->judged_bytes < kJudgeBytes) return;
  if (warm->judged_ns > kSlowNsPerMiB * static_cast<int64_t>(warm->judged_bytes >> 20)) warm->switch_on();
  warm->judged_bytes = 0;
  warm->judged_ns = 0;
}

void work_warm_end(WorkWarm* warm) {
  if (warm == nullptr) return;
  {
    std::lock_guard<std::mutex> guard(warm->lock);
    warm->stop = true;
  }
  warm->work.notify_all();
  for (uint32_t i = 0; i < warm->started; ++i) warm->helpers[i].join();
  for (uint32_t i = 0; i < warm->file_count; ++i) {
    const WorkWarm::File& f = warm->files[i];
    if (f.size > f.written) (void)file_set_hole_size(f.fd, f.written);  // a failure leaves a hole nobody reads
  }
  delete warm;
}

void work_warm_force(bool on) { g_forced.store(on); }
