// Signal dispositions (signals.h): the former disposition of each caught
// signal is kept here, by signal number, so that a caller needs no signal
// record of its own.
#include "platform/signals.h"

#include <cerrno>
#include <csignal>

namespace {

struct Former {
  struct sigaction action;
  bool kept;
};

Former g_former[NSIG];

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
