// The request's helper threads: one executor per request on which every
// helper job runs (executor.cpp).
//
// The request's thread does everything a caller can see (messages, window
// messages, cancels, callbacks, counts, plug-in calls in their order);
// helpers only do work it would do later and that shows nowhere (a
// plug-in's read or write of a block, a work-file transfer and its
// expansion, the fault-in of memory). It posts a job, goes on, and where it
// needs the result waits for it; a job no helper has begun by then it runs
// itself, so processors busy with other programs cost the request little
// more than the work done in place. Up to thread_budget() - 1 helpers (at
// most kMostHelpers): the first starts with the executor, each further one
// when a job is posted while every helper is busy, so a small request keeps
// few threads; with a budget of 1 there are none and exec_post runs each
// job at once. Jobs are posted by the request's thread only. Jobs of one lane run one at a time,
// in the order posted; a job's rest, when it has one, runs after its work
// with the lane already free for the next job, and the job is done once
// its rest is. While it waits, the request's thread pumps one
// window message every kPumpNs and reads the cancel flag after it, so a
// windowed caller stays live and a cancel or a termination signal (which
// the commands' pump reads) ends the run within the job under way; after a
// cancel it pumps no more.
//
// One outcome may be open: the output write under way (output_behind.cpp),
// whose after-step (window message, a failure's message, the next file of
// a divided output) comes, without helpers, before anything the filling of
// the next block does. So the request's thread calls exec_fence before it
// changes or reports anything of the work files (places a block, makes a
// work file, reports a refused or failed transfer or a block found
// inconsistent): on -1 the request ended there and it fails without a
// message. A job posted meanwhile carries the outcome's number: its counts
// wait for it (exec_defer) and, like its failure, are dropped when the
// write failed, as the job never was.
//
// Example: the merge reads its next block on the transfer lane while the
// write of the block just filled is under way; the read is taken back and
// merged, its count kept; the block fills, the write is taken over (its
// window message), the count is made, and the next write is posted.
#pragma once

#include <cstdint>

struct SortContext;
struct Executor;

enum HelperLane : uint8_t {
  LANE_ANY = 0,       // no order
  LANE_TRANSFER = 1,  // work-file transfers, in the order queued
  kLaneCount = 2
};

// Job states.
enum HelperJobState : uint8_t { JOB_IDLE = 0, JOB_QUEUED = 1, JOB_RUNNING = 2, JOB_DONE = 3 };

// A job, owned by the mechanism that posts it. Between post and the end of
// its wait (or withdrawal) the job and everything its work touches belong
// to the executor; after that to the request's thread again, with the
// memory ordering of a lock.
struct HelperJob {
  void (*work)(void* arg);  // the work: shows nothing (see above)
  void (*rest)(void* arg);  // null, or the rest of the work, which needs no lane order: run after
                            // `work` with the lane already free for its next job
  void* arg;                // its argument
  uint8_t lane;             // HelperLane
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

// Hands the job over. REQUIRES: job->work and lane set; the job idle or
// done (not queued or running).
void exec_post(SortContext* ctx, HelperJob* job);

// Returns once the job is done (at once for one not posted or done), running
// it on the calling thread when no helper has started it. Answers 1 when a
// cancel was seen at a window message pumped during the wait, else 0.
// REQUIRES: the request's thread.
int exec_wait(SortContext* ctx, HelperJob* job);

// True when the job is idle or done (neither queued nor running).
bool exec_job_finished(SortContext* ctx, const HelperJob* job);

// Takes a job back: one not started yet is dropped (answers true, the job
// idle and its work never done); one under way is waited for (false).
bool exec_withdraw(SortContext* ctx, HelperJob* job);

// Opens an outcome (see above): after(arg, cancelled) takes it over on
// the request's thread, once `job` is done; `cancelled` when a cancel was
// seen while waiting for it; it answers 0, or -1 when the request ended
// there. REQUIRES: none open, job posted.
void exec_open_outcome(SortContext* ctx, HelperJob* job, int (*after)(void* arg, bool cancelled), void* arg);

// Takes the open outcome over, if any. 0, or -1 when the request ended in
// it; from then on, until an outcome is opened again, it answers -1 at once.
int exec_fence(SortContext* ctx);

// The open outcome's number, 0 when none is open.
uint32_t exec_outcome_number(const SortContext* ctx);

// True when the outcome `number` (not 0) ended the request.
bool exec_outcome_failed(const SortContext* ctx, uint32_t number);

// A count of a job posted while outcome `number` was open: fn(arg) now
// when `number` is 0 or that outcome was taken over without ending the
// request; dropped when it ended it; else made once it is taken over.
// REQUIRES: the request's thread.
void exec_defer(SortContext* ctx, uint32_t number, void (*fn)(void* arg), void* arg);

// Ends the helper threads: every job must be done or withdrawn, no outcome
// open. Safe to call repeatedly; a later post starts the executor again.
void exec_end(SortContext* ctx);
