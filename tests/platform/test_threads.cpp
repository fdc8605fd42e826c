// Threads, timed waits and the thread budget (platform/threads.h): a
// started thread runs and is joined; a timed wait ends by a wake or by its
// time, never much before it; the quota texts of both cgroup versions give
// the processors they allow; the budget follows the affinity mask.
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>

#include "platform/sysinfo.h"
#include "platform/test_seam.h"
#include "platform/threads.h"

namespace test_threads {
namespace {

TEST(Threads, AStartedThreadRunsAndIsJoined) {
  std::atomic<int> ran{0};
  PlatformThread* t = thread_start([](void* arg) { static_cast<std::atomic<int>*>(arg)->store(7); }, &ran);
  ASSERT_NE(t, nullptr);
  thread_join(t);
  EXPECT_EQ(ran.load(), 7);
}

TEST(Threads, ATimedWaitEndsByAWakeOrByItsTime) {
  ThreadLock lock;
  ThreadSignal signal;
  {
    ThreadLockHeld held(lock);
    const uint64_t start = clock_monotonic_ns();
    bool woken = false;
    while (!woken && clock_monotonic_ns() - start < 30000000) woken = signal.wait_for(lock, 30000000);
    EXPECT_FALSE(woken);  // nobody wakes it: the time runs out
    EXPECT_GE(clock_monotonic_ns() - start, 30000000u);
  }
  struct Shared {
    ThreadLock* lock;
    ThreadSignal* signal;
    bool set = false;
  } shared{&lock, &signal};
  PlatformThread* t = thread_start(
      [](void* arg) {
        auto* s = static_cast<Shared*>(arg);
        ThreadLockHeld held(*s->lock);
        s->set = true;
        s->signal->wake_all();
      },
      &shared);
  ASSERT_NE(t, nullptr);
  {
    ThreadLockHeld held(lock);
    const uint64_t start = clock_monotonic_ns();
    while (!shared.set) signal.wait_for(lock, 10ull * 1000000000);
    EXPECT_LT(clock_monotonic_ns() - start, 5ull * 1000000000) << "the wake was missed";
  }
  thread_join(t);
}

TEST(Threads, QuotaTextsGiveTheProcessorsTheyAllow) {
  struct Row {
    const char* cpu_max;
    uint32_t processors;
  };
  const Row rows[] = {
      {"max 100000\n", 0},      {"200000 100000\n", 2}, {"150000 100000\n", 2}, {"50000 100000", 1},
      {"100000 100000", 1},     {"", 0},                {"garbage", 0},         {"-1 100000", 0},
      {"400000 100000\n", 4},
  };
  for (const Row& row : rows) EXPECT_EQ(cpu_max_processors(row.cpu_max), row.processors) << row.cpu_max;
  EXPECT_EQ(cfs_quota_processors("-1\n", "100000\n"), 0u);
  EXPECT_EQ(cfs_quota_processors("250000\n", "100000\n"), 3u);
  EXPECT_EQ(cfs_quota_processors("100000", "0"), 0u);
  EXPECT_EQ(cfs_quota_processors("", "100000"), 0u);
}

TEST(Threads, TheBudgetFollowsTheAffinityMaskAndAnOverride) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  const uint32_t all = thread_budget();
  EXPECT_GE(all, 1u);
  EXPECT_LE(all, static_cast<uint32_t>(CPU_COUNT(&before)));
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int i = 0; i < CPU_SETSIZE; ++i) {
    if (CPU_ISSET(i, &before)) {
      CPU_SET(i, &one);
      break;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(thread_budget(), 1u);
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  test_seam_set(TEST_KNOB_THREAD_BUDGET, 5);
  EXPECT_EQ(thread_budget(), 5u);
  test_seam_set(TEST_KNOB_THREAD_BUDGET, 0);
  EXPECT_EQ(thread_budget(), all);
}

}  // namespace
}  // namespace test_threads
