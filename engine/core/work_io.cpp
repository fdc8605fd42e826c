// Work-block transfers on a helper thread: see work_io.h for what the
// request can and cannot see of it.
//
// Helper threads per request: one, and where the process has more
// processors up to kReadHelpers in all, started at the first transfer and
// ended with work_io_end (the merge's first loads come as a burst of one
// block per run, each read into fresh memory and expanded: several helpers
// take the burst in parallel). Transfers are jobs in a ring of kSlots
// places, handed over in order (queued), started in order (claimed) and
// taken over in order by the request's thread (settled):
//
//   settled <= claimed <= queued <= settled + kSlots
//
// The helpers do the jobs. When the request's thread must wait for a job
// and the next one to start is needed too (it is not later than the job
// waited for), the request's thread does that one itself instead of idling:
// the merge reads its blocks a few ahead, and when they come in a burst
// reads and expansions run side by side, and a job no helper has woken up
// for yet costs no wake-up. A write starts only when no other job is under
// way, and nothing starts while a write is, so writes keep their order
// against every other transfer; reads may finish out of order, which
// nobody sees: outcomes are taken over in queuing order, and once a taken
// over job has failed the request, the later ones count as not done.
//
// Wake-ups are counted out: a queued job wakes one helper, a helper that
// claims a job while the next may start too wakes one more, and a finished
// job wakes the request's thread (the only one waiting for outcomes) and,
// when it lets the next job start, one helper. Thousands of blocks pass
// through a request, and waking every helper for each would cost more
// system time than the transfers save. Where the process has processors
// to spare, the request's thread polls the count of finished jobs for a
// moment before it sleeps (spin_wait.h): its waits are mostly shorter than
// a sleep and a wake-up, and a helper that finishes meanwhile finds nobody
// to wake.
//
// A data block the merge reads is read once: its place on disk is dead as
// soon as the read is over (a block written back later may reuse it, and
// writes keep their order against every transfer). The places are given
// back to the file system, so the pages that cached them return to the
// system while the merge goes on, and the output written meanwhile gets
// memory just freed instead of fresh memory, which the system must first
// clear (on some machines that is most of what writing a large output
// costs). They are given back in pieces of a few blocks (Releases below):
// on a file system mounted to discard freed blocks at once each call also
// waits for the disk, but pages given back a little at a time are taken
// again by the output at once, while large pieces of free memory are what
// a virtual machine may hand back to its host, to be cleared again when
// used. Measured on a 4 GB sort in 64 MB on such a machine: pieces of 2 MB
// instead of 16 MB saved 1 to 1.8 s of 15 to 18 (faster in each of 8
// pairs of runs), and made no difference on 1 GB. The work files' peak
// size is unchanged: every run is written before the merge starts.
//
// Where writing into pages the system has not used for a while is slow,
// the writes are timed and the work files' next pages are made ahead on
// helpers of their own (work_warm.h); everything else here is as above.
//
// The counts, a job's `claimed` and `done` flags and the `broken` flag are
// read and written under the lock; a job's other fields belong to whoever
// claimed it until it is done, and to the request's thread after that.
// A settled job's outcome is applied as the in-place transfer applied it:
//
//   done            status 0, the file's read or write count + 1
//   write, ENOSPC/EDQUOT  status 1, the location flagged full, count + 1
//   write, EFBIG    status 1 (this file cannot grow; its folder may), count + 1
//   EINVAL/EOVERFLOW  message 83 ("pwrite"/"pread", result 238), status -1
//   other write error  message 36 (result 224), status -1, count + 1
//   read error or end of file  message 35 (result 225), status -1, count + 1
//   not done (an earlier one failed)  status -1, nothing else
//
// Example: run generation queues the write of block A and goes on filling
// block B; a helper writes A (compressed by then, on the request's thread
// or on the helper of run_write_behind.cpp). When B is
// full, its write is queued too and kzr0gbf1 takes A back from the
// completion list: work_io_settle waits for A (long done by then), sets
// its status 0 and counts the write, and A is entered into the run index
// and reused.
#include "engine/core/work_io.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/run_compress.h"
#include "engine/core/runs_internal.h"
#include "engine/core/spin_wait.h"
#include "engine/core/work_warm.h"
#include "platform/fileio.h"
#include "platform/cores.h"
#include "platform/msgpump.h"
#include "platform/oserror.h"

