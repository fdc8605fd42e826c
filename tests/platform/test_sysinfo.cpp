// Clocks, memory figures and the system version: plausible and
// self-consistent.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/sysinfo.h"

namespace test_sysinfo {
namespace {

// Checks the system queries by shape and by relations that hold on any machine, since exact
// results vary. Clocks are read on both sides of a busy loop and must advance, date and time texts
// go through a digit pattern matcher, and available memory may not exceed its total.
bool matches(const std::string& text, const char* pattern) {
  // 'd' stands for a digit, any other character for itself.
  if (text.size() != std::string(pattern).size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool ok = pattern[i] == 'd' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0 : text[i] == pattern[i];
    if (!ok) return false;
  }
  return true;
}

TEST(SysInfo, ClocksTextsMemoryAndVersion) {
  uint64_t t0 = clock_monotonic_ns();
  uint64_t c0 = clock_cpu_ns();
  // Volatile keeps the compiler from dropping the loop, whose work has to use enough processor
  // time for the CPU clock to move.
  volatile uint64_t sink = 0;
  for (int i = 0; i < 2000000; ++i) sink = sink + static_cast<uint64_t>(i);
  EXPECT_GT(clock_monotonic_ns(), t0);
  EXPECT_GT(clock_cpu_ns(), c0);

  std::string date;
  std::string time;
  ASSERT_TRUE(clock_local_texts(&date, &time));
  EXPECT_TRUE(matches(date, "dddd/dd/dd")) << date;
  EXPECT_TRUE(matches(time, "dd:dd:dd")) << time;

  MemoryFigures mem{};
  ASSERT_TRUE(memory_figures(&mem));
  EXPECT_GT(mem.physical_total, 0u);
  EXPECT_LE(mem.physical_available, mem.physical_total);
  EXPECT_GT(mem.virtual_available, 0u);
  EXPECT_LE(mem.virtual_available, mem.virtual_total);

  SystemVersion v;
  ASSERT_TRUE(system_version(&v));
  EXPECT_EQ(v.name, "Linux");
  EXPECT_GE(v.major, 2);
  // Searching backwards from position 0 matches only at the start: major 5 and minor 15 need a
  // detail beginning "5.15".
  EXPECT_EQ(v.detail.rfind(std::to_string(v.major) + "." + std::to_string(v.minor), 0), 0u) << v.detail;
}

}  // namespace
}  // namespace test_sysinfo
