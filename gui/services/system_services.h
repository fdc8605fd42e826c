// The small system services of the front end, each an interface with a
// production implementation here (no window toolkit needed) or in the
// window layer, and a test double in tests/support/gui_fakes.h.
//
//   Clock    milliseconds of a steady clock (scroll and click timing).
//   Screen   the screen width in pixels (H and M layouts: at most 800
//            pixels is the small M form).
//   Memory   total physical memory and the memory load in percent
//            (About box), from /proc/meminfo.
#pragma once

#include <cstdint>

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t milliseconds() = 0;
};

class Screen {
 public:
  virtual ~Screen() = default;
  virtual int width() = 0;
};

struct MemoryStatus {
  uint64_t total_bytes = 0;   // physical memory
  unsigned load_percent = 0;  // share in use, 0 to 100
};

class Memory {
 public:
  virtual ~Memory() = default;
  virtual MemoryStatus status() = 0;
};

class SystemClock : public Clock {
 public:
  uint64_t milliseconds() override;
};

class SystemMemory : public Memory {
 public:
  MemoryStatus status() override;
};
