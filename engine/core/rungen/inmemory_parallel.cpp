// The in-memory sort divided among the request's helpers.
//
// Routines (called by kzr2qsrt, inmemory_sort.cpp, for a sort of at least
// kDividedMinimum records when the request has helpers):
//   inmemory_divided          whether the sort is divided at all.
//   inmemory_collect_divided  the pointer array's entries (slot and prefix),
//                             slot order, the array cut into one piece per
//                             thread.
//   inmemory_radix_divided    the radix split of the whole array: its first
//                             splits on the request's thread until every
//                             group is small beside a thread's share, then
//                             the groups sorted side by side.
//
// Why the result is the same array as without helpers, byte for byte: the
// radix split orders a group by splitting it into buckets in place and then
// ordering each bucket on its own, touching nothing outside it. Here the
// request's thread makes the same first steps (radix_step) and every
// bucket left is ordered by the same routine (radix_group) as the serial
// sort would order it, only on another thread and in another sequence;
// since no bucket's order depends on another's, the array ends the same.
// So equal images come out in the order they do on one processor, for
// every budget of helpers.
//
// Example: 10 million keys "000000wxyz" and 4 threads. The first split (by
// "w", 62 buckets of about 160,000) runs on the request's thread. No bucket
// is larger than a thread's share over kGroupsPerThread (1,250,000), so the
// 62 buckets go to the threads, largest first, each thread taking the next
// one as it finishes; a bucket is then split by "x" and finished by the LSD
// passes as on one processor. (A bucket of more than 1,250,000 would be
// split on the request's thread first, and its buckets handed out.)
//
// Window messages and cancels stay with the request's thread: it pumps at
// every radix pass and partition step of its own share, and every 50 ms
// while it waits for a helper (helpers/executor.h); a cancel raises `stop`,
// at which each helper leaves its group at its next step. A helper never
// pumps and never reports: a full partition stack on a helper (which the
// smaller-part-first rule never lets happen) is reported by the request's
// thread once every helper is back.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/executor.h"
#include "engine/core/rungen/inmemory_sort_core.h"
#include "engine/core/rungen/key_prefix.h"
#include "engine/core/storage/storage_prep.h"

namespace {

constexpr uint64_t kDividedMinimum = 1ull << 16;  // fewer records: one thread (the posting costs what it saves)
constexpr uint64_t kGroupsPerThread = 2;          // the first splits go on until groups are this much smaller than
                                                  // one thread's share, so that threads finish close together
constexpr uint32_t kFrames = 32;                  // a partition stack per thread, as the request's own

struct DividedSort;

// One helper's share: its job and its own partition stack.
struct SortWorker {
  HelperJob job;
  DividedSort* sort;
  QuicksortFrame stack[kFrames];
  LsdScratch lsd;  // (off the helper's small stack)
};

// One divided sort: the groups to order, handed out one at a time.
struct DividedSort {
  Sorter base;                          // key shape and window (copied into every thread's Sorter)
  std::vector<RadixGroup> groups;       // the groups left after the first splits, largest first
  std::atomic<uint64_t> next{0};        // the next group to take
  std::atomic<bool> stop{false};        // raised on a cancel or a failure: every thread leaves its group
  std::atomic<bool> overflowed{false};  // a helper's partition stack ran full
  SortWorker workers[kMostHelpers];
  uint32_t posted = 0;                  // workers posted
};

// Takes groups until none is left or the sort is to end.
void order_groups(DividedSort& d, Sorter& s) {
  for (;;) {
    const uint64_t i = d.next.fetch_add(1, std::memory_order_relaxed);
    if (i >= d.groups.size()) return;
    const RadixGroup& g = d.groups[i];
    if (radix_group(s, g.a, g.n, g.offset, g.digit, g.splits) != 0) return;
  }
}

void worker_main(void* arg) {
  auto* w = static_cast<SortWorker*>(arg);
  DividedSort& d = *w->sort;
  Sorter s = d.base;
  s.stack = w->stack;
  s.stack_end = w->stack + kFrames;
  s.lsd = &w->lsd;
  s.pumps = false;
  s.stop = &d.stop;
  s.overflowed = false;
  order_groups(d, s);
  if (s.overflowed) d.overflowed.store(true, std::memory_order_relaxed);
}

// Threads of a divided sort: the request's own and the helpers.
uint32_t threads_for(SortContext* ctx) { return std::min(exec_helpers(ctx), kMostHelpers) + 1; }

// The first splits: every group larger than `limit` is split on the
// request's thread; the rest (and every leaf) go to d.groups. 0, or -1 on
// cancel.
int first_splits(Sorter& s, DividedSort& d, const RadixGroup& whole, uint64_t limit) {
  std::vector<RadixGroup> pending{whole};
  uint64_t counts[256];
  while (!pending.empty()) {
    RadixGroup g = pending.back();
    pending.pop_back();
    if (g.n <= limit) {
      d.groups.push_back(g);
      continue;
    }
    switch (radix_step(s, g, counts)) {
      case RADIX_DONE:
        continue;
      case RADIX_PARTITION:
      case RADIX_LSD:
        d.groups.push_back(g);  // radix_group repeats the step's cheap checks and sorts it
        continue;
      case RADIX_CANCEL:
        return -1;
      case RADIX_SPLIT:
        break;
    }
    each_split_bucket(g, counts, [&pending](const RadixGroup& b) {
      pending.push_back(b);
      return true;
    });
  }
  std::stable_sort(d.groups.begin(), d.groups.end(),
                   [](const RadixGroup& a, const RadixGroup& b) { return a.n > b.n; });
  return 0;
}

// One piece of the pass that fills the pointer array.
struct CollectPiece {
  HelperJob job;
  SortKeyEntry* entries;  // the whole array
  uint8_t* area;          // the first slot
  uint64_t stride;        // bytes per slot
  uint64_t from, to;      // the piece: entries [from, to)
  int32_t offset;         // prefix window
  uint64_t mask;
  uint64_t reference;     // the first record's prefix
  uint64_t varying;       // (result) OR of prefix XOR reference over the piece
};

void collect_piece(void* arg) {
  auto* p = static_cast<CollectPiece*>(arg);
  uint64_t varying = 0;
  uint8_t* at = p->area + p->from * p->stride;
  for (uint64_t k = p->from; k < p->to; k++, at += p->stride) {
    auto* slot = reinterpret_cast<SortSlot*>(at);
    const uint64_t prefix = key_prefix_at(slot->record, p->offset, p->mask);
    varying |= prefix ^ p->reference;
    p->entries[k].prefix = prefix;
    p->entries[k].slot = slot;
  }
  p->varying = varying;
}

}  // namespace