namespace {

constexpr uint64_t kSlots = 16;  // transfers in flight at most (the engine keeps a handful)
constexpr uint32_t kReadHelpers = 3;  // helper threads at most
constexpr int kNotExpanded = -2;

struct Job {
  // set by the request's thread when queuing
  RunBlockDescriptor* block;  // the block transferred
  WorkFileEntry* file;        // its work file
  uint8_t* data;              // first byte transferred
  uint64_t bytes;             // bytes to transfer
  uint64_t position;          // byte offset in the file
  bool write;                 // write (else read)
  bool expand;                // a data block read: expand it after the read
  bool release;               // a read that consumes its place: give the place back once read
  RunBlockShape shape;        // block geometry for the expansion
  // under the lock: started by the helper or the request's thread, finished
  bool claimed;
  bool done;
  // set by whoever performs it
  bool failed;                // the transfer stopped before its last byte
  bool skipped;               // not done: an earlier transfer failed
  bool cancelled;             // the cancel was seen at its window message: status -1 unless it failed
  // the request's thread's own (never touched by a helper)
  bool owed;                  // its window message is still to be pumped (work_io_pay_owed)
  bool voided;                // it counts as not done: the request ended before its window message
  int error;                  // errno of the failing call; 0 when a call moved no byte
  int expanded;               // expand_block's answer, kNotExpanded when not asked
};

// A transfer failed in a way that fails the request (a full disk does not).
bool fails_request(const Job& job) {
  if (!job.failed) return false;
  if (!job.write) return true;
  return !(job.error == ENOSPC || job.error == EDQUOT || job.error == EFBIG);
}

// Consumed places, gathered before they are given back: the merge reads
// each run's blocks one after the other, so a run's consumed places join up
// end to end, and one call gives back kReleaseChunk bytes of them (each
// call may wait for the disk, see above). A chunk is given back at the
// start of the next transfer, not by the read that completed it: the merge
// is often waiting for that very block, while the next read is one it
// asked for ahead. A write may reuse a consumed place, so every gathered
// place is given back before any write starts (a write starts only when no
// other transfer is under way); places still gathered when the transfers
// end are not given back at all (their files are about to be removed).
constexpr uint64_t kReleaseChunk = 2ull << 20;
constexpr uint32_t kReleaseRanges = 64;  // runs gathered at once; the oldest is given back to make room
struct Releases {
  struct Range {
    int fd;
    uint64_t from;
    uint64_t to;
  };
  std::mutex lock;
  Range ranges[kReleaseRanges];  // places gathered
  uint32_t count = 0;
  Range ready[kReleaseRanges];   // whole chunks waiting for the next transfer to give them back
  uint32_t ready_count = 0;

  // Gathers a consumed place; a completed chunk (or the oldest run, to
  // make room) becomes ready.
  void add(int fd, uint64_t from, uint64_t bytes) {
    std::lock_guard<std::mutex> guard(lock);
    uint32_t i = 0;
    while (i < count && !(ranges[i].fd == fd && ranges[i].to == from)) ++i;
    if (i == count) {
      if (count == kReleaseRanges) {
        make_ready(ranges[0]);
        ranges[0] = ranges[--count];
      }
      ranges[count++] = Range{fd, from, from};
      i = count - 1;
    }
    ranges[i].to = from + bytes;
    if (ranges[i].to - ranges[i].from >= kReleaseChunk) {
      make_ready(ranges[i]);
      ranges[i] = ranges[--count];
    }
  }
  // Gives back the chunks ready now (at the start of a read).
  void give_back_ready() {
    std::unique_lock<std::mutex> guard(lock);
    while (ready_count > 0) {
      const Range r = ready[--ready_count];
      guard.unlock();
      give_back(r);
      guard.lock();
    }
  }
  // Before a write: everything gathered given back.
  void flush() {
    std::lock_guard<std::mutex> guard(lock);
    for (uint32_t i = 0; i < count; ++i) make_ready(ranges[i]);
    count = 0;
    while (ready_count > 0) give_back(ready[--ready_count]);
  }

