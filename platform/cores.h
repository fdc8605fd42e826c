// How many processors the process may use, for sizing helper threads.
//
// The engine's helpers (readers, writers and encoders that run beside the
// request's thread) are worth starting only when there is a processor for
// them: on a process limited to one processor (`taskset -c 0`, a container
// with one CPU) they would only take turns with the request's thread.
#pragma once

#include <cstdint>

// Processors in the affinity mask of the calling thread (sched_getaffinity),
// so that `taskset` and cpusets limit it; at least 1. When the mask cannot be
// read, the processors online. A value fixed by cores_usable_override wins.
uint32_t cores_usable();

// For tests: cores_usable answers `n` from now on (0 restores the real
// figure). Affects every thread of the process.
void cores_usable_override(uint32_t n);
