// The request's executor: see executor.h for what a job may do and what
// the request sees of it.
//
// One lock guards the queue (a list of jobs in posting order) and the job
// states. A helper takes the first queued job, runs it with the lock
// released, marks it done and, when the request's thread sleeps, wakes it.
// The request's thread waiting for a job takes it itself when it is still
// queued: under load a helper may wait milliseconds for a processor, and a
// job it has not begun is done sooner in place. Where
// the caller allows it (exec_wait_helping), a wait for a job a helper runs
// does the queued jobs of the same work meanwhile: a divided sort posts one
// job per part or group, and with one helper the request's thread would
// otherwise sleep beside a queue of its own work (paired rounds at two
// processors on 1 GB: 0.84-0.86 of the wall time; no change at fifteen or
// with every processor busy). Polling
// is short and bounded: a helper that finished a job polls kHelperPollNs
// for the next (two at most at once), then sleeps until a post wakes it
// (one helper for a burst of posts, none while one polls); the request's
// thread polls kWaitPollNs for the job it waits for, then sleeps at most
// kPumpNs between window messages.
//
// Example: a divided run generation posts the jobs of parts P1, P2 and P3
// and one helper runs P1; the request's thread waits for P1 and meanwhile
// runs P2, then P3, itself (exec_wait_helping). Had the helper been
// without a processor, the request's thread would have found P1 queued
// and run it too.
#include "engine/core/helpers/executor.h"

#include <atomic>
#include <new>

#include "engine/context/sort_context.h"
#include "engine/core/helpers/poll_for.h"
#include "platform/msgpump.h"
#include "platform/show_guard.h"
#include "platform/sysinfo.h"
#include "platform/threads.h"

namespace {

// Waking a sleeping thread costs tens of microseconds on a virtual machine
// (a halted processor is woken through the host), more than the short jobs
// of a divided sort take, and the thread that wakes pays part of it. So the
// request's thread, which posts most jobs, wakes at most one helper for a
// burst of posts: a helper that wakes and takes a job wakes the next one
// when more are queued, and so on. And the request's thread polls a little
// for the job it waits for before it sleeps.
constexpr uint64_t kWaitPollNs = 20ull * 1000;
// And a helper that finished a job polls this long for the next one before
// it sleeps: while one polls, a post wakes nobody.
constexpr uint64_t kHelperPollNs = 50ull * 1000;
constexpr uint32_t kMostPolling = 2;  // helpers polling at once (each post would draw every one to the lock)

}  // namespace

struct Executor {
  ThreadLock lock;
  ThreadSignal work_ready;                // helpers sleep here: a job was posted, or the end asked for
  ThreadSignal job_done;                  // the request's thread sleeps here: a job finished
  PlatformThread* threads[kMostHelpers];  // the helpers
  uint32_t thread_count = 0;              // helpers started
  uint32_t wanted = 0;                    // helpers the budget allows (started as jobs need them; fewer once one was refused)
  uint32_t allowed = 0;                   // helpers the budget allows
  uint32_t idle = 0;                      // helpers asleep on work_ready
  uint32_t waking = 0;                    // helpers woken that have not yet taken a job
  uint32_t polling = 0;                   // helpers polling for a job (they look at the queue before they sleep)
  std::atomic<uint64_t> offered{0};       // posts so far (the polling helpers read it without the lock)
  std::atomic<uint64_t> finished{0};      // jobs done so far (the polling request's thread reads it without the lock)
  bool stop = false;                      // helpers end once the queue is empty
  const HelperJob* awaited = nullptr;     // the job the request's thread sleeps for on job_done
  HelperJob* head = nullptr;              // queued jobs, in posting order
  HelperJob* tail = nullptr;              // the last of them

  // (under the lock) Takes a queued job out of the queue.
  void unlink(HelperJob* job) {
    HelperJob* before = nullptr;
    for (HelperJob* j = head; j != nullptr; before = j, j = j->next) {
      if (j != job) continue;
      (before != nullptr ? before->next : head) = j->next;
      if (tail == j) tail = before;
      j->next = nullptr;
      return;
    }
  }

  // (under the lock) Runs a job taken out of the queue, the lock released
  // meanwhile.
  void run(HelperJob* job) {
    job->state = JOB_RUNNING;
    lock.unlock();
    job->work(job->arg);
    lock.lock();
    job->state = JOB_DONE;
    finished.fetch_add(1, std::memory_order_release);
    wake_for(job);
  }