 private:
  // (under the lock) A range waits for the next read; when the list is
  // full, its last range is given back in place to make room.
  void make_ready(const Range& r) {
    if (ready_count == kReleaseRanges) give_back(ready[--ready_count]);
    ready[ready_count++] = r;
  }
  static void give_back(const Range& r) { file_discard_range(r.fd, r.from, r.to - r.from); }
};

// The transfer itself, on the helper thread (or in place when no helper
// could be started).
void perform(Job& job, bool broken, Releases* releases = nullptr, WorkWarm* warm = nullptr) {
  if (releases != nullptr) {
    if (job.write) {
      releases->flush();
    } else {
      releases->give_back_ready();
    }
  }
  job.failed = false;
  job.skipped = false;
  job.error = 0;
  job.expanded = kNotExpanded;
  if (broken) {
    job.skipped = true;
    return;
  }
  const bool timed = job.write && warm != nullptr;
  if (timed) work_warm_before_write(warm, job.file->fd, job.position + job.bytes);
  const auto began = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  uint64_t done = 0;
  while (done < job.bytes) {
    const off_t at = static_cast<off_t>(job.position + done);
    const ssize_t n = job.write ? file_pwrite(job.file->fd, job.data + done, job.bytes - done, at)
                                : file_pread(job.file->fd, job.data + done, job.bytes - done, at);
    if (n > 0) {
      done += static_cast<uint64_t>(n);
      continue;
    }
    const int err = n < 0 ? errno : 0;
    if (n < 0 && err == EINTR) continue;
    job.failed = true;
    job.error = err;
    return;
  }
  if (timed) {
    const auto took = std::chrono::steady_clock::now() - began;
    work_warm_after_write(warm, job.bytes, std::chrono::duration_cast<std::chrono::nanoseconds>(took).count());
  }
  if (job.release) {
    if (releases != nullptr) {
      releases->add(job.file->fd, job.position, job.bytes);
    } else {
      file_discard_range(job.file->fd, job.position, job.bytes);
    }
  }
  if (!job.write && job.expand) job.expanded = expand_block(job.shape, job.data, job.bytes);
}

}  // namespace

struct WorkIo {
  std::mutex lock;
  std::condition_variable startable_now;  // helpers wait here: a job may start, or the end was asked for
  std::condition_variable finished;       // the request's thread waits here: a job is done
  std::thread helpers[kReadHelpers];
  uint32_t started = 0;                // helper threads running
  bool threaded = false;               // false: jobs are done in place, when queued or when settled
  bool poll = false;                   // the request's thread polls `finishes` before it sleeps (spin_wait.h)
  bool deferred = false;               // (tests) jobs are done only when settled
  bool stop = false;                   // the helper ends once every job has started
  bool broken = false;                 // a transfer failed: later ones are not done
  bool settle_broken = false;          // a settled job failed the request: later outcomes count as not done
  uint64_t queued = 0;
  uint64_t claimed = 0;
  uint64_t settled = 0;
  uint32_t running = 0;                // jobs claimed and not done
  std::atomic<uint64_t> finishes{0};   // jobs the helpers finished (counted under the lock)
  bool write_running = false;          // one of them is a write
  Job jobs[kSlots];
  // data blocks whose read has been settled with their expansion done
  struct Expanded {
    RunBlockDescriptor* block;
    uint64_t bytes;
  } expanded[kSlots];
  uint32_t expanded_count = 0;
  Releases releases;
  WorkWarm* warm = nullptr;

