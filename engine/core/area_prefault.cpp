// Faulting in the sort area ahead of the input phase.
//
// The sort area and its slot entries come from the pool untouched, so the
// input phase meets a page fault at every page it fills first, and the
// system clears each page before handing it over. With a large area (a
// sort held in memory fills gigabytes) that clearing is a large part of
// the input phase: on some machines more than a second per gigabyte. A
// helper thread therefore faults the pages in a little ahead of the slot
// the input phase fills, so that the clearing happens on another core
// while records are read and put.
//
// The helper asks the system to populate the pages for writing
// (MADV_POPULATE_WRITE): the pages come in as if written, and no byte of
// them is written, so the helper never touches a byte the input phase
// writes, and memory the sort would not use is never taken: the helper
// stays at most kWindow bytes of the area ahead of the filled slots. Where
// the system lacks the call the helper ends at its first refusal and
// nothing changes. Nothing of this is visible to the request but the time.
//
// Example: 10 million slots of 120 bytes (1.2 GB). The input phase fills
// about a thousand slots per input block and publishes the count after each
// block; the helper populates 2 MB steps of the area (and the matching part
// of the entries, 16 bytes per slot) up to 64 MB beyond the last count it
// saw, then sleeps briefly when it is that far ahead.
#include "engine/core/area_prefault.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <new>
#include <system_error>
#include <thread>

#include "engine/context/sort_context.h"
#include "engine/core/storage_prep.h"

namespace {

constexpr uint64_t kMinimumArea = 64ull << 20;  // smaller areas fill quickly anyway
constexpr uint64_t kStep = 2ull << 20;          // bytes populated per call (one huge page)
constexpr uint64_t kWindow = 64ull << 20;       // how far ahead of the filled slots
constexpr auto kNap = std::chrono::microseconds(200);

#ifdef MADV_POPULATE_WRITE
constexpr int kPopulate = MADV_POPULATE_WRITE;
#else
constexpr int kPopulate = 23;  // the Linux value, for older headers
#endif

// One region to populate: [base, base + bytes), `per_slot` bytes per slot.
struct Region {
  uint8_t* base;
  uint64_t bytes;
  uint64_t per_slot;
  uint64_t done;  // bytes from base populated
};

// Populates `region` up to `slots` slots' worth (from the page that holds
// its first byte); false when the system refused.
bool populate_up_to(Region& region, uint64_t slots) {
  const uint64_t goal = std::min(region.bytes, slots * region.per_slot);
  while (region.done < goal) {
    const auto at = reinterpret_cast<uintptr_t>(region.base + region.done);
    const uintptr_t page = at & ~uintptr_t{4095};
    const uint64_t length = std::min(kStep, goal - region.done) + (at - page);
    if (madvise(reinterpret_cast<void*>(page), length, kPopulate) != 0) return false;
    region.done += length - (at - page);
  }
  return true;
}

}  // namespace

struct AreaPrefault {
  std::thread helper;
  std::atomic<uint64_t> filled{0};  // slots the input phase has filled
  std::atomic<bool> stop{false};
  Region area{};
  Region entries{};
  uint64_t slot_count = 0;

  void run() {
    const uint64_t window_slots = std::max<uint64_t>(1, kWindow / area.per_slot);
    const uint64_t step_slots = std::max<uint64_t>(1, kStep / area.per_slot);
    uint64_t done = 0;  // slots populated
    while (done < slot_count && !stop.load(std::memory_order_relaxed)) {
      const uint64_t target = std::min(slot_count, filled.load(std::memory_order_relaxed) + window_slots);
      if (done >= target) {
        std::this_thread::sleep_for(kNap);
        continue;
      }
      const uint64_t next = std::min(target, done + step_slots);
      if (!populate_up_to(area, next) || !populate_up_to(entries, next)) return;
      done = next;
    }
  }
};

void area_prefault_start(SortContext* ctx) {
  if (ctx->area_prefault != nullptr || ctx->sort_area == nullptr || ctx->slot_keys == nullptr) return;
  const uint64_t stride = sort_slot_stride(ctx);
  const uint64_t n = ctx->slot_count;
  if (stride == 0 || n * stride < kMinimumArea) return;
  auto* job = new (std::nothrow) AreaPrefault();
  if (job == nullptr) return;
  job->slot_count = n;
  job->area = Region{reinterpret_cast<uint8_t*>(ctx->sort_area), n * stride, stride, 0};
  job->entries = Region{reinterpret_cast<uint8_t*>(ctx->slot_keys), n * sizeof(SortKeyEntry), sizeof(SortKeyEntry), 0};
  try {
    job->helper = std::thread([job] { job->run(); });
  } catch (const std::system_error&) {
    delete job;
    return;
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
  job->helper.join();
  ctx->area_prefault = nullptr;
  delete job;
}
