// The request's executor on its own (engine/core/helpers/executor.h): a
// job nobody has begun run by the waiter, the queued jobs of its kind done
// by a waiter whose job a helper runs, withdrawal, the window messages of a
// long wait and a cancel seen there, the write-behind's barrier
// (helpers/outcome_barrier.h) over a job with its deferred counts, and no
// thread at all with a budget of one. Part of the ThreadSanitizer stage: a
// count made on a helper would show there as a race.
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/context/sort_context.h"
#include "engine/core/helpers/executor.h"
#include "engine/core/helpers/outcome_barrier.h"
#include "platform/msgpump.h"
#include "platform/test_seam.h"
#include "platform/threads.h"

namespace {

class Budget {
 public:
  explicit Budget(uint32_t n) { test_seam_set(TEST_KNOB_THREAD_BUDGET, n); }
  ~Budget() { test_seam_set(TEST_KNOB_THREAD_BUDGET, 0); }
};

// A context with just what the executor reads; ended with the guard.
struct Request {
  SortContext ctx{};
  ~Request() {
    exec_end(&ctx);
    barrier_end(&ctx);
  }
};

// A job that records which thread ran it and in which turn.
struct Step {
  HelperJob job{};
  std::vector<int>* order = nullptr;  // appended to without a lock (one job per vector)
  int index = 0;
  pthread_t ran_on{};
  std::atomic<bool>* hold = nullptr;  // while set, the job waits (a helper kept busy)
  std::atomic<bool> started{false};   // the job has begun
  std::atomic<bool>* release = nullptr;  // cleared when the job ends (lets a held job go)
};

void step_work(void* arg) {
  auto* s = static_cast<Step*>(arg);
  s->started = true;
  while (s->hold != nullptr && s->hold->load()) usleep(200);
  s->ran_on = pthread_self();
  if (s->order != nullptr) s->order->push_back(s->index);
  if (s->release != nullptr) s->release->store(false);
}

// The same, as a job of another kind.
void other_work(void* arg) { step_work(arg); }

void set_up(Step* s) {
  s->job.work = step_work;
  s->job.arg = s;
}

// Posts `busy` to be held while `hold` is set, and returns once a helper has it.
void keep_helper_busy(SortContext* ctx, Step* busy, std::atomic<bool>* hold) {
  busy->started = false;
  busy->hold = hold;
  set_up(busy);
  exec_post(ctx, &busy->job);
  while (!busy->started) usleep(100);
}

// A request with one helper, kept busy by `busy` while `hold` is set.
struct OneHelperHeld {
  Budget two{2};
  Request r;
  std::atomic<bool> hold{true};
  Step busy;
  OneHelperHeld() {
    EXPECT_EQ(exec_helpers(&r.ctx), 1u);
    keep_helper_busy(&r.ctx, &busy, &hold);
  }
};

TEST(Executor, AJobNoHelperHasBegunIsRunByTheWaiterAndCanBeWithdrawn) {
  OneHelperHeld one;
  auto& [two, r, hold, busy] = one;
  Step waited;
  set_up(&waited);
  exec_post(&r.ctx, &waited.job);
  EXPECT_EQ(exec_wait(&r.ctx, &waited.job), 0);
  EXPECT_TRUE(pthread_equal(waited.ran_on, pthread_self()));
  Step dropped;
  std::vector<int> order;
  dropped.order = &order;
  set_up(&dropped);
  exec_post(&r.ctx, &dropped.job);
  EXPECT_TRUE(exec_withdraw(&r.ctx, &dropped.job));
  hold = false;
  EXPECT_FALSE(exec_withdraw(&r.ctx, &busy.job));  // under way: waited for
  EXPECT_FALSE(pthread_equal(busy.ran_on, pthread_self()));
  EXPECT_TRUE(order.empty()) << "a withdrawn job ran";
}

TEST(Executor, AWaitWhileAHelperRunsTheJobDoesTheQueuedJobsOfItsKindOnly) {
  OneHelperHeld one;
  auto& [two, r, hold, busy] = one;
  Step other;
  set_up(&other);
  other.job.work = other_work;
  Step siblings[2];
  exec_post(&r.ctx, &other.job);
  for (Step& s : siblings) {
    set_up(&s);
    exec_post(&r.ctx, &s.job);
  }
  siblings[1].release = &hold;  // the last sibling done lets the awaited job end
  // (a wait that took none would sleep for good: it is let go after a while, and fails below)
  std::atomic<bool> waited{false};
  std::thread watchdog([&] {
    for (int i = 0; i < 1000 && !waited; ++i) usleep(10000);
    hold = false;
  });
  EXPECT_EQ(exec_wait_helping(&r.ctx, &busy.job), 0);
  waited = true;
  watchdog.join();
  for (Step& s : siblings) EXPECT_TRUE(pthread_equal(s.ran_on, pthread_self()));
  EXPECT_FALSE(pthread_equal(busy.ran_on, pthread_self()));
  exec_wait(&r.ctx, &other.job);
  EXPECT_FALSE(pthread_equal(other.ran_on, pthread_self())) << "a job of another kind was taken meanwhile";
  // Not begun at all: the awaited job itself.
  Step alone;
  set_up(&alone);
  hold = true;
  keep_helper_busy(&r.ctx, &busy, &hold);
  exec_post(&r.ctx, &alone.job);
  EXPECT_EQ(exec_wait_helping(&r.ctx, &alone.job), 0);
  EXPECT_TRUE(pthread_equal(alone.ran_on, pthread_self()));
  hold = false;
  exec_wait(&r.ctx, &busy.job);
}

// The window-message hook: counts calls, cancels at call `cancel_at`.
struct Pump {
  SortContext* ctx;
  int calls = 0;
  int cancel_at = 0;
};

int pump_hook(void* user) {
  auto* p = static_cast<Pump*>(user);
  if (++p->calls == p->cancel_at) p->ctx->cancel_requested = 1;
  return 1;
}

TEST(Executor, AWaitPumpsWindowMessagesUntilACancel) {
  Budget two(2);
  Request r;
  ASSERT_EQ(exec_helpers(&r.ctx), 1u);
  for (int cancel_at : {0, 2}) {
    SCOPED_TRACE(cancel_at);
    r.ctx.cancel_requested = 0;
    Pump pump{&r.ctx, 0, cancel_at};
    msgpump_set(pump_hook, &pump);
    std::atomic<bool> hold{true};
    Step slow;
    slow.hold = &hold;
    set_up(&slow);
    exec_post(&r.ctx, &slow.job);
    while (!slow.started) usleep(100);
    struct Release {
      std::atomic<bool>* hold;
      static void* later(void* arg) {
        usleep(400 * 1000);  // eight pump periods
        static_cast<Release*>(arg)->hold->store(false);
        return nullptr;
      }
    } release{&hold};
    pthread_t releaser;
    ASSERT_EQ(pthread_create(&releaser, nullptr, Release::later, &release), 0);
    const int cancelled = exec_wait(&r.ctx, &slow.job);
    pthread_join(releaser, nullptr);
    msgpump_set(nullptr, nullptr);
    if (cancel_at == 0) {
      EXPECT_EQ(cancelled, 0);
      EXPECT_GE(pump.calls, 4);
      EXPECT_LE(pump.calls, 9);
    } else {
      EXPECT_EQ(cancelled, 1);
      EXPECT_EQ(pump.calls, 2) << "window messages went on after the cancel";
    }
  }
}

// The barrier over a job: its after-step and the counts kept meanwhile.
struct Outcome {
  int after_calls = 0;
  int answer = 0;        // what the after-step answers
  bool saw_cancel = false;
};

int after_step(void* arg, bool cancelled) {
  auto* o = static_cast<Outcome*>(arg);
  ++o->after_calls;
  o->saw_cancel = cancelled;
  return o->answer;
}

void count_one(void* arg) { ++*static_cast<int*>(arg); }

TEST(Executor, CountsKeptForAnOpenOutcomeAreMadeAfterItOrDroppedWithIt) {
  Budget four(4);
  Request r;
  ASSERT_TRUE(barrier_ready(&r.ctx));
  for (int answer : {0, -1}) {
    SCOPED_TRACE(answer);
    Outcome o;
    o.answer = answer;
    Step write;
    set_up(&write);
    int before = 0;
    int during = 0;
    const uint32_t none = barrier_number(&r.ctx);
    EXPECT_EQ(none, 0u);
    exec_post(&r.ctx, &write.job);
    barrier_open(&r.ctx, &write.job, after_step, &o);
    const uint32_t number = barrier_number(&r.ctx);
    ASSERT_NE(number, 0u);
    barrier_defer(&r.ctx, none, count_one, &before);  // a job posted before the outcome: counted at once
    EXPECT_EQ(before, 1);
    for (int i = 0; i < 100; ++i) barrier_defer(&r.ctx, number, count_one, &during);  // past the room kept
    EXPECT_EQ(barrier_close(&r.ctx), answer);
    EXPECT_EQ(barrier_close(&r.ctx), answer) << "a failed outcome keeps answering -1";
    EXPECT_EQ(o.after_calls, 1);
    EXPECT_FALSE(o.saw_cancel);
    EXPECT_EQ(during, answer == 0 ? 100 : 0);
    EXPECT_EQ(barrier_failed(&r.ctx, number), answer != 0);
    barrier_defer(&r.ctx, number, count_one, &during);  // a count taken over later
    EXPECT_EQ(during, answer == 0 ? 101 : 0);
    EXPECT_EQ(barrier_number(&r.ctx), 0u);
  }
}

TEST(Executor, ABudgetOfOneStartsNoThreadAndRunsJobsWhenPosted) {
  Budget one(1);
  Request r;
  EXPECT_EQ(exec_helpers(&r.ctx), 0u);
  std::vector<int> order;
  Step s;
  s.order = &order;
  set_up(&s);
  exec_post(&r.ctx, &s.job);
  EXPECT_EQ(order.size(), 1u) << "not run when posted";
  EXPECT_TRUE(pthread_equal(s.ran_on, pthread_self()));
  EXPECT_EQ(exec_wait(&r.ctx, &s.job), 0);
}

}  // namespace