  // The next job may start now (under the lock).
  bool startable() const {
    if (claimed == queued || write_running) return false;
    return !jobs[claimed % kSlots].write || running == 0;
  }

  // Claims the next job and does it, the lock released meanwhile.
  void perform_next(std::unique_lock<std::mutex>& guard) {
    Job& job = jobs[claimed % kSlots];
    ++claimed;
    ++running;
    job.claimed = true;
    if (job.write) write_running = true;
    if (startable()) startable_now.notify_one();  // a burst of reads: the next helper takes the next one
    const bool was_broken = broken;
    guard.unlock();
    perform(job, was_broken, &releases, warm);
    guard.lock();
    if (fails_request(job)) broken = true;
    job.done = true;
    --running;
    if (job.write) write_running = false;
    finishes.fetch_add(1, std::memory_order_release);
    // One waiter each: the request's thread, and (when the end of a write
    // or of the last read before one lets the next job start) one helper.
    finished.notify_one();
    if (startable()) startable_now.notify_one();
  }

  // The request's thread polls for a helper to finish a job, the lock
  // released meanwhile: true when one did. The lock is held again either
  // way; from then on a job that finishes notifies under it, so the caller
  // may sleep on `finished` when nothing moved.
  bool poll_for_finish(std::unique_lock<std::mutex>& guard) {
    if (!poll) return false;
    const uint64_t seen = finishes.load(std::memory_order_relaxed);
    guard.unlock();
    const bool moved =
        spin_until([this, seen] { return finishes.load(std::memory_order_acquire) != seen; }, kRequestSpinNs);
    guard.lock();
    return moved || finishes.load(std::memory_order_relaxed) != seen;
  }

  // One job was queued: one helper is enough to take it.
  void wake_for_job() {
    if (startable()) startable_now.notify_one();
  }

  void run() {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
      startable_now.wait(guard, [this] { return startable() || (stop && claimed == queued); });
      if (!startable()) return;  // the end asked for and every job started
      perform_next(guard);
    }
  }
};

