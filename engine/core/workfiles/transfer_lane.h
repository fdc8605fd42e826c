// The lane the work-block transfers run on (transfer_lane.cpp): a ring of
// transfers the request's thread fills in order, and the threads that make
// them, one at a time and in that order. Internal to the work files'
// concept: work_io.cpp queues and takes over, this only runs.
//
// A transfer is made by whoever holds the lane's baton: a runner (a job on
// the request's executor, helpers/executor.h, that takes transfer after
// transfer while the ring has any and stays a few tens of microseconds
// after the last) or the request's thread when it waits for one nobody has
// begun. So a busy ring costs the executor one job, not one per block,
// and the request's thread queues and checks a transfer without taking a
// lock. The expansion of a data block read is made after the baton is
// given back: the next transfer need not wait for it.
//
//   settled <= published (the request's thread's) <= settled + kLaneSlots
//   over[i]: transfer i and its expansion are done (set by whoever made it)
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/helpers/executor.h"
#include "engine/core/workfiles/transfer_job.h"
#include "platform/threads.h"

struct SortContext;

constexpr uint64_t kLaneSlots = 64;  // transfers in flight at most (the parts of a divided run generation keep dozens)
constexpr uint32_t kLaneRunners = 4;  // runner jobs (two at most run at once; one may still be on its way out)

struct TransferLane {
  TransferJob jobs[kLaneSlots];           // transfer i in jobs[i % kLaneSlots]
  std::atomic<uint8_t> over[kLaneSlots];  // 1: its transfer is done
  std::atomic<uint64_t> published{0};     // transfers the runners may see (the request's thread's count)
  std::atomic<uint64_t> started{0};       // transfers begun (by the baton's holder)
  std::atomic<bool> baton{false};         // held by the one thread making a transfer
  std::atomic<uint32_t> runners{0};       // runner jobs posted and not yet ended
  std::atomic<bool> sleeping{false};      // the request's thread sleeps on `ended` for a transfer
  HelperJob runner_jobs[kLaneRunners];    // the runners (their arg: this lane)
  ThreadLock lock;                        // guards the sleep on `ended`
  ThreadSignal ended;                     // a transfer ended while the request's thread slept
  uint32_t helpers = 0;                   // the executor's helpers (0: every transfer made when queued)
};

// Sets the lane up for a request (its helpers counted).
void lane_start(SortContext* ctx, TransferLane* lane);

// Makes transfer `n` (filled in, its over flag 0) visible to the runners,
// posting one where none runs (a second for a read to expand, with two
// helpers or more); without helpers makes it at once. Transfers whose job
// is not `posted` are left for the request's thread (lane_wait).
// REQUIRES: the request's thread; n is the next transfer number.
void lane_publish(SortContext* ctx, TransferLane* lane, uint64_t n, bool expand);

// True when transfer `n` is done.
inline bool lane_over(const TransferLane* lane, uint64_t n) {
  return lane->over[n % kLaneSlots].load(std::memory_order_acquire) != 0;
}

// Returns once transfer `n` is done, making it (and the ones before it
// nobody has begun) on the calling thread when the baton is free. Pumps a
// window message every kPumpNs meanwhile; answers true when a cancel was
// seen through one. REQUIRES: the request's thread.
bool lane_wait(SortContext* ctx, TransferLane* lane, uint64_t n);

// Takes the runners back (every published transfer must be over).
// REQUIRES: the request's thread.
void lane_end(SortContext* ctx, TransferLane* lane);
