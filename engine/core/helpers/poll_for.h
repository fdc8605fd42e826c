// A short busy wait for a change another thread makes: cheaper than a
// sleep and its wake-up when the change is microseconds away.
#pragma once

#include <cstdint>

#include "platform/sysinfo.h"

// Polls `changed` for at most `ns` nanoseconds; true when it turned true.
template <typename Changed>
bool poll_for(uint64_t ns, Changed changed) {
  const uint64_t start = clock_monotonic_ns();
  for (uint32_t i = 0;; ++i) {
    if (changed()) return true;
    __builtin_ia32_pause();
    if ((i & 63) == 63 && clock_monotonic_ns() - start >= ns) return false;
  }
}