namespace {

std::atomic<bool> g_deferred{false};

// The step before a transfer, per thread (see work_io.h).
thread_local WorkIoBeforeTransfer t_before_fn = nullptr;
thread_local void* t_before_arg = nullptr;

WorkIo* work_io_of(SortContext* ctx) {
  if (ctx->work_io != nullptr) return ctx->work_io;
  auto* io = new (std::nothrow) WorkIo();
  if (io == nullptr) return nullptr;
  ctx->work_io = io;
  if (g_deferred.load()) {
    io->deferred = true;
    return io;
  }
  const uint32_t cores = cores_usable();
  const uint32_t wanted = cores > kReadHelpers ? kReadHelpers : (cores > 1 ? cores - 1 : 1);
  try {
    for (; io->started < wanted; ++io->started) io->helpers[io->started] = std::thread([io] { io->run(); });
  } catch (const std::system_error&) {
    // fewer helpers; with none, every transfer is done in place
  }
  io->threaded = io->started > 0;
  if (io->threaded) io->warm = work_warm_new();
  io->poll = io->threaded && spin_worth_it();
  return io;
}

void forget_expanded(WorkIo* io, RunBlockDescriptor* block) {
  for (uint32_t i = 0; i < io->expanded_count;) {
    if (io->expanded[i].block == block) {
      io->expanded[i] = io->expanded[--io->expanded_count];
    } else {
      ++i;
    }
  }
}

void flag_location_full(SortContext* ctx, const WorkFileEntry* file) {
  if (ctx->work_location_full == nullptr) return;
  uint32_t flags = 1;
  if (ctx->work_directory_count > 0) {
    flags = ctx->work_directory_count;
  } else if (ctx->work_file_count > 0) {
    flags = ctx->work_file_count;
  }
  if (file->location_index < flags) ctx->work_location_full[file->location_index] = 1;
}

// Applies a finished job's outcome to its block, on the request's thread.
void take_over(SortContext* ctx, WorkIo* io, const Job& job) {
  RunBlockDescriptor* block = job.block;
  WorkFileEntry* file = job.file;
  if (job.skipped || job.voided || io->settle_broken) {
    block->status = BLOCKSTAT_FAILED;
    return;
  }
  if (!job.failed && job.cancelled) {
    block->status = BLOCKSTAT_FAILED;  // done, but not counted
    return;
  }
  if (!job.failed) {
    if (job.write) {
      ++file->writes;
    } else {
      ++file->reads;
    }
    block->status = BLOCKSTAT_DONE;
    if (job.expanded == EXPAND_RESTORED || job.expanded == EXPAND_WHOLE) {
      if (io->expanded_count < kSlots) io->expanded[io->expanded_count++] = {block, job.bytes};
    }
    return;
  }
  const int err = job.error;
  char code[24];
  if (err == EINVAL || err == EOVERFLOW) {
    block->status = BLOCKSTAT_FAILED;
    msg_put(ctx, RC_SYSTEM_CALL, MSG_SYSTEM_CALL, MSGLEVEL_ERROR, job.write ? "pwrite" : "pread", win_error_from_errno(err));
    return;
  }
  if (job.write) {
    ++file->writes;
    if (err == ENOSPC || err == EDQUOT) {
      flag_location_full(ctx, file);
      block->status = BLOCKSTAT_DISK_FULL;
      return;
    }
    if (err == EFBIG) {
      block->status = BLOCKSTAT_DISK_FULL;
      return;
    }
    std::snprintf(code, sizeof code, "%d", err != 0 ? win_error_from_errno(err) : 1117);
    msg_put(ctx, RC_WORK_WRITE, MSG_FILE_WRITE, MSGLEVEL_ERROR, file->path, code);
  } else {
    ++file->reads;
    // 38: reached the end of the file before the block was complete
    std::snprintf(code, sizeof code, "%d", err != 0 ? win_error_from_errno(err) : 38);
    msg_put(ctx, RC_WORK_READ, MSG_FILE_READ, MSGLEVEL_ERROR, file->path, code);
  }
  block->status = BLOCKSTAT_FAILED;
}

// Settles the jobs up to job number `last` (exclusive). While the job to
// settle is not done, the request's thread does the next jobs up to `last`
// itself when they may start, and waits otherwise.
void settle_until(SortContext* ctx, WorkIo* io, uint64_t last) {
  while (io->settled < last) {
    Job& job = io->jobs[io->settled % kSlots];
    if (io->threaded) {
      std::unique_lock<std::mutex> guard(io->lock);
      while (!job.done) {
        if (io->claimed < last && io->startable()) {
          io->perform_next(guard);
        } else if (!io->poll_for_finish(guard)) {
          io->finished.wait(guard);
        }
      }
    } else if (!job.done) {
      perform(job, io->broken, &io->releases);  // deferred until now
      if (fails_request(job)) io->broken = true;
      job.claimed = true;
      job.done = true;
      ++io->claimed;
    }
    // A failure is reported after the output write under way, as it is
    // when that write is made in place before the merge goes on; had the
    // write failed or met a cancel, the request would have ended there and
    // this outcome is never reported. A transfer whose window message is
    // still owed is taken over only after that message too.
    if ((job.owed || fails_request(job)) && !job.skipped && !io->settle_broken && work_io_before_transfer() != 0) {
      io->settle_broken = true;
    }
    take_over(ctx, io, job);
    if (fails_request(job)) io->settle_broken = true;
    ++io->settled;
  }
}

}  // namespace

