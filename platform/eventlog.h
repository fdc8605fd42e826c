// System event log: error events of the suite go to syslog under the ident
// "Dravomat", facility user, priority error.
#pragma once

#include <cstdint>

// Writes one error event with the given event identifier (the caller ORs in
// its severity bits). Failures are ignored.
void eventlog_report_error(uint32_t event_id);

// For tests: when set, events are handed to this function instead of syslog.
typedef void (*EventSink)(uint32_t event_id);
void eventlog_set_sink(EventSink sink);
