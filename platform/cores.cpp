// Processors the process may use: the affinity mask, read once per call
// (cheap: one system call), or a test's fixed figure.
#include "platform/cores.h"

#include <sched.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<uint32_t> g_override{0};

}  // namespace

uint32_t cores_usable() {
  const uint32_t fixed = g_override.load(std::memory_order_relaxed);
  if (fixed != 0) return fixed;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<uint32_t>(n);
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<uint32_t>(online) : 1u;
}

void cores_usable_override(uint32_t n) { g_override.store(n, std::memory_order_relaxed); }
