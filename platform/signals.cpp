// Signal dispositions (signals.h): the former disposition of each caught
// signal is kept here, by signal number, so that a caller needs no signal
// record of its own; and the hold, whose handler only takes a place in a
// fixed array and writes the signal's number there (lock-free atomics, the
// one thing a handler may safely touch, and one that may run in any
// thread).
#include "platform/signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <sched.h>

namespace {

struct Former {
  struct sigaction action;
  bool kept;
};

Former g_former[NSIG];

constexpr int kHeld[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
constexpr int kHeldCount = sizeof kHeld / sizeof kHeld[0];
constexpr int kRecorded = 16;  // signals recorded during one hold; later ones add nothing
// The count once a hold has ended: a handler that was on its way when the
// dispositions came back and counts only now finds it above every place.
constexpr int kHoldEnded = 1 << 30;

struct Hold {
  bool active;                               // between begin and end
  struct sigaction former[kHeldCount];       // the dispositions before the hold, as kHeld
  std::atomic<int> count;                    // signals that came (may pass kRecorded)
  std::atomic<int> recorded[kRecorded];      // their numbers, in the order they came (0: not yet written)
};

Hold g_hold;
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch a lock-free atomic");

void on_held(int signal_number) {
  const int at = g_hold.count.fetch_add(1);
  if (at < kRecorded) {
    g_hold.recorded[at].store(signal_number, std::memory_order_release);
  } else if (at >= kHoldEnded) {
    // The hold ended after this signal was delivered to it: the end raised
    // only what it found, so this one is raised again, to the disposition
    // now in place (raise is async-signal-safe).
    raise(signal_number);
  }
}

}  // namespace

int signal_catch(int signal_number, void (*handler)(int)) {
  if (signal_number <= 0 || signal_number >= NSIG) {
    errno = EINVAL;
    return -1;
  }
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  Former& former = g_former[signal_number];
  struct sigaction replaced {};
  if (sigaction(signal_number, &action, &replaced) != 0) return -1;
  if (!former.kept) {
    former.action = replaced;
    former.kept = true;
  }
  return 0;
}

void signal_restore(int signal_number) {
  if (signal_number <= 0 || signal_number >= NSIG) return;
  Former& former = g_former[signal_number];
  if (!former.kept) return;
  sigaction(signal_number, &former.action, nullptr);
  former.kept = false;
}

void signal_raise_default(int signal_number) {
  // Only async-signal-safe calls: this runs inside handlers too.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(signal_number, &plain, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
}

void signal_hold_begin() {
  if (g_hold.active) return;
  // The places first, then the count: a late handler of an earlier hold
  // either still finds that hold ended or counts into this one.
  for (std::atomic<int>& r : g_hold.recorded) r.store(0);
  g_hold.count.store(0);
  struct sigaction hold {};
  hold.sa_handler = on_held;
  sigemptyset(&hold.sa_mask);
  hold.sa_flags = SA_RESTART;
  for (int i = 0; i < kHeldCount; ++i) sigaction(kHeld[i], &hold, &g_hold.former[i]);
  g_hold.active = true;
}

void signal_hold_end() {
  if (!g_hold.active) return;
  for (int i = 0; i < kHeldCount; ++i) sigaction(kHeld[i], &g_hold.former[i], nullptr);
  g_hold.active = false;
  const int came = g_hold.count.exchange(kHoldEnded);
  for (int i = 0; i < came && i < kRecorded; ++i) {
    // A handler on another thread may have taken its place and not yet
    // written its number: it does so next, with nothing between that could
    // block, so the number is waited for rather than the signal lost.
    int signal_number;
    while ((signal_number = g_hold.recorded[i].load(std::memory_order_acquire)) == 0) sched_yield();
    raise(signal_number);
  }
}
