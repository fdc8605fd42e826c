// The transfer lane: see transfer_lane.h.
//
// Each transfer used to be a job of its own on the executor: at 1 KB sort
// records a divided sort writes and reads some 80,000 blocks of 15 KB,
// and on fifteen processors the posts, the helpers' wake-ups and the
// executor's lock around each took more than the transfers (114,000
// context switches, 5 s of system time, slower than four processors). A
// runner takes the transfers one after the other without the executor;
// the request's thread publishes a transfer with one atomic store and sees
// its end with one load.
//
// The baton keeps the transfers one at a time and in order (the failure of
// one makes the later ones not done, transfer_job.h): its holder takes the
// next number from `started` and gives the baton back after the system
// calls; memory passes from one holder to the next through the baton's
// release and acquire, and from the maker of a transfer to the request's
// thread through its over flag.
//
// Example: the merge queues reads 7, 8 and 9 while a runner makes 6. The
// runner makes 7, gives the baton back and expands 7; a second runner (the
// reads are expanded) takes the baton and makes 8 meanwhile. The merge
// waits for 8: it polls its over flag, then sleeps until a runner ends a
// transfer. Had no helper been free to run a runner, the merge would have
// found the baton free and made 6, 7 and 8 itself.
#include "engine/core/workfiles/transfer_lane.h"

#include "engine/context/sort_context.h"
#include "engine/core/helpers/poll_for.h"
#include "platform/sysinfo.h"

namespace {

// A runner stays this long after the last transfer it found: at 1 KB
// records the merge queues a read every 20 microseconds or so.
constexpr uint64_t kRunnerPollNs = 50ull * 1000;
// The request's thread polls this long for a transfer's end before it sleeps.
constexpr uint64_t kWaitPollNs = 20ull * 1000;

bool grab(TransferLane* lane) {
  return !lane->baton.load(std::memory_order_relaxed) && !lane->baton.exchange(true, std::memory_order_acquire);
}

void drop(TransferLane* lane) { lane->baton.store(false, std::memory_order_release); }

// Transfer n is done: its over flag, and the request's thread woken when it
// sleeps for one (it looks again at what it waits for).
void finish(TransferLane* lane, uint64_t n) {
  lane->over[n % kLaneSlots].store(1, std::memory_order_seq_cst);
  if (!lane->sleeping.load(std::memory_order_seq_cst)) return;
  ThreadLockHeld held(lane->lock);
  lane->ended.wake_one();
}

enum Take : uint8_t { TOOK, NOTHING, HELD_BACK };

// A runner's step: the next transfer, when the baton is free and one is
// published that may run on a helper.
Take runner_take(TransferLane* lane) {
  if (!grab(lane)) return NOTHING;
  const uint64_t n = lane->started.load(std::memory_order_relaxed);
  if (n == lane->published.load(std::memory_order_acquire)) {
    drop(lane);
    return NOTHING;
  }
  TransferJob& job = lane->jobs[n % kLaneSlots];
  if (!job.posted) {
    drop(lane);
    return HELD_BACK;  // for the request's thread, when it takes the block back
  }
  lane->started.store(n + 1, std::memory_order_release);
  transfer_move(&job);
  drop(lane);
  transfer_expand(&job);  // touches this block only: beside the next transfer
  finish(lane, n);
  return TOOK;
}

void runner_main(void* arg) {
  auto* lane = static_cast<TransferLane*>(arg);
  for (;;) {
    const Take took = runner_take(lane);
    if (took == TOOK) continue;
    if (took == NOTHING) {
      const uint64_t seen = lane->published.load(std::memory_order_acquire);
      // With one helper the divided sort's jobs need it: no stay.
      const bool more = lane->helpers >= 2 && poll_for(kRunnerPollNs, [&] {
        return lane->published.load(std::memory_order_acquire) != seen ||
               (!lane->baton.load(std::memory_order_relaxed) &&
                lane->started.load(std::memory_order_acquire) != lane->published.load(std::memory_order_acquire));
      });
      if (more) continue;
    }
    // Leaving: a transfer published meanwhile sees no runner and posts one,
    // or is seen here (both orders are sequentially consistent).
    lane->runners.fetch_sub(1, std::memory_order_seq_cst);
    if (took == HELD_BACK) return;
    if (lane->started.load(std::memory_order_seq_cst) == lane->published.load(std::memory_order_seq_cst)) return;
    lane->runners.fetch_add(1, std::memory_order_seq_cst);
  }
}

// The request's thread makes the transfers up to n nobody has begun, when
// the baton is free; true when it made any.
bool make_own(TransferLane* lane, uint64_t n) {
  if (!grab(lane)) return false;
  bool made = false;
  const uint64_t published = lane->published.load(std::memory_order_relaxed);  // (its own count)
  for (uint64_t i = lane->started.load(std::memory_order_relaxed); i <= n && i < published; ++i) {
    lane->started.store(i + 1, std::memory_order_release);
    transfer_perform(&lane->jobs[i % kLaneSlots]);
    finish(lane, i);
    made = true;
  }
  drop(lane);
  return made;
}

void post_runner(SortContext* ctx, TransferLane* lane) {
  for (HelperJob& job : lane->runner_jobs) {
    if (!exec_job_finished(ctx, &job)) continue;
    lane->runners.fetch_add(1, std::memory_order_seq_cst);
    exec_post(ctx, &job);
    return;
  }
  // every runner job on its way out: the transfer waits for its block's
  // wait, which makes it
}

}  // namespace

