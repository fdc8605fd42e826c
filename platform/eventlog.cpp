// The system event log: the suite's error events go to syslog, ident
// "Dravomat", facility user, priority error. A test installs a sink and
// sees the event identifiers instead.
#include "platform/eventlog.h"

#include <atomic>
#include <syslog.h>

namespace {

std::atomic<EventSink> g_sink{nullptr};

}  // namespace

void eventlog_set_sink(EventSink sink) { g_sink.store(sink, std::memory_order_release); }

void eventlog_report_error(uint32_t event_id) {
  if (EventSink sink = g_sink.load(std::memory_order_acquire)) {
    sink(event_id);
    return;
  }
  // openlog keeps the ident pointer: it must outlive the call, hence the
  // literal. The log is closed again so that a caller's own openlog
  // settings are not left replaced by ours.
  ::openlog("Dravomat", LOG_PID, LOG_USER);
  ::syslog(LOG_ERR, "event 0x%08X (message %u)", static_cast<unsigned>(event_id),
           static_cast<unsigned>(event_id & 0xFFFFu));
  ::closelog();
}
