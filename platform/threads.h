// Threads, their locks and timed waits, and the thread budget of the
// process: the one door through which the engine starts a thread or
// waits for one (clock readings are in sysinfo.h, clock_monotonic_ns).
//
// A request's helpers (engine/core/helpers) are the only users. Each
// routine states what it does, what it answers on failure and what the
// caller must guarantee (REQUIRES), as every door of platform/ does.
//
//   thread_start / thread_join   a thread running fn(arg), and its end
//   ThreadLock                   a mutual-exclusion lock
//   ThreadSignal                 a condition a thread waits on under a
//                                ThreadLock, with or without a time bound
//                                (of the monotonic clock: a change of the
//                                wall clock neither shortens nor lengthens it)
//   thread_budget                how many threads the process may keep
//                                running at once
//
// Example: a helper waits under the lock for `queued` to become non-zero;
// the request's thread sets it under the lock and calls wake_one.
#pragma once

#include <pthread.h>

#include <cstdint>

struct PlatformThread;

using ThreadMain = void (*)(void* arg);

// Starts fn(arg) on a new thread of the process, with a small stack (512
// KiB; the usual 8 MiB in sanitizer builds): fn and what it calls keep
// their large buffers off the stack. Answers the thread, or null when the
// system refused one (no memory, a thread limit) or the test seam says it
// would (TEST_KNOB_REFUSE_THREADS, test_seam.h): nothing was started then.
PlatformThread* thread_start(ThreadMain fn, void* arg);

// Waits until the thread's fn has returned and frees the thread.
// REQUIRES: t came from thread_start and is joined once, by another thread.
void thread_join(PlatformThread* t);

// A lock. REQUIRES: unlock only by the thread holding it; not copied.
class ThreadLock {
 public:
  ThreadLock();
  ~ThreadLock();
  ThreadLock(const ThreadLock&) = delete;
  ThreadLock& operator=(const ThreadLock&) = delete;
  void lock();
  void unlock();

 private:
  friend class ThreadSignal;
  pthread_mutex_t mutex_;  // the system's lock
};

// Holds a ThreadLock for its own life.
class ThreadLockHeld {
 public:
  explicit ThreadLockHeld(ThreadLock& lock) : lock_(lock) { lock_.lock(); }
  ~ThreadLockHeld() { lock_.unlock(); }
  ThreadLockHeld(const ThreadLockHeld&) = delete;
  ThreadLockHeld& operator=(const ThreadLockHeld&) = delete;

 private:
  ThreadLock& lock_;  // the lock held
};

// A condition to wait on. Waits may also end without a wake (as every
// condition variable's may): the caller tests its own state in a loop.
class ThreadSignal {
 public:
  ThreadSignal();
  ~ThreadSignal();
  ThreadSignal(const ThreadSignal&) = delete;
  ThreadSignal& operator=(const ThreadSignal&) = delete;

  // Releases `lock`, sleeps until woken, and holds `lock` again.
  // REQUIRES: the calling thread holds `lock`.
  void wait(ThreadLock& lock);

  // The same, but sleeps at most `ns` nanoseconds of the monotonic clock.
  // Answers false when the time ran out, true otherwise.
  // REQUIRES: the calling thread holds `lock`.
  bool wait_for(ThreadLock& lock, uint64_t ns);

  // Wakes one waiting thread / every waiting thread (none waiting: nothing).
  void wake_one();
  void wake_all();

 private:
  pthread_cond_t cond_;  // the system's condition, on the monotonic clock
};

// Threads of the process that can run at once: the processors in the
// calling thread's affinity mask (so `taskset` and cpusets limit it),
// capped by the processor quota of the process's control group where one
// is set (cgroup v2 cpu.max of its group and every group above it, or
// cgroup v1 cpu.cfs_quota_us / cpu.cfs_period_us), a fraction counting as
// a whole processor; at least 1. When the mask cannot be read, the
// processors online. A figure set through the test seam
// (TEST_KNOB_THREAD_BUDGET, test_seam.h) wins.
uint32_t thread_budget();

// The processors a control-group quota allows, from the texts of its
// files: a cgroup v2 cpu.max ("max 100000" or "150000 100000": quota and
// period in microseconds) gives ceil(quota / period); 0 means no limit
// (also for a text that cannot be read). The v1 form takes the texts of
// cpu.cfs_quota_us (-1: no limit) and cpu.cfs_period_us.
uint32_t cpu_max_processors(const char* cpu_max);
uint32_t cfs_quota_processors(const char* quota_us, const char* period_us);
