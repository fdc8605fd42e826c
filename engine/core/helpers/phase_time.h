// The elapsed-time message of a phase, shared by the set-ups of the sort,
// copy and merge, the phases of the sort and the end of the merge.
// Declarations and one small inline routine only.
#pragma once

#include <cstdint>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/sort_context.h"
#include "platform/sysinfo.h"

// Message 1056 "ELAPSED TIME of %d phase is %d : %02d." at level 6 for the
// time since `since_ns` (clock_monotonic_ns), whole minutes (the largest
// int when they do not fit) and seconds; answers the reading of the clock
// it used, which the caller keeps as the start of the next phase.
inline uint64_t report_phase_time(SortContext* ctx, int phase, uint64_t since_ns) {
  constexpr uint64_t kNsPerSecond = 1000000000u;
  const uint64_t now = clock_monotonic_ns();
  const uint64_t seconds = now > since_ns ? (now - since_ns) / kNsPerSecond : 0;
  const uint64_t minutes = seconds / 60;
  msg_put(ctx, 0, msg_statistics(MSG_PHASE_ELAPSED), MSGLEVEL_DEBUG,
          phase, minutes > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(minutes),
          static_cast<int>(seconds % 60));
  return now;
}
