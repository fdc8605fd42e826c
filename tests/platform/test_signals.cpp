// Signal dispositions (signals.h) and the signal pipe (signal_pipe.h): a
// caught signal reaches its handler and interrupted calls resume; the
// former disposition comes back, even after a second catch; a raised
// default action ends the process by the signal even when the program
// blocked it; signals held (signal_hold_begin) wait, whichever thread
// they reach, and come again in their order once the hold ends, where a
// second one ends the process as it would have; and a signal wakes the
// pipe's reader until drained.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <thread>
#include <vector>

#include "platform/signal_pipe.h"
#include "platform/signals.h"

namespace test_signals {
namespace {

volatile sig_atomic_t g_seen = 0;
void record(int signal_number) { g_seen = signal_number; }

// The handler now set for a signal.
struct sigaction current(int signal_number) {
  struct sigaction now {};
  sigaction(signal_number, nullptr, &now);
  return now;
}

TEST(Signals, ACaughtSignalReachesItsHandlerAndTheFormerHandlingComesBack) {
  std::signal(SIGUSR1, SIG_IGN);
  ASSERT_EQ(signal_catch(SIGUSR1, record), 0);
  EXPECT_NE(current(SIGUSR1).sa_flags & SA_RESTART, 0);  // interrupted reads and writes resume
  g_seen = 0;
  raise(SIGUSR1);
  EXPECT_EQ(g_seen, SIGUSR1);
  // A second catch keeps the disposition of the first as the one to restore.
  ASSERT_EQ(signal_catch(SIGUSR1, record), 0);
  signal_restore(SIGUSR1);
  EXPECT_EQ(current(SIGUSR1).sa_handler, SIG_IGN);
  // Restoring a signal that is not caught changes nothing.
  std::signal(SIGUSR1, record);
  signal_restore(SIGUSR1);
  EXPECT_EQ(current(SIGUSR1).sa_handler, record);
  std::signal(SIGUSR1, SIG_DFL);
}

TEST(Signals, SignalsThatCannotBeCaughtAreRefused) {
  const int refused[] = {0, -1, NSIG, SIGKILL, SIGSTOP};
  for (int signal_number : refused) {
    errno = 0;
    EXPECT_EQ(signal_catch(signal_number, record), -1) << signal_number;
    EXPECT_EQ(errno, EINVAL) << signal_number;
  }
}

// Runs body in a child process and returns its wait status.
template <typename Body>
int in_child(Body body) {
  const pid_t child = fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

TEST(Signals, TheDefaultActionEndsTheProcessByTheSignal) {
  const int signals[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};
  for (int signal_number : signals) {
    // Caught and blocked, as a program ending from its handler or after a
    // cancelled run has it.
    const int status = in_child([signal_number] {
      signal_catch(signal_number, record);
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, signal_number);
      sigprocmask(SIG_BLOCK, &set, nullptr);
      signal_raise_default(signal_number);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << signal_number;
    EXPECT_EQ(WTERMSIG(status), signal_number);
  }
  // From inside the handler of the same signal.
  const int status = in_child([] {
    signal_catch(SIGTERM, [](int s) { signal_raise_default(s); });
    raise(SIGTERM);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

std::vector<int> g_order;  // the signals the handler saw, in order (only this thread's handler appends)
void append(int signal_number) { g_order.push_back(signal_number); }

TEST(Signals, HeldSignalsWaitAndComeAgainInTheirOrder) {
  const int held[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
  for (int signal_number : held) ASSERT_EQ(signal_catch(signal_number, append), 0);
  g_order.clear();
  signal_hold_begin();
  raise(SIGTERM);
  raise(SIGINT);
  // One from another thread: it is recorded as well, and comes again here.
  const pthread_t self = pthread_self();
  std::thread([self] { pthread_kill(self, SIGHUP); }).join();
  raise(SIGPIPE);
  EXPECT_TRUE(g_order.empty()) << "nothing reached the handler during the hold";
  signal_hold_end();
  EXPECT_EQ(g_order, (std::vector<int>{SIGTERM, SIGINT, SIGHUP, SIGPIPE}));
  // The handling of before the hold is back.
  g_order.clear();
  raise(SIGINT);
  EXPECT_EQ(g_order, std::vector<int>{SIGINT});
  for (int signal_number : held) signal_restore(signal_number);
}

std::atomic<int> g_counted{0};
void count_one(int) { g_counted.fetch_add(1); }

// Holds that begin and end while another thread keeps taking signals:
// every signal reaches the handler once, during a hold (recorded and
// raised again at its end), between holds, or in a handler that was on
// its way as a hold ended.
TEST(Signals, NoSignalIsLostWhileHoldsBeginAndEnd) {
  ASSERT_EQ(signal_catch(SIGHUP, count_one), 0);
  // Fewer signals a round than a hold records, so none is dropped by design.
  constexpr int kRounds = 300;
  constexpr int kSent = 15;
  for (int round = 0; round < kRounds; ++round) {
    g_counted = 0;
    std::atomic<bool> done{false};
    std::thread sender([&done, round] {
      for (int i = 0; i < kSent; ++i) {
        for (int spin = 0; spin < (round * 7 + i * 13) % 300; ++spin) std::atomic_signal_fence(std::memory_order_seq_cst);
        pthread_kill(pthread_self(), SIGHUP);  // delivered to this thread before the call returns
      }
      done = true;
    });
    while (!done) {
      signal_hold_begin();
      signal_hold_end();
    }
    sender.join();
    ASSERT_EQ(g_counted.load(), kSent) << "round " << round;
  }
  signal_restore(SIGHUP);
}

// A command's handling: the second signal ends the process. Held, it
// ends it only at the hold's end, by that second signal.
TEST(Signals, ASecondHeldSignalEndsTheProcessOnlyAtTheHoldsEnd) {
  const int status = in_child([] {
    signal_catch(SIGINT, [](int) {
      static volatile sig_atomic_t seen = 0;
      if (seen != 0) signal_raise_default(SIGINT);
      seen = 1;
    });
    signal_catch(SIGTERM, [](int s) { signal_raise_default(s); });
    signal_hold_begin();
    raise(SIGINT);
    raise(SIGTERM);
    raise(SIGINT);
    signal_hold_end();
    _exit(3);  // not reached: SIGTERM, the second to come, ends it
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  // Without a handler the first one ends it, at the hold's end.
  const int plain = in_child([] {
    std::signal(SIGHUP, SIG_DFL);
    signal_hold_begin();
    raise(SIGHUP);
    signal_hold_end();
    _exit(3);
  });
  ASSERT_TRUE(WIFSIGNALED(plain)) << plain;
  EXPECT_EQ(WTERMSIG(plain), SIGHUP);
}

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

TEST(SignalPipe, ASignalWakesTheReaderUntilDrained) {
  const int signals[] = {SIGUSR2};
  const int fd = signal_pipe_open(signals, 1);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(signal_pipe_open(signals, 1), fd);  // one pipe for the process
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_FALSE(readable(fd));
  errno = EDOM;
  raise(SIGUSR2);
  raise(SIGUSR2);
  EXPECT_EQ(errno, EDOM);  // the handler leaves errno as it found it
  EXPECT_TRUE(readable(fd));
  signal_pipe_drain(fd);  // returns at once: the pipe never blocks
  EXPECT_FALSE(readable(fd));
  raise(SIGUSR2);
  EXPECT_TRUE(readable(fd));
  signal_pipe_drain(fd);
  signal_restore(SIGUSR2);
}

}  // namespace
}  // namespace test_signals
