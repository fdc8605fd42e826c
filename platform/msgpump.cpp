// The window-message pump hook of this module. Each deliverable carries
// its own copy: the windowed front end registers its hook in the engine it
// loaded, through the engine's own entry point.
#include "platform/msgpump.h"

#include <atomic>

#include "platform/show_guard.h"

namespace {

// The hook and its argument. Registered by the front end before a request
// and read by the engine's loops on the same thread; the atomics keep a
// registration from another thread from being seen half-done.
std::atomic<MessagePumpFn> g_pump{nullptr};
std::atomic<void*> g_user{nullptr};

}  // namespace

void msgpump_set(MessagePumpFn fn, void* user) {
  g_user.store(fn ? user : nullptr, std::memory_order_relaxed);
  g_pump.store(fn, std::memory_order_release);
}

int msgpump_once() {
  show_guard_check("msgpump_once");  // also with no hook: the order must hold for every caller
  MessagePumpFn fn = g_pump.load(std::memory_order_acquire);
  if (!fn) return 0;
  return fn(g_user.load(std::memory_order_relaxed)) ? 1 : 0;
}

int msgpump_present() { return g_pump.load(std::memory_order_acquire) ? 1 : 0; }