  // (under the lock) Wakes only who has something to do now that `job` is
  // done: the request's thread when this was its job; one more helper when
  // more than the one the calling thread takes itself are queued.
  void wake_for(const HelperJob* job) {
    if (awaited != nullptr && awaited == job) job_done.wake_one();
    if (idle == 0 || waking > 0 || polling > 0) return;  // a helper on its way takes the next job and wakes on
    if (head != nullptr && head->next != nullptr) {
      ++waking;
      work_ready.wake_one();
    }
  }

  // (under the lock) A queued job of the same work as `job`, for the
  // request's thread to do while a helper runs `job`.
  HelperJob* sibling_of(const HelperJob* job) const {
    for (HelperJob* j = head; j != nullptr; j = j->next) {
      if (j->work == job->work) return j;
    }
    return nullptr;
  }

  void helper_main() {
    ThreadLockHeld held(lock);
    bool may_poll = false;  // after a job: poll once for the next before sleeping
    for (;;) {
      HelperJob* job = head;
      if (job != nullptr) {
        unlink(job);
        // More queued: the next sleeping helper is woken by this one (not
        // by the thread that posted them).
        if (idle > 0 && waking == 0 && polling == 0 && head != nullptr) {
          ++waking;
          work_ready.wake_one();
        }
        run(job);
        may_poll = true;
        continue;
      }
      if (stop) return;
      if (may_poll && polling < kMostPolling) {
        may_poll = false;
        ++polling;
        const uint64_t seen = offered.load(std::memory_order_relaxed);
        lock.unlock();
        poll_for(kHelperPollNs, [&] { return offered.load(std::memory_order_acquire) != seen; });
        lock.lock();
        --polling;
        continue;  // (looks at the queue again under the lock before sleeping)
      }
      ++idle;
      work_ready.wait(lock);
      --idle;
      if (waking > 0) --waking;
    }
  }
};

namespace {

void helper_entry(void* arg) { static_cast<Executor*>(arg)->helper_main(); }

// Starts one more helper; false when the system refused one (no more are
// tried then: with none every job is done at once).
bool start_helper(Executor* ex) {
  PlatformThread* t = thread_start(helper_entry, ex);
  ThreadLockHeld held(ex->lock);
  if (t == nullptr) {
    ex->wanted = ex->thread_count;
    return false;
  }
  ex->threads[ex->thread_count++] = t;
  return true;
}

Executor* executor_of(SortContext* ctx) {
  if (ctx->executor != nullptr) return ctx->executor;
  auto* ex = new (std::nothrow) Executor();
  if (ex == nullptr) return nullptr;
  const uint32_t budget = thread_budget();
  ex->wanted = budget - 1 < kMostHelpers ? budget - 1 : kMostHelpers;
  ex->allowed = ex->wanted;
  // The first helper at once, so that a request with a budget of two or
  // more has one whatever it posts first; the others when jobs wait for one.
  if (ex->wanted > 0) start_helper(ex);
  ctx->executor = ex;
  return ex;
}

// How a wait may use the request's thread meanwhile.
enum WaitTakes : uint8_t {
  TAKES_NONE,     // runs no job
  TAKES_OWN,      // the job awaited when nobody has started it
  TAKES_SIBLING,  // and while a helper runs it, queued jobs of the same work
};

// (under ex->lock) Waits until `job` is done, running jobs as `takes`
// allows. Pumps as executor.h says; true when a cancel was seen.
bool wait_done(SortContext* ctx, Executor* ex, HelperJob* job, WaitTakes takes) {
  bool cancelled = false;
  uint64_t last_pump = clock_monotonic_ns();
  while (job->state == JOB_QUEUED || job->state == JOB_RUNNING) {
    HelperJob* mine = takes != TAKES_NONE && job->state == JOB_QUEUED ? job : nullptr;
    if (mine == nullptr && takes == TAKES_SIBLING && job->state == JOB_RUNNING) mine = ex->sibling_of(job);
    if (mine != nullptr) {
      ex->unlink(mine);
      ex->run(mine);
      continue;
    }
    // Poll a little for the job's end before sleeping on it.
    const uint64_t seen = ex->finished.load(std::memory_order_relaxed);
    ex->lock.unlock();
    poll_for(kWaitPollNs, [&] { return ex->finished.load(std::memory_order_acquire) != seen; });
    ex->lock.lock();
    // (jobs end under the lock, so this also sees one that ended just now)
    const bool ended = ex->finished.load(std::memory_order_relaxed) != seen;
    const uint64_t now = clock_monotonic_ns();
    const uint64_t since = now - last_pump;
    if (ended && since < kPumpNs) continue;
    if (since < kPumpNs) {
      ex->awaited = job;
      ex->job_done.wait_for(ex->lock, kPumpNs - since);
      ex->awaited = nullptr;
      continue;
    }
    last_pump = now;
    ex->lock.unlock();
    if (exec_wait_pump(ctx)) cancelled = true;
    ex->lock.lock();
  }
  return cancelled;
}

}  // namespace

