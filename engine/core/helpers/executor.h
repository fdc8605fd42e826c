// The request's helper threads: one executor per request on which every
// helper job runs (executor.cpp).
//
// The request's thread does everything a caller can see (messages, window
// messages, cancels, callbacks, counts, plug-in calls in their order);
// helpers only do work it would do later and that shows nowhere (a
// plug-in's read or write of a block, work-file transfers and their
// expansion, the fault-in of memory). It posts a job, goes on, and where it
// needs the result waits for it; a job no helper has begun by then it runs
// itself, so processors busy with other programs cost the request little
// more than the work done in place. Up to thread_budget() - 1 helpers (at
// most kMostHelpers): the first starts with the executor, each further one
// when a job is posted while every helper is busy, so a small request keeps
// few threads; with a budget of 1 there are none and exec_post runs each
// job at once. Jobs are posted by the request's thread only and started in
// the order posted. While it waits, the request's
// thread pumps one window message every kPumpNs and reads the cancel flag
// after it, so a windowed caller stays live and a cancel or a termination
// signal (which the commands' pump reads) ends the run within the job under
// way; after a cancel it pumps no more. Those window messages may come while the output
// write-behind's barrier holds back what the thread shows
// (outcome_barrier.h): their order against the write does not show.
#pragma once

#include <cstdint>

struct SortContext;
struct Executor;

// Job states.
enum HelperJobState : uint8_t { JOB_IDLE = 0, JOB_QUEUED = 1, JOB_RUNNING = 2, JOB_DONE = 3 };

// A job, owned by the mechanism that posts it. Between post and the end of
// its wait (or withdrawal) the job and everything its work touches belong
// to the executor; after that to the request's thread again, with the
// memory ordering of a lock.
struct HelperJob {
  void (*work)(void* arg);  // the work: shows nothing (see above)
  void* arg;                // its argument
  uint8_t state;            // HelperJobState (the executor's)
  HelperJob* next;          // the executor's: the next queued job
};

// Helpers at most: the sort's divided work (parallel run generation, the
// merge's groups, the in-memory sort's groups) keeps as many busy as
// there are processors, up to this many.
constexpr uint32_t kMostHelpers = 15;
constexpr uint64_t kPumpNs = 50ull * 1000000;  // a windowed caller's longest wait for a pump, ns

// Helper threads the request's jobs may run on (0: every job is done at
// once when posted), started or not yet. Starts the executor at its first
// call.
uint32_t exec_helpers(SortContext* ctx);

// Helper threads the budget allows the request (as exec_helpers before
// the system refused any), whether or not they could be started. What a
// run gives must not hang on the threads the system grants: a division
// whose result shows (the parts of run generation) is chosen by this, and
// its jobs are done on the helpers there are, or by the request's thread
// when there are none. Starts the executor at its first call.
uint32_t exec_helpers_allowed(SortContext* ctx);

// Hands the job over. REQUIRES: job->work set; the job idle or done (not
// queued or running).
void exec_post(SortContext* ctx, HelperJob* job);

// Returns once the job is done (at once for one not posted or done), running
// it on the calling thread when no helper has started it. Answers 1 when a
// cancel was seen at a window message pumped during the wait, else 0.
// REQUIRES: the request's thread.
int exec_wait(SortContext* ctx, HelperJob* job);

// The same, and while a helper runs the job, the calling thread does the
// queued jobs of the same work (a divided sort's other parts or groups)
// instead of sleeping: with few processors it would otherwise sit idle
// beside the one helper. REQUIRES: the request's thread.
int exec_wait_helping(SortContext* ctx, HelperJob* job);

// The window message a wait pumps once kPumpNs have passed without one
// (none after a cancel); true when a cancel was seen through it. It may
// come beside the write-behind's barrier (outcome_barrier.h). Every wait
// of the request's thread on a helper's work pumps through this.
// REQUIRES: the request's thread, holding no lock of the executor.
bool exec_wait_pump(SortContext* ctx);

// True when the job is idle or done (neither queued nor running).
bool exec_job_finished(SortContext* ctx, const HelperJob* job);

// Takes a job back: one not started yet is dropped (answers true, the job
// idle and its work never done); one under way is waited for (false).
bool exec_withdraw(SortContext* ctx, HelperJob* job);

// Ends the helper threads: every job must be done or withdrawn. Safe to
// call repeatedly; a later post starts the executor again.
void exec_end(SortContext* ctx);