void lane_start(SortContext* ctx, TransferLane* lane) {
  lane->helpers = exec_helpers(ctx);
  for (HelperJob& job : lane->runner_jobs) {
    job.work = runner_main;
    job.arg = lane;
    job.state = JOB_IDLE;
  }
}

void lane_publish(SortContext* ctx, TransferLane* lane, uint64_t n, bool expand) {
  lane->over[n % kLaneSlots].store(0, std::memory_order_relaxed);
  lane->published.store(n + 1, std::memory_order_seq_cst);
  if (!lane->jobs[n % kLaneSlots].posted) return;
  if (lane->helpers == 0) {
    make_own(lane, n);  // as a run without helpers makes it
    return;
  }
  // Reads to expand keep two runners: one makes the next read while the
  // other expands.
  const uint32_t wanted = expand && lane->helpers >= 2 ? 2 : 1;
  if (lane->runners.load(std::memory_order_seq_cst) < wanted) post_runner(ctx, lane);
}

bool lane_wait(SortContext* ctx, TransferLane* lane, uint64_t n) {
  bool cancelled = false;
  uint64_t last_pump = clock_monotonic_ns();
  while (!lane_over(lane, n)) {
    if (make_own(lane, n)) continue;
    if (poll_for(kWaitPollNs, [&] { return lane_over(lane, n); })) break;
    const uint64_t now = clock_monotonic_ns();
    const uint64_t since = now - last_pump;
    if (since < kPumpNs) {
      // Sleep until a transfer ends (its maker wakes this thread, which
      // then looks again: the baton may be free for the next one); not
      // when n is over by now or this thread could make it itself.
      ThreadLockHeld held(lane->lock);
      lane->sleeping.store(true, std::memory_order_seq_cst);
      const bool over = lane->over[n % kLaneSlots].load(std::memory_order_seq_cst) != 0;
      const bool makeable = !lane->baton.load(std::memory_order_seq_cst) &&
                            lane->started.load(std::memory_order_seq_cst) <= n;
      if (!over && !makeable) lane->ended.wait_for(lane->lock, kPumpNs - since);
      lane->sleeping.store(false, std::memory_order_relaxed);
      continue;
    }
    last_pump = now;
    if (exec_wait_pump(ctx)) cancelled = true;
  }
  return cancelled;
}

void lane_end(SortContext* ctx, TransferLane* lane) {
  for (HelperJob& job : lane->runner_jobs) exec_withdraw(ctx, &job);
  lane->runners.store(0, std::memory_order_relaxed);
}