bool inmemory_divided(SortContext* ctx, uint64_t n) { return n >= kDividedMinimum && exec_helpers(ctx) > 0; }

uint64_t inmemory_collect_divided(SortContext* ctx, SortKeyEntry* entries, uint64_t n, int32_t offset,
                                  uint64_t mask) {
  const uint32_t threads = threads_for(ctx);
  CollectPiece pieces[kMostHelpers + 1];
  auto* area = reinterpret_cast<uint8_t*>(ctx->sort_area);
  const uint64_t reference = key_prefix_at(ctx->sort_area->record, offset, mask);
  for (uint32_t i = 0; i < threads; i++) {
    CollectPiece& p = pieces[i];
    p = CollectPiece{};
    p.job.work = collect_piece;
    p.job.arg = &p;
    p.entries = entries;
    p.area = area;
    p.stride = sort_slot_stride(ctx);
    p.from = n * i / threads;
    p.to = n * (i + 1) / threads;
    p.offset = offset;
    p.mask = mask;
    p.reference = reference;
  }
  for (uint32_t i = 1; i < threads; i++) exec_post(ctx, &pieces[i].job);
  collect_piece(&pieces[0]);
  uint64_t varying = pieces[0].varying;
  for (uint32_t i = 1; i < threads; i++) {
    exec_wait(ctx, &pieces[i].job);  // a cancel seen here is seen again by the sort's first pump
    varying |= pieces[i].varying;
  }
  return varying;
}

int inmemory_radix_divided(Sorter& s, SortKeyEntry* entries, uint64_t n, int32_t offset, int digit) {
  SortContext* ctx = s.ctx;
  auto* d = new (std::nothrow) DividedSort();
  if (d == nullptr) return radix_group(s, entries, n, offset, digit, 0);
  const uint32_t threads = threads_for(ctx);
  d->base = s;
  s.stop = &d->stop;
  int result = 0;
  try {
    result = first_splits(s, *d, RadixGroup{entries, n, offset, digit, 0}, n / (threads * kGroupsPerThread));
  } catch (const std::bad_alloc&) {
    // No room for the list of groups: the array, split in part, is ordered
    // on this thread alone (a group split again is still ordered).
    d->groups.clear();
    delete d;
    s.stop = nullptr;
    return radix_group(s, entries, n, offset, digit, 0);
  }
  if (result == 0) {
    const uint32_t helpers = std::min<uint64_t>(threads - 1, d->groups.size() > 0 ? d->groups.size() - 1 : 0);
    for (uint32_t i = 0; i < helpers; i++) {
      SortWorker& w = d->workers[i];
      w.job = HelperJob{};
      w.job.work = worker_main;
      w.job.arg = &w;
      w.sort = d;
      exec_post(ctx, &w.job);
    }
    d->posted = helpers;
    order_groups(*d, s);
    for (uint32_t i = 0; i < d->posted; i++) {
      if (exec_wait(ctx, &d->workers[i].job) != 0) d->stop.store(true, std::memory_order_relaxed);
    }
    if (d->stop.load(std::memory_order_relaxed)) result = -1;
    if (d->overflowed.load(std::memory_order_relaxed) && !s.overflowed) {
      msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr2qsrt", 33);
    }
  }
  s.stop = nullptr;
  delete d;
  return result;
}