uint32_t exec_helpers(SortContext* ctx) {
  Executor* ex = executor_of(ctx);
  return ex != nullptr ? ex->wanted : 0;
}

uint32_t exec_helpers_allowed(SortContext* ctx) {
  Executor* ex = executor_of(ctx);
  if (ex != nullptr) return ex->allowed;
  const uint32_t budget = thread_budget();  // (no memory for the executor: its jobs are done at once)
  return budget - 1 < kMostHelpers ? budget - 1 : kMostHelpers;
}

void exec_post(SortContext* ctx, HelperJob* job) {
  Executor* ex = executor_of(ctx);
  job->next = nullptr;
  if (ex == nullptr || ex->thread_count == 0) {
    job->state = JOB_RUNNING;
    job->work(job->arg);
    job->state = JOB_DONE;
    return;
  }
  bool wake = false;
  bool more = false;
  {
    ThreadLockHeld held(ex->lock);
    job->state = JOB_QUEUED;
    (ex->tail != nullptr ? ex->tail->next : ex->head) = job;
    ex->tail = job;
    // One helper woken for a burst of posts (the woken one wakes on); one
    // more started when none sleeps and every one is busy.
    ex->offered.fetch_add(1, std::memory_order_release);
    wake = ex->idle > 0 && ex->waking == 0 && ex->polling == 0;
    if (wake) ++ex->waking;
    more = ex->idle == 0 && ex->waking == 0 && ex->polling == 0 && ex->thread_count < ex->wanted;
  }
  if (wake) ex->work_ready.wake_one();  // outside the lock: the helper need not wait for it
  if (more) start_helper(ex);            // every helper is busy: one more takes the job
}

namespace {

int wait_taking(SortContext* ctx, HelperJob* job, WaitTakes takes) {
  Executor* ex = ctx->executor;
  if (ex == nullptr) return 0;
  ThreadLockHeld held(ex->lock);
  return wait_done(ctx, ex, job, takes) ? 1 : 0;
}

}  // namespace

int exec_wait(SortContext* ctx, HelperJob* job) { return wait_taking(ctx, job, TAKES_OWN); }

int exec_wait_helping(SortContext* ctx, HelperJob* job) { return wait_taking(ctx, job, TAKES_SIBLING); }

bool exec_wait_pump(SortContext* ctx) {
  if (ctx->cancel_requested == 1) return false;  // after a cancel: no more window messages
  ShowGuardAside waiting;
  return msgpump_once() == 1 && ctx->cancel_requested == 1;
}

bool exec_job_finished(SortContext* ctx, const HelperJob* job) {
  Executor* ex = ctx->executor;
  if (ex == nullptr) return job->state != JOB_QUEUED && job->state != JOB_RUNNING;
  ThreadLockHeld held(ex->lock);
  return job->state != JOB_QUEUED && job->state != JOB_RUNNING;
}

bool exec_withdraw(SortContext* ctx, HelperJob* job) {
  Executor* ex = ctx->executor;
  if (ex == nullptr) return false;
  ThreadLockHeld held(ex->lock);
  if (job->state == JOB_QUEUED) {
    ex->unlink(job);
    job->state = JOB_IDLE;
    return true;
  }
  wait_done(ctx, ex, job, TAKES_NONE);
  return false;
}

void exec_end(SortContext* ctx) {
  Executor* ex = ctx->executor;
  if (ex == nullptr) return;
  {
    ThreadLockHeld held(ex->lock);
    ex->stop = true;
    ex->work_ready.wake_all();
  }
  for (uint32_t i = 0; i < ex->thread_count; ++i) thread_join(ex->threads[i]);
  ctx->executor = nullptr;
  delete ex;
}
