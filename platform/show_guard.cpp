// The guard over what a thread shows (show_guard.h): one flag per thread,
// in builds with assertions only.
#include "platform/show_guard.h"

#ifndef NDEBUG

#include <cstdio>
#include <cstdlib>

namespace {

thread_local bool t_held = false;  // the calling thread holds back what it shows

}  // namespace

void show_guard_hold() {
  if (t_held) {
    std::fprintf(stderr, "show_guard: held back twice\n");
    std::abort();
  }
  t_held = true;
}

void show_guard_release() { t_held = false; }

bool show_guard_held() { return t_held; }

void show_guard_check(const char* sink) {
  if (!t_held) return;
  std::fprintf(stderr, "show_guard: %s reached while held back\n", sink);
  std::abort();
}

#endif