void work_io_set_before_transfer(WorkIoBeforeTransfer fn, void* arg) {
  t_before_fn = fn;
  t_before_arg = fn != nullptr ? arg : nullptr;
}

int work_io_before_transfer() {
  WorkIoBeforeTransfer fn = t_before_fn;
  if (fn == nullptr) return 0;
  void* arg = t_before_arg;
  t_before_fn = nullptr;
  t_before_arg = nullptr;
  return fn(arg);
}

namespace {

// The window message of a transfer, and the cancel seen through it: the
// transfer is still done, and waited for, but it fails.
bool pump_for_transfer(SortContext* ctx) { return msgpump_once() == 1 && ctx->cancel_requested == 1; }

// What work_io_queue refuses before the window message: a block without
// an open file or larger than its buffer, or a place no file can have.
enum TransferCheck { TRANSFER_OK, TRANSFER_NO_BLOCK, TRANSFER_NO_POSITION };
TransferCheck check_transfer(const RunBlockDescriptor* block) {
  const WorkFileEntry* file = block->work_file;
  const uint64_t capacity = static_cast<uint64_t>(block->buffer_end - block->data_start);
  if (file == nullptr || file->fd < 0 || block->byte_count > capacity) return TRANSFER_NO_BLOCK;
  if (block->position > static_cast<uint64_t>(INT64_MAX) - block->byte_count) return TRANSFER_NO_POSITION;
  return TRANSFER_OK;
}

// Makes room in the ring for one more job (settling the oldest when it is
// full); null when there is no memory for the helpers' record.
WorkIo* room_for_job(SortContext* ctx) {
  WorkIo* io = work_io_of(ctx);
  if (io != nullptr && io->queued - io->settled == kSlots) settle_until(ctx, io, io->settled + 1);
  return io;
}

// The second half of a queuing: the job handed over (done in place when
// no helper's record could be had).
int32_t hand_over(SortContext* ctx, RunBlockDescriptor* block, bool write, WorkIoExtra extra, bool cancelled,
                  bool owed = false) {
  WorkIo* io = work_io_of(ctx);
  const Job job{block,
                block->work_file,
                block->data_start,
                block->byte_count,
                block->position,
                write,
                !write && (extra & WORK_IO_EXPAND) != 0 && ctx->compress_off == 0,
                !write && (extra & WORK_IO_RELEASE) != 0,
                run_block_shape(ctx),
                false,
                false,
                false,
                false,
                cancelled,
                owed,
                false,
                0,
                kNotExpanded};
  block->status = BLOCKSTAT_DONE;
  if (io == nullptr) {
    // no memory for the helper's record: the transfer in place
    Job local = job;
    perform(local, false);
    WorkIo none;
    take_over(ctx, &none, local);
    return block->status;
  }
  forget_expanded(io, block);
  room_for_job(ctx);
  if (!io->threaded) {
    Job& slot = io->jobs[io->queued % kSlots];
    slot = job;
    ++io->queued;
    if (!io->deferred) {
      perform(slot, io->broken, &io->releases);
      if (fails_request(slot)) io->broken = true;
      slot.claimed = true;
      slot.done = true;
      ++io->claimed;
    }
  } else {
    {
      std::lock_guard<std::mutex> guard(io->lock);
      io->jobs[io->queued % kSlots] = job;
      ++io->queued;
      io->wake_for_job();
    }
  }
  if (cancelled) settle_until(ctx, io, io->queued);
  return block->status;
}

}  // namespace

