// Faulting in the sort area ahead of the input phase, and the merge's
// buffers at once.
//
// The sort area and its slot entries come from the pool untouched, so the
// input phase meets a page fault at every page it fills first, and the
// system clears each page before handing it over. With a large area (a
// sort held in memory fills gigabytes) that clearing is a large part of
// the input phase: on some machines more than a second per gigabyte. Two
// helper threads therefore fault the pages in a little ahead of the slot
// the input phase fills, so that the clearing happens on other cores while
// records are read and put (one alone falls behind the input phase there).
//
// The helpers ask the system to populate the pages for writing
// (MADV_POPULATE_WRITE): the pages come in as if written, and no byte of
// them is written, so a helper never touches a byte the input phase
// writes, and memory the sort would not use is never taken: the helpers
// stay at most kWindow bytes of the area ahead of the filled slots. Where
// the system lacks the call they end at the first refusal and nothing
// changes. Nothing of this is visible to the request but the time. A
// process limited to two processors gets one helper, to one processor
// none (platform/cores.h).
//
// area_populate_now does the same for the merge's buffers (merge_phase.cpp),
// which are laid out all at once: the calling thread and up to two helpers
// take 2 MB steps of the allocation in turn until every page is in. Three
// hundred runs of half-megabyte blocks are 150 MB of memory the request's
// thread would otherwise clear alone.
//
// Example: 10 million slots of 120 bytes (1.2 GB). The input phase fills
// about a thousand slots per input block and publishes the count after each
// block; the helpers take turns at 2 MB steps of the area (each with the
// matching part of the entries, 16 bytes per slot), a step only once it
// ends within 64 MB beyond the last count published, and nap briefly while
// they are that far ahead.
#include "engine/core/area_prefault.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <new>
#include <system_error>
#include <thread>

#include "engine/context/sort_context.h"
#include "engine/core/storage_prep.h"
#include "platform/cores.h"
#include "platform/memory.h"

namespace {

constexpr uint64_t kMinimumArea = 64ull << 20;  // smaller areas fill quickly anyway
constexpr uint64_t kStep = 2ull << 20;          // bytes populated per call (one huge page)
constexpr uint64_t kWindow = 64ull << 20;       // how far ahead of the filled slots
constexpr auto kNap = std::chrono::microseconds(200);
constexpr uint32_t kHelpers = 2;                // clearing pages is the system's work: two cores do it
                                                // twice as fast as one

// Populates the pages that hold [base + from, base + to); false when the
// system refused.
bool populate(uint8_t* base, uint64_t from, uint64_t to) {
  return to <= from || mem_populate_write(base + from, to - from);
}

}  // namespace

struct AreaPrefault {
  std::thread helpers[kHelpers];
  uint32_t started = 0;
  std::atomic<uint64_t> filled{0};     // slots the input phase has filled
  std::atomic<uint64_t> next_step{0};  // the next step a helper takes
  std::atomic<bool> stop{false};
  uint8_t* area = nullptr;
  uint8_t* entries = nullptr;
  uint64_t stride = 0;
  uint64_t slot_count = 0;

  // Each helper takes the next step of slots, waits until it lies within
  // the window, and populates the area and the entries of those slots.
  void run() {
    const uint64_t window_slots = std::max<uint64_t>(1, kWindow / stride);
    const uint64_t step_slots = std::max<uint64_t>(1, kStep / stride);
    for (;;) {
      const uint64_t first = next_step.fetch_add(1, std::memory_order_relaxed) * step_slots;
      if (first >= slot_count) return;
      const uint64_t last = std::min(slot_count, first + step_slots);
      while (last > filled.load(std::memory_order_relaxed) + window_slots) {
        if (stop.load(std::memory_order_relaxed)) return;
        std::this_thread::sleep_for(kNap);
      }
      if (stop.load(std::memory_order_relaxed)) return;
      if (!populate(area, first * stride, last * stride) ||
          !populate(entries, first * sizeof(SortKeyEntry), last * sizeof(SortKeyEntry))) {
        stop.store(true, std::memory_order_relaxed);
        return;
      }
    }
  }
};

void area_prefault_start(SortContext* ctx) {
  if (ctx->area_prefault != nullptr || ctx->sort_area == nullptr || ctx->slot_keys == nullptr) return;
  const uint64_t stride = sort_slot_stride(ctx);
  const uint64_t n = ctx->slot_count;
  if (stride == 0 || n * stride < kMinimumArea) return;
  // The helpers need processors of their own: with one, the request's
  // thread meets the faults itself, as it would without them.
  const uint32_t cores = cores_usable();
  const uint32_t helpers = cores > kHelpers ? kHelpers : cores - 1;
  if (helpers == 0) return;
  auto* job = new (std::nothrow) AreaPrefault();
  if (job == nullptr) return;
  job->area = reinterpret_cast<uint8_t*>(ctx->sort_area);
  job->entries = reinterpret_cast<uint8_t*>(ctx->slot_keys);
  job->stride = stride;
  job->slot_count = n;
  try {
    for (; job->started < helpers; ++job->started) job->helpers[job->started] = std::thread([job] { job->run(); });
  } catch (const std::system_error&) {
    if (job->started == 0) {
      delete job;
      return;
    }
  }
  ctx->area_prefault = job;
}

void area_prefault_progress(SortContext* ctx) {
  if (ctx->area_prefault != nullptr) ctx->area_prefault->filled.store(ctx->slots_used, std::memory_order_relaxed);
}

void area_prefault_end(SortContext* ctx) {
  AreaPrefault* job = ctx->area_prefault;
  if (job == nullptr) return;
  job->stop.store(true, std::memory_order_relaxed);
  for (uint32_t i = 0; i < job->started; ++i) job->helpers[i].join();
  ctx->area_prefault = nullptr;
  delete job;
}

void area_populate_now(uint8_t* base, uint64_t bytes) {
  const uint32_t cores = cores_usable();
  if (cores < 2 || base == nullptr || bytes < kStep) return;
  const uint32_t threads = cores > kHelpers + 1 ? kHelpers + 1 : cores;  // the caller and its helpers
  const uint64_t steps = (bytes + kStep - 1) / kStep;
  std::atomic<uint64_t> next{0};
  auto work = [&] {
    for (uint64_t i = next.fetch_add(1, std::memory_order_relaxed); i < steps;
         i = next.fetch_add(1, std::memory_order_relaxed)) {
      if (!populate(base, i * kStep, std::min(bytes, (i + 1) * kStep))) {
        next.store(steps, std::memory_order_relaxed);  // the system cannot: leave it to the faults
        return;
      }
    }
  };
  std::thread helpers[kHelpers];
  uint32_t started = 0;
  try {
    for (; started + 1 < threads; ++started) helpers[started] = std::thread(work);
  } catch (const std::system_error&) {
    // fewer helpers
  }
  work();
  for (uint32_t i = 0; i < started; ++i) helpers[i].join();
}
