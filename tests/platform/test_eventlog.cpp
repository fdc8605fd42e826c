// Error events reach the installed sink with their identifiers unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/eventlog.h"

namespace test_eventlog {
namespace {

std::vector<uint32_t> g_events;

void collect(uint32_t id) { g_events.push_back(id); }

TEST(EventLog, SinkReceivesEveryEvent) {
  eventlog_set_sink(collect);
  eventlog_report_error(0xC0000065u);
  eventlog_report_error(0xC0000000u | 208u);
  eventlog_set_sink(nullptr);
  EXPECT_EQ(g_events, (std::vector<uint32_t>{0xC0000065u, 0xC00000D0u}));
}

}  // namespace
}  // namespace test_eventlog
