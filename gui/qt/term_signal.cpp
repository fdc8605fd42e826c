// Termination signals into the event loop (term_signal.h), by the
// self-pipe pattern: async-signal-safe write in the handler, a socket
// notifier on the reading end.
#include "gui/qt/term_signal.h"

#include <QObject>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

void on_signal(int) {
  const char byte = 1;
  ssize_t n = ::write(g_pipe[1], &byte, 1);
  (void)n;
}

}  // namespace

bool install_term_signal_handler(QObject* parent, std::function<void()> on_request) {
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, parent);
  QObject::connect(notifier, &QSocketNotifier::activated, parent, [on_request] {
    char buf[16];
    while (::read(g_pipe[0], buf, sizeof buf) > 0) {
    }
    on_request();
  });
  struct sigaction sa = {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
  return true;
}
