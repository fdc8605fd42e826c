// One helper thread that does one job at a time for the request's thread
// (helper_lane.cpp).
//
// The input read-ahead and the output write-behind hand a plug-in call
// over to a helper and take its answer back later: the request's thread
// posts the job, goes on with its own work, and waits for the job before
// it looks at anything the job touches. Between post and wait the job's
// data belongs to the helper; after wait it is the request's thread's
// again (wait is the hand-back, with the memory ordering of a lock).
//
// Order of calls: helper_lane_open, then any number of (post, wait) pairs,
// then helper_lane_close. A lane that could not start its thread (no
// memory, no thread, one processor) runs each job in place inside post, so
// callers need no second path.
//
// Example: the write-behind posts the write of output block A, fills block
// B meanwhile, and waits for A before it pumps the window message that
// follows A's write; then it posts B and fills A again.
#pragma once

struct HelperLane;

// The job: fn(arg), run once on the helper (or in place).
using HelperJob = void (*)(void* arg);

// A lane with a thread of its own when `threaded`, else one that runs jobs
// in place; null when there is no memory for it.
HelperLane* helper_lane_open(bool threaded);

// True when the lane has a thread of its own (jobs are not run in place).
bool helper_lane_threaded(const HelperLane* lane);

// Hands fn(arg) over. REQUIRES: no job posted and not yet waited for.
void helper_lane_post(HelperLane* lane, HelperJob fn, void* arg);

// Returns once the job posted last has finished (at once when none is
// outstanding).
void helper_lane_wait(HelperLane* lane);

// Waits for an outstanding job, ends the thread and frees the lane. Null
// is allowed.
void helper_lane_close(HelperLane* lane);
