// Short polls before a thread of the request sleeps on a condition
// variable.
//
// The request's thread and its helpers hand each other thousands of jobs
// in a run (a block to compress, a block to write, a block to read), a
// job every few hundred microseconds to a few milliseconds. Sleeping on a
// condition variable between them costs twice on a virtual machine: the
// notify that wakes a sleeping thread is a system call that costs the
// notifying thread some 20 microseconds, and the woken thread runs again
// only when the scheduler gets to it. Most of those costs fell on the
// request's thread, which is the one every run waits for. So:
//   - the request's thread, waiting for a helper's answer, polls it for up
//     to kRequestSpinNs before it sleeps (its waits are mostly shorter);
//   - a helper lane's thread, having finished a job, polls for the next
//     one for up to kHelperPollNs (spinning for kHelperSpinNs, as the next
//     job often follows at once, then napping kHelperNapUs at a time, which
//     costs next to no processor time) before it sleeps. A job posted
//     meanwhile finds nobody asleep, and its notify costs nothing.
// Both only where the process has processors to spare (spin_worth_it):
// with two, the polls would take turns with helpers that may all be busy.
//
// Example: the merge waits for a block the read helpers are expanding;
// 60 microseconds later their count of finished jobs moves, the poll sees
// it and the merge goes on without a sleep.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/cores.h"

constexpr int64_t kRequestSpinNs = 250000;
constexpr int64_t kHelperSpinNs = 50000;
constexpr int64_t kHelperPollNs = 2000000;
constexpr int64_t kHelperNapUs = 100;

// Polls are worth their processor time (decided when a lane or a queue
// starts its threads).
inline bool spin_worth_it() { return cores_usable() >= 3; }

// Polls ready() until it answers true (true) or budget_ns have passed
// (false). The clock is read only every 64 polls.
template <typename Ready>
bool spin_until(Ready ready, int64_t budget_ns) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    for (int i = 0; i < 64; i++) {
      if (ready()) return true;
      __builtin_ia32_pause();
    }
    if (std::chrono::steady_clock::now() - start > std::chrono::nanoseconds(budget_ns)) return ready();
  }
}

// A helper's poll for its next job: spins for kHelperSpinNs, then naps
// kHelperNapUs at a time until kHelperPollNs have passed. true once
// ready() answers true.
template <typename Ready>
bool nap_until(Ready ready) {
  if (spin_until(ready, kHelperSpinNs)) return true;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    std::this_thread::sleep_for(std::chrono::microseconds(kHelperNapUs));
    if (ready()) return true;
    if (std::chrono::steady_clock::now() - start > std::chrono::nanoseconds(kHelperPollNs)) return false;
  }
}
