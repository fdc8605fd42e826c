// Faulting in the sort area ahead of the input phase, and the merge's
// buffers at once, as jobs on the request's executor (helpers/executor.h).
//
// The sort area and its slot entries come from the pool untouched, so the
// input phase meets a page fault at every page it fills first, and the
// system clears each page before handing it over: with a large area, and
// on machines where fresh memory is dear, a large part of the input phase.
// Jobs fault the pages in a little ahead of the slots being filled, so the
// clearing happens on other processors. They ask the system to populate the
// pages for writing (MADV_POPULATE_WRITE) and never write a byte, so they
// touch nothing the input phase writes; a job takes a step only while it
// ends at most kWindow bytes beyond the filled slots (memory the sort would
// not use is never taken) and ends when the next step lies further; the
// input phase posts it again as it fills (area_prefault_progress). Nothing
// waits for these jobs but their end: one no helper has begun is dropped,
// and the input phase meets those faults itself, as without helpers. Where
// the system lacks the call the jobs end at the first refusal.
//
// area_populate_now does the same for the merge's buffers (merge_phase.cpp),
// laid out all at once: the calling thread and the jobs take kStep steps of
// the allocation in turn until every page is in.
//
// Example: 10 million slots of 120 bytes (1.2 GB). The input phase publishes
// the slots filled after each input block and posts each job that has
// ended; the jobs take 2 MB steps of the area (with the matching part of the
// entries, 16 bytes per slot), a step only once it ends within 64 MB beyond
// the count published.
#include "engine/core/storage/area_prefault.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

#include "engine/context/sort_context.h"
#include "engine/core/helpers/executor.h"
#include "engine/core/storage/storage_prep.h"
#include "platform/memory.h"

namespace {

constexpr uint64_t kStep = 2ull << 20;     // bytes populated per call: one huge page of the area
constexpr uint64_t kWindow = 64ull << 20;  // at most this much memory not filled yet is taken ahead
constexpr uint32_t kJobs = 2;              // jobs of one fault-in: at four processors the read-ahead and
                                           // the transfers keep a helper each (kMostHelpers)

// Populates the pages that hold [base + from, base + to); false when the
// system refused.
bool populate(uint8_t* base, uint64_t from, uint64_t to) {
  return to <= from || mem_populate_write(base + from, to - from);
}

}  // namespace

struct AreaPrefault {
  HelperJob jobs[kJobs];
  SortContext* ctx = nullptr;
  std::atomic<uint64_t> filled{0};     // slots the input phase has filled
  std::atomic<uint64_t> next_step{0};  // the next step a job takes
  std::atomic<bool> refused{false};    // the system cannot populate: no more steps
  uint8_t* area = nullptr;
  uint8_t* entries = nullptr;
  uint64_t stride = 0;                 // bytes per slot
  uint64_t slot_count = 0;
  uint64_t window_slots = 0;           // kWindow in slots
  uint64_t step_slots = 0;             // kStep in slots

  // The step lies within the window (and the area).
  bool step_ready(uint64_t step) const {
    const uint64_t first = step * step_slots;
    return first < slot_count && !refused.load(std::memory_order_relaxed) &&
           std::min(slot_count, first + step_slots) <= filled.load(std::memory_order_relaxed) + window_slots;
  }

  // A job: the steps within the window, one after the other.
  void run() {
    for (;;) {
      uint64_t step = next_step.load(std::memory_order_relaxed);
      if (!step_ready(step)) return;
      if (!next_step.compare_exchange_weak(step, step + 1, std::memory_order_relaxed)) continue;
      const uint64_t first = step * step_slots;
      const uint64_t last = std::min(slot_count, first + step_slots);
      if (!populate(area, first * stride, last * stride) ||
          !populate(entries, first * sizeof(SortKeyEntry), last * sizeof(SortKeyEntry))) {
        refused.store(true, std::memory_order_relaxed);
        return;
      }
    }
  }
};

namespace {

void prefault_job(void* arg) { static_cast<AreaPrefault*>(arg)->run(); }

}  // namespace

void area_prefault_start(SortContext* ctx) {
  if (ctx->area_prefault != nullptr || ctx->sort_area == nullptr || ctx->slot_keys == nullptr) return;
  const uint64_t stride = sort_slot_stride(ctx);
  const uint64_t n = ctx->slot_count;
  if (stride == 0 || n * stride < 2 * kStep || exec_helpers(ctx) == 0) return;
  auto* p = new (std::nothrow) AreaPrefault();
  if (p == nullptr) return;
  p->ctx = ctx;
  p->area = reinterpret_cast<uint8_t*>(ctx->sort_area);
  p->entries = reinterpret_cast<uint8_t*>(ctx->slot_keys);
  p->stride = stride;
  p->slot_count = n;
  p->window_slots = std::max<uint64_t>(1, kWindow / stride);
  p->step_slots = std::max<uint64_t>(1, kStep / stride);
  for (HelperJob& job : p->jobs) {
    job.work = prefault_job;
    job.arg = p;
  }
  ctx->area_prefault = p;
  area_prefault_progress(ctx);
}

void area_prefault_progress(SortContext* ctx) {
  AreaPrefault* p = ctx->area_prefault;
  if (p == nullptr) return;
  p->filled.store(ctx->slots_used, std::memory_order_relaxed);
  if (!p->step_ready(p->next_step.load(std::memory_order_relaxed))) return;
  for (HelperJob& job : p->jobs) {
    if (exec_job_finished(ctx, &job)) exec_post(ctx, &job);
  }
}

void area_prefault_end(SortContext* ctx) {
  AreaPrefault* p = ctx->area_prefault;
  if (p == nullptr) return;
  p->refused.store(true, std::memory_order_relaxed);  // a job under way stops after its step
  for (HelperJob& job : p->jobs) exec_withdraw(ctx, &job);
  ctx->area_prefault = nullptr;
  delete p;
}

void area_populate_now(SortContext* ctx, uint8_t* base, uint64_t bytes) {
  if (base == nullptr || bytes < kStep || exec_helpers(ctx) == 0) return;
  struct Populate {
    uint8_t* base;
    uint64_t bytes;
    uint64_t steps;
    std::atomic<uint64_t> next{0};
    void run() {
      for (uint64_t i = next.fetch_add(1, std::memory_order_relaxed); i < steps;
           i = next.fetch_add(1, std::memory_order_relaxed)) {
        if (!populate(base, i * kStep, std::min(bytes, (i + 1) * kStep))) {
          next.store(steps, std::memory_order_relaxed);  // the system cannot: leave it to the faults
          return;
        }
      }
    }
  } all{base, bytes, (bytes + kStep - 1) / kStep};
  HelperJob jobs[kJobs];
  for (HelperJob& job : jobs) {
    job = HelperJob{[](void* arg) { static_cast<Populate*>(arg)->run(); }, &all, JOB_IDLE, nullptr};
    exec_post(ctx, &job);
  }
  all.run();
  for (HelperJob& job : jobs) exec_withdraw(ctx, &job);
}
