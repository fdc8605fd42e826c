// The barrier of the output write-behind: see outcome_barrier.h for the
// rule it keeps and who opens, closes and passes it.
//
// The barrier is the request's thread's own record, made outside the
// request's memory when the write-behind first asks for it and freed at
// the request's end: it outlives each run of the write-behind because the
// jobs posted while it was open are taken over later, and they ask it
// whether their barrier ended the request.
//
//   barrier_ready   makes the record once
//   barrier_open    the write's job, its after-step, a new number; the
//                   request's thread holds back what it shows
//   barrier_close   no longer held back, the job waited for, its after-step
//                   run, then the counts that waited (or none, when the
//                   after-step ended the request)
//   barrier_defer   a count made now, kept for the close, or dropped
#include "engine/core/helpers/outcome_barrier.h"

#include <new>

#include "engine/context/sort_context.h"
#include "engine/core/helpers/executor.h"
#include "platform/show_guard.h"

namespace {

constexpr uint32_t kDeferred = 64;  // counts kept while the barrier is open; one more closes it first

}  // namespace

struct OutcomeBarrier {
  HelperJob* job = nullptr;                 // the open write's job; null: the barrier is closed
  int (*after)(void*, bool) = nullptr;      // its after-step
  void* arg = nullptr;                      // the after-step's argument
  uint32_t last = 0;                        // number of the barrier opened last (the open one, if any)
  uint32_t failed = 0;                      // number of the barrier that ended the request, 0: none
  struct Deferred {
    void (*fn)(void*);
    void* arg;
  } deferred[kDeferred];                    // counts waiting for the close
  uint32_t deferred_count = 0;              // entries of `deferred` in use
};

bool barrier_ready(SortContext* ctx) {
  if (ctx->outcome_barrier == nullptr) ctx->outcome_barrier = new (std::nothrow) OutcomeBarrier();
  return ctx->outcome_barrier != nullptr;
}

void barrier_open(SortContext* ctx, HelperJob* job, int (*after)(void* arg, bool cancelled), void* arg) {
  OutcomeBarrier* b = ctx->outcome_barrier;
  b->job = job;
  b->after = after;
  b->arg = arg;
  ++b->last;
  b->failed = 0;
  show_guard_hold();
}

int barrier_close(SortContext* ctx) {
  OutcomeBarrier* b = ctx->outcome_barrier;
  if (b == nullptr) return 0;
  if (b->failed != 0) return -1;
  HelperJob* job = b->job;
  if (job == nullptr) return 0;
  b->job = nullptr;
  // The write's own step: its wait pumps and its after-step shows.
  show_guard_release();
  const bool cancelled = exec_wait(ctx, job) != 0;
  const int result = b->after(b->arg, cancelled);
  const uint32_t n = b->deferred_count;
  b->deferred_count = 0;
  if (result != 0) {
    b->failed = b->last;
    return result;
  }
  for (uint32_t i = 0; i < n; ++i) b->deferred[i].fn(b->deferred[i].arg);
  return 0;
}

uint32_t barrier_number(const SortContext* ctx) {
  const OutcomeBarrier* b = ctx->outcome_barrier;
  return b != nullptr && b->job != nullptr ? b->last : 0;
}

bool barrier_failed(const SortContext* ctx, uint32_t number) {
  return number != 0 && ctx->outcome_barrier != nullptr && ctx->outcome_barrier->failed == number;
}

void barrier_defer(SortContext* ctx, uint32_t number, void (*fn)(void* arg), void* arg) {
  if (barrier_failed(ctx, number)) return;  // the job never was
  OutcomeBarrier* b = ctx->outcome_barrier;
  if (number == 0 || b == nullptr || b->job == nullptr || number != b->last) {
    fn(arg);
    return;
  }
  if (b->deferred_count == kDeferred) {
    if (barrier_close(ctx) == 0) fn(arg);
    return;
  }
  b->deferred[b->deferred_count++] = {fn, arg};
}

void barrier_end(SortContext* ctx) {
  if (ctx->outcome_barrier != nullptr && ctx->outcome_barrier->job != nullptr) show_guard_release();
  delete ctx->outcome_barrier;
  ctx->outcome_barrier = nullptr;
}
