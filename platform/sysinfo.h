// Clocks, memory and system figures.
#pragma once

#include <cstdint>
#include <string>

// Nanoseconds of a monotonic clock. Every elapsed-time figure of a request
// is a difference of two readings of this clock.
uint64_t clock_monotonic_ns();

// The year of today's date in UTC (from the system clock), e.g. 2026.
int clock_utc_year();

// CPU time of the process (user + system) in nanoseconds.
uint64_t clock_cpu_ns();

// Local date and time texts for banners: date "YYYY/MM/DD", time "HH:MM:SS"
// (24-hour form). false when the local time cannot be read.
bool clock_local_texts(std::string* date, std::string* time);

struct MemoryFigures {
  uint64_t physical_available;  // bytes
  uint64_t physical_total;      // bytes
  uint64_t virtual_available;   // bytes of address space the process may still take
  uint64_t virtual_total;       // bytes
};
bool memory_figures(MemoryFigures* out);

struct SystemVersion {
  std::string name;     // "Linux"
  int major;            // kernel major version
  int minor;            // kernel minor version
  int build;            // kernel patch level
  std::string detail;   // the full release text
};
bool system_version(SystemVersion* out);
