// The barrier of the output write-behind (outcome_barrier.cpp): the one
// outcome of a helper job that may stay open while the request's thread
// goes on.
//
// The write-behind (core/output/output_behind.cpp) is the barrier's owner
// and its only opener: it opens the barrier when it hands a block's write
// to a helper, and closes it when it takes the write over. The write's
// after-step (window message, a failure's message, the next file of a
// divided output) comes, as it would without helpers, before anything the
// filling of the next block shows. So code that is about to show something
// while the write may be open closes the barrier first: a block placed on
// or written to a work file, a work file made, a refused or failed
// transfer, a block found inconsistent, a logic fault (runs_logic_error).
// On -1 the request ended in the write, and the caller fails without a
// message. Closed once, the barrier answers at once until it is opened
// again; it answers -1 from then on when the write ended the request.
//
// While it is open the request's thread holds back what it shows
// (platform/show_guard.h): in a build with assertions, a message put, a
// window message pumped or a work file made before the barrier is closed
// stops the program. Two kinds of window message may come meanwhile, as
// their order against the write does not show: the executor's while it
// waits for a job, and a work-file read's, which goes ahead of the write.
//
// A job posted while the barrier is open carries the barrier's number
// (barrier_number): its counts wait for the close (barrier_defer) and, like
// its failure, are dropped when the write ended the request
// (barrier_failed), as the job never was.
//
// Example: the merge reads its next block on the transfer lane while the
// write of the block just filled is under way; the read is taken back and
// merged, its count kept; the block fills, the write is taken over (its
// window message), the count is made, and the next write is posted.
#pragma once

#include <cstdint>

struct SortContext;
struct HelperJob;

// Makes the request's barrier (outside the request's memory), once: true
// when it exists. The write-behind asks before it runs and, without it,
// writes without a helper.
bool barrier_ready(SortContext* ctx);

// Opens the barrier over `job`: after(arg, cancelled) takes it over on
// the request's thread once the job is done (`cancelled` when a cancel was
// seen while waiting for it) and answers 0, or -1 when the request ended
// there. REQUIRES: barrier_ready, the barrier closed, the job posted, the
// output write-behind.
void barrier_open(SortContext* ctx, HelperJob* job, int (*after)(void* arg, bool cancelled), void* arg);

// Closes the barrier: the open write taken over, if any. 0, or -1 when the
// request ended in it; from then on, until the barrier is opened again, -1
// at once.
int barrier_close(SortContext* ctx);

// The open barrier's number, 0 when it is closed.
uint32_t barrier_number(const SortContext* ctx);

// True when the barrier opened as `number` (not 0) ended the request.
bool barrier_failed(const SortContext* ctx, uint32_t number);

// A count of a job posted while barrier `number` was open: fn(arg) now
// when `number` is 0 or that barrier was closed without ending the
// request; dropped when it ended it; else made once it closes.
// REQUIRES: the request's thread.
void barrier_defer(SortContext* ctx, uint32_t number, void (*fn)(void* arg), void* arg);

// Frees the barrier at the request's end. REQUIRES: closed, and no job
// posted while it was open still to be taken over.
void barrier_end(SortContext* ctx);
