// The pieces of the in-memory sort that its parallel driver shares with
// it (inmemory_sort.cpp, inmemory_parallel.cpp). Internal to the two.
//
// A Sorter is one thread's view of the sort: the request's thread pumps a
// window message at every partition step and radix pass (and, in a sort
// divided among helpers, raises `stop` for them when it sees a cancel); a
// helper never pumps and ends its work when `stop` is raised. Each Sorter
// has a partition stack of its own, and a helper's its own LSD scratch
// (a helper's stack is small: platform/threads.h).
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/context/sort_context.h"

// The scratch of the least-significant-first sort of a small group: a
// copy of the group and its byte counts. Used only before the group's runs
// of equal prefixes are ordered, so one serves a thread's whole sort
// however deep the splits nest.
constexpr uint64_t kLsdMaximum = 4096;  // groups this small are sorted least significant byte first
struct LsdScratch {
  SortKeyEntry entries[kLsdMaximum];
  uint32_t count[8][256];
};

struct Sorter {
  SortContext* ctx;
  uint32_t kil;                // key image length
  uint64_t mask;               // window word mask (4-byte images)
  int low_digit;               // lowest prefix byte that holds image bytes (4 for a 4-byte image)
  QuicksortFrame* stack;       // this sorter's partition stack
  QuicksortFrame* stack_end;   // just past its last frame
  bool pumps;                  // the request's thread: pumps window messages and reads the cancel flag
  std::atomic<bool>* stop;     // null, or raised when a divided sort is to end (cancel, failure)
  bool overflowed;             // (helpers) the partition stack ran full; the request's thread reports it
  LsdScratch* lsd;             // null (the request's thread: on its stack), or a helper's scratch
};

// A group of entries the radix split has yet to order: its prefixes come
// from the window at `offset` and agree above prefix byte `digit`.
struct RadixGroup {
  SortKeyEntry* a;  // first entry
  uint64_t n;       // entries
  int32_t offset;   // window offset in the image
  int digit;        // highest prefix byte that may differ
  int splits;       // radix splits above this group
};

// What one step of the radix split did with a group.
enum RadixStep {
  RADIX_DONE,       // nothing left to order: the group's images are equal
  RADIX_PARTITION,  // the group goes to the partition sort
  RADIX_LSD,        // the group goes to the least-significant-first sort
  RADIX_SPLIT,      // the group was split: counts[] holds its buckets' sizes, in order
  RADIX_CANCEL,     // a cancel was seen
};

// One step of the radix split: the group's window is moved down past
// constant bytes as the split would, then the group is either found to be
// a leaf (partition sort, LSD sort, or nothing to do) or split into 256
// buckets in place. `g` is updated to the state at which the step stopped;
// after RADIX_SPLIT the buckets are g.a + sum(counts[0..b)), each with
// digit g.digit - 1 and splits g.splits + 1.
RadixStep radix_step(Sorter& s, RadixGroup& g, uint64_t counts[256]);

// The buckets of a group radix_step split that still need ordering (more
// than one entry), in order, each as a group one digit down, given to `fn`
// until it returns false. False when it did.
template <typename Fn>
inline bool each_split_bucket(const RadixGroup& g, const uint64_t counts[256], Fn&& fn) {
  uint64_t start = 0;
  for (int b = 0; b < 256; b++) {
    const uint64_t c = counts[b];
    if (c > 1 && !fn(RadixGroup{g.a + start, c, g.offset, g.digit - 1, g.splits + 1})) return false;
    start += c;
  }
  return true;
}

// Orders one group completely (radix_step, then the leaf sort or the
// buckets). 0, or -1 on cancel or partition-stack overflow.
int radix_group(Sorter& s, SortKeyEntry* a, uint64_t n, int32_t offset, int digit, int splits);

// The partition sort over `count` entries. 0, or -1 (cancel; stack
// overflow reported by the request's thread, flagged by a helper).
int partition_sort(Sorter& s, SortKeyEntry* base, uint64_t count);

// True when the sort is to end here (a cancel seen at a pumped window
// message, or `stop` raised).
bool sort_cancelled(Sorter& s);

// The parallel driver (inmemory_parallel.cpp). Whether the sort of n
// entries is divided among the request's helpers.
bool inmemory_divided(SortContext* ctx, uint64_t n);

// Fills entries[0..n) with the slots in slot order and their prefixes from
// the window at (offset, mask), dividing the pass among the helpers;
// answers the OR of every prefix XOR the first one.
uint64_t inmemory_collect_divided(SortContext* ctx, SortKeyEntry* entries, uint64_t n, int32_t offset, uint64_t mask);

// Orders entries[0..n) exactly as radix_group(s, ...) would, the groups of
// its first splits sorted by the request's thread and its helpers side by
// side. 0, or -1 on cancel (quietly) or partition-stack overflow (reported).
int inmemory_radix_divided(Sorter& s, SortKeyEntry* entries, uint64_t n, int32_t offset, int digit);
