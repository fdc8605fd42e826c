// Termination signals into the event loop (term_signal.h): the platform's
// signal pipe (the self-pipe pattern), made before Qt has threads, with a
// socket notifier on its reading end.
#include "gui/qt/term_signal.h"

#include <QObject>
#include <QSocketNotifier>
#include <csignal>

#include "platform/signal_pipe.h"

bool make_term_signal_pipe() { return signal_pipe_make() >= 0; }

bool install_term_signal_handler(QObject* parent, std::function<void()> on_request) {
  constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
  const int fd = signal_pipe_open(kSignals, sizeof kSignals / sizeof kSignals[0]);
  if (fd < 0) return false;
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, parent);
  QObject::connect(notifier, &QSocketNotifier::activated, parent, [fd, on_request] {
    signal_pipe_drain(fd);
    on_request();
  });
  return true;
}