int32_t work_io_queue(SortContext* ctx, RunBlockDescriptor* block, bool write, WorkIoExtra extra) {
  const TransferCheck check = check_transfer(block);
  // A read behind an output write under way starts now and owes its window
  // message until the write's has been pumped (work_io_pay_owed): the read
  // itself shows nowhere, and it is taken over only after that.
  if (!write && check == TRANSFER_OK && t_before_fn != nullptr && work_io_of(ctx) != nullptr) {
    return hand_over(ctx, block, write, extra, false, true);
  }
  if (work_io_before_transfer() != 0) {
    block->status = BLOCKSTAT_FAILED;  // reported by the step, or a cancel
    return block->status;
  }
  if (check == TRANSFER_NO_BLOCK) {
    block->status = BLOCKSTAT_FAILED;
    runs_logic_error(ctx, write ? "write_work_block" : "read_work_block", 1);
    return block->status;
  }
  if (check == TRANSFER_NO_POSITION) {
    // a position no file can have: the positioning itself fails
    block->status = BLOCKSTAT_FAILED;
    msg_put(ctx, RC_SYSTEM_CALL, MSG_SYSTEM_CALL, MSGLEVEL_ERROR, write ? "pwrite" : "pread", 131);
    return block->status;
  }
  const bool cancelled = pump_for_transfer(ctx);
  return hand_over(ctx, block, write, extra, cancelled);
}

int work_io_announce(SortContext* ctx, bool* cancelled) {
  *cancelled = false;
  if (work_io_before_transfer() != 0) return -1;
  *cancelled = pump_for_transfer(ctx);
  return room_for_job(ctx) != nullptr ? 0 : 1;
}

int32_t work_io_hand_over(SortContext* ctx, RunBlockDescriptor* block, bool cancelled) {
  return hand_over(ctx, block, true, WORK_IO_PLAIN, cancelled);
}

namespace {

// Ends the owed state of the reads queued behind the output write: pumps
// their window messages in queuing order (`pump`) until one sees a cancel;
// the rest, or all of them without `pump`, count as not done. 0, or -1
// after a cancel.
int end_owed(SortContext* ctx, bool pump) {
  WorkIo* io = ctx->work_io;
  if (io == nullptr) return 0;
  bool cancelled = false;
  for (uint64_t i = io->settled; i < io->queued; ++i) {
    Job& job = io->jobs[i % kSlots];
    if (!job.owed) continue;
    job.owed = false;
    if (!pump || cancelled) {
      job.voided = true;  // the request pumps no more
      continue;
    }
    cancelled = pump_for_transfer(ctx);
    job.cancelled = cancelled;
  }
  return cancelled ? -1 : 0;
}

}  // namespace

int work_io_pay_owed(SortContext* ctx) { return end_owed(ctx, true); }

void work_io_forfeit_owed(SortContext* ctx) { end_owed(ctx, false); }

void work_io_settle(SortContext* ctx, RunBlockDescriptor* block) {
  WorkIo* io = ctx->work_io;
  if (io == nullptr) return;
  uint64_t last = io->queued;
  if (block != nullptr) {
    last = io->settled;
    for (uint64_t i = io->settled; i < io->queued; ++i) {
      if (io->jobs[i % kSlots].block == block) {
        last = i + 1;
        break;
      }
    }
  }
  settle_until(ctx, io, last);
}

bool work_io_take_expanded(SortContext* ctx, RunBlockDescriptor* block, uint64_t bytes) {
  WorkIo* io = ctx->work_io;
  if (io == nullptr) return false;
  for (uint32_t i = 0; i < io->expanded_count; ++i) {
    if (io->expanded[i].block != block) continue;
    const bool match = io->expanded[i].bytes == bytes;
    io->expanded[i] = io->expanded[--io->expanded_count];
    return match;
  }
  return false;
}

void work_io_defer_transfers(bool on) { g_deferred.store(on); }

void work_io_end(SortContext* ctx) {
  WorkIo* io = ctx->work_io;
  if (io == nullptr) return;
  settle_until(ctx, io, io->queued);
  if (io->threaded) {
    {
      std::lock_guard<std::mutex> guard(io->lock);
      io->stop = true;
    }
    io->startable_now.notify_all();
    for (uint32_t i = 0; i < io->started; ++i) io->helpers[i].join();
  }
  work_warm_end(io->warm);
  ctx->work_io = nullptr;
  delete io;
}
