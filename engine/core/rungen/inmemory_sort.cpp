// In-memory sort of the slots: kzr2qsrt.
//
// Routine:
//   kzr2qsrt - called by the end of input (kzr2eodc) when every record of a
//              sort stayed in the sort area. It walks the slot chain from
//              sort_area (the slot order itself when slots_in_order is set:
//              kzr2eodc then writes no link words), sorts the slots by
//              KeyImage and leaves the sorted
//              slot addresses in slot_pointers[0..n-1]. Records never move:
//              only 16-byte entries (prefix, slot) of the pointer array do.
//              The in-memory sort counts as one run.
//
// How it sorts. Each entry carries 8 image bytes of its record as one
// number (key_prefix.h), taken from a window that ends at the highest image
// byte that varies among the records (the input phase keeps track of it),
// so the bytes above the window are equal in every record.
//  - Up to kRadixMinimum records, the quicksort below sorts the whole array.
//  - Larger inputs are split by the prefix bytes, most significant first
//    (in-place radix partitioning, 256 buckets per byte; a byte that is the
//    same in the whole group costs one counting pass and moves nothing).
//    A group of at most kGroupMaximum entries goes to the quicksort; one of
//    at most kLsdMaximum entries is finished least significant byte first
//    through a scratch array on the stack (a few passes over data that fits
//    in the cache). When a group's 8 window bytes are all equal, its
//    prefixes are taken again from the next 8 bytes below and the split goes
//    on; a group equal down to image byte 0 is a group of equal images and
//    stays as it is.
//  - The quicksort is the classic one over the partition stack: median of
//    three with the pivot taken out, the element before the last moved into
//    the middle, a hole at the position before the last, the larger part
//    waiting on a 32-frame stack while the smaller one is sorted first, and
//    insertion by adjacent exchange below 10 elements. Entries compare by
//    prefix; equal prefixes compare by the full images. Equal images never
//    change places in the insertion step, so up to 9 records keep their
//    input order; beyond that equal images come out in no defined order
//    (a request that needs input order has the input-order key in its image,
//    which makes all images distinct).
// One window message is pumped per partition step and per radix pass; a
// cancel seen after a dispatched message ends the sort with -1. A full
// partition stack (which the smaller-part-first rule never lets happen)
// gives message 43 ("kzr2qsrt", 33) and -1.
//
// Example of the radix split: keys "000000wxyz" (10-byte asc key, 12-byte
// image). Image bytes 4..11 never vary, so the window is bytes 0..7 and its
// top four bytes are skipped without a pass. Ten million keys: the first
// split is by "w" (62 groups of about 160,000), the second by "x" (groups of
// about 2,600), which the byte passes over "y" and "z" finish; no comparison
// reads a record.
#include "engine/core/rungen/inmemory_sort.h"

#include <cstring>
#include <utility>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/sort_context.h"
#include "engine/core/rungen/inmemory_sort_core.h"
#include "engine/core/rungen/key_prefix.h"
#include "engine/core/storage/storage_prep.h"
#include "engine/keys/image_order_check.h"
#include "engine/keys/key_compare.h"
#include "platform/msgpump.h"

namespace {

constexpr uint64_t kRadixMinimum = 1024;  // below: the quicksort alone
constexpr uint64_t kGroupMaximum = 96;    // radix groups this small go to the quicksort
constexpr int kMaxSplits = 12;            // nested radix splits before a group goes to the quicksort
constexpr uint64_t kInsertionMaximum = 9;  // sub-arrays this small are sorted by insertion

inline int compare(const SortKeyEntry& a, const SortKeyEntry& b, uint32_t kil) {
  return key_entry_compare(a, b, kil);
}

void insertion_sort(SortKeyEntry* first, uint64_t count, uint32_t kil) {
  for (uint64_t k = 1; k < count; k++) {
    if (compare(first[k - 1], first[k], kil) <= 0) continue;
    SortKeyEntry moving = first[k];
    uint64_t m = k;
    do {
      first[m] = first[m - 1];
      m--;
    } while (m > 0 && compare(first[m - 1], moving, kil) > 0);
    first[m] = moving;
  }
}

}  // namespace

bool sort_cancelled(Sorter& s) {
  if (!s.pumps) return s.stop != nullptr && s.stop->load(std::memory_order_relaxed);
  if (msgpump_once() != 1 || s.ctx->cancel_requested != 1) return false;
  if (s.stop != nullptr) s.stop->store(true, std::memory_order_relaxed);
  return true;
}

int partition_sort(Sorter& s, SortKeyEntry* base, uint64_t count) {
  const uint32_t kil = s.kil;
  if (count < 2) return 0;
  if (count == 2) {
    if (compare(base[0], base[1], kil) > 0) std::swap(base[0], base[1]);
    return 0;
  }
  QuicksortFrame* top = s.stack;
  top->first = nullptr;
  top->count = 0;
  SortKeyEntry* first = base;
  uint64_t n = count;
  for (;;) {
    while (n > kInsertionMaximum) {
      SortKeyEntry* last = first + n - 1;
      SortKeyEntry* middle = first + n / 2;
      const SortKeyEntry a = *first;
      const SortKeyEntry m = *middle;
      const SortKeyEntry r = *last;
      SortKeyEntry pivot;
      // Median of three; the first position gets the lowest, the last the
      // highest, and the middle position is free afterwards.
      if (compare(a, m, kil) >= 0) {
        if (compare(m, r, kil) >= 0) {
          pivot = m;
          *first = r;
          *last = a;
        } else if (compare(a, r, kil) >= 0) {
          pivot = r;
          *last = a;
          *first = m;
        } else {
          pivot = a;
          *first = m;
        }
      } else {
        if (compare(a, r, kil) >= 0) {
          pivot = a;
          *first = r;
          *last = m;
        } else if (compare(m, r, kil) >= 0) {
          pivot = r;
          *last = m;
        } else {
          pivot = m;
        }
      }
      SortKeyEntry* hole = last - 1;
      *middle = *hole;
      if (sort_cancelled(s)) return -1;

      SortKeyEntry* i = first + 1;
      SortKeyEntry* j = hole - 1;
      for (;;) {
        int ci = -1;
        int cj = 1;
        while (i <= j && (ci = compare(*i, pivot, kil)) < 0) ++i;
        while (i < j && (cj = compare(*j, pivot, kil)) > 0) --j;
        if (i >= j) break;
        if (ci != 0 || cj != 0) std::swap(*i, *j);
        ++i;
        --j;
      }
      *hole = *i;
      *i = pivot;

      if (top + 2 >= s.stack_end) {
        if (s.pumps) msg_put(s.ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr2qsrt", 33);
        s.overflowed = true;
        if (s.stop != nullptr) s.stop->store(true, std::memory_order_relaxed);
        return -1;
      }
      const uint64_t before = static_cast<uint64_t>(i - first);
      const uint64_t after = static_cast<uint64_t>(last - i);
      ++top;
      if (before <= after) {
        top->first = i + 1;
        top->count = after;
        n = before;
      } else {
        top->first = first;
        top->count = before;
        first = i + 1;
        n = after;
      }
    }
    insertion_sort(first, n, kil);
    if (top->count == 0) return 0;
    first = top->first;
    n = top->count;
    --top;
  }
}

namespace {

// Sorts a group of at most kLsdMaximum entries by prefix bytes low_digit ..
// digit, least significant first, through a scratch array on the stack (each
// pass keeps the order of equal bytes, so the last pass leaves the group
// ordered by those bytes). Runs of equal prefixes then go on below the window.
int lsd_group_in(Sorter& s, LsdScratch& lsd, SortKeyEntry* a, uint64_t n, int32_t offset, int digit, int splits) {
  SortKeyEntry* const scratch = lsd.entries;
  uint32_t (&count)[8][256] = lsd.count;
  const int low = s.low_digit;
  std::memset(count, 0, sizeof(count));
  for (uint64_t k = 0; k < n; k++) {
    const uint64_t p = a[k].prefix;
    for (int d = low; d <= digit; d++) count[d][(p >> (8 * d)) & 0xFF]++;
  }
  SortKeyEntry* from = a;
  SortKeyEntry* to = scratch;
  for (int d = low; d <= digit; d++) {
    const unsigned shift = static_cast<unsigned>(d) * 8;
    if (count[d][(a[0].prefix >> shift) & 0xFF] == n) continue;  // the same byte everywhere
    uint32_t next[256];
    uint32_t at = 0;
    for (int b = 0; b < 256; b++) {
      next[b] = at;
      at += count[d][b];
    }
    for (uint64_t k = 0; k < n; k++) to[next[(from[k].prefix >> shift) & 0xFF]++] = from[k];
    std::swap(from, to);
  }
  if (from != a) std::memcpy(a, from, n * sizeof(SortKeyEntry));
  if (offset <= 0) return 0;  // the window reached image byte 0: equal prefixes are equal images
  for (uint64_t k = 0; k < n;) {
    uint64_t end = k + 1;
    while (end < n && a[end].prefix == a[k].prefix) end++;
    if (end - k > 1 && radix_group(s, a + k, end - k, offset, low - 1, splits + 1) != 0) return -1;
    k = end;
  }
  return 0;
}

// The same with the scratch on the stack (the request's thread, whose
// stack is the process's own), or the helper's.
[[gnu::noinline]] int lsd_group_on_stack(Sorter& s, SortKeyEntry* a, uint64_t n, int32_t offset, int digit,
                                         int splits) {
  LsdScratch lsd;
  return lsd_group_in(s, lsd, a, n, offset, digit, splits);
}

int lsd_group(Sorter& s, SortKeyEntry* a, uint64_t n, int32_t offset, int digit, int splits) {
  if (s.lsd != nullptr) return lsd_group_in(s, *s.lsd, a, n, offset, digit, splits);
  return lsd_group_on_stack(s, a, n, offset, digit, splits);
}

// Reloads the prefixes of a group from the window at `offset`.
void reload_prefixes(SortKeyEntry* a, uint64_t n, int32_t offset, uint64_t mask) {
  for (uint64_t k = 0; k < n; k++) a[k].prefix = key_prefix_at(a[k].slot->record, offset, mask);
}

}  // namespace

RadixStep radix_step(Sorter& s, RadixGroup& g, uint64_t counts[256]) {
  for (;;) {
    if (g.n <= kGroupMaximum || g.splits >= kMaxSplits) return RADIX_PARTITION;
    if (g.digit < s.low_digit) {
      // The window is used up: take the next 8 bytes below it.
      if (g.offset <= 0) return RADIX_DONE;  // equal down to image byte 0
      const int32_t lower = g.offset >= 8 ? g.offset - 8 : 0;
      reload_prefixes(g.a, g.n, lower, s.mask);
      g.digit = g.offset - 1 - lower;  // window bytes at or above `offset` are already equal
      g.offset = lower;
      continue;
    }
    if (sort_cancelled(s)) return RADIX_CANCEL;
    if (g.n <= kLsdMaximum) return RADIX_LSD;
    SortKeyEntry* a = g.a;
    const uint64_t n = g.n;
    const unsigned shift = static_cast<unsigned>(g.digit) * 8;
    std::memset(counts, 0, 256 * sizeof(uint64_t));
    for (uint64_t k = 0; k < n; k++) counts[(a[k].prefix >> shift) & 0xFF]++;
    if (counts[(a[0].prefix >> shift) & 0xFF] == n) {  // one bucket: nothing to move
      g.digit--;
      continue;
    }
    uint64_t next[256];
    uint64_t stop[256];
    uint64_t at = 0;
    for (int b = 0; b < 256; b++) {
      next[b] = at;
      at += counts[b];
      stop[b] = at;
    }
    // American-flag permutation: every entry goes straight to its bucket.
    for (int b = 0; b < 256; b++) {
      while (next[b] < stop[b]) {
        SortKeyEntry e = a[next[b]];
        unsigned d = static_cast<unsigned>((e.prefix >> shift) & 0xFF);
        while (d != static_cast<unsigned>(b)) {
          std::swap(e, a[next[d]++]);
          d = static_cast<unsigned>((e.prefix >> shift) & 0xFF);
        }
        a[next[b]++] = e;
      }
    }
    return RADIX_SPLIT;
  }
}

int radix_group(Sorter& s, SortKeyEntry* a, uint64_t n, int32_t offset, int digit, int splits) {
  RadixGroup g{a, n, offset, digit, splits};
  uint64_t counts[256];
  switch (radix_step(s, g, counts)) {
    case RADIX_DONE:
      return 0;
    case RADIX_PARTITION:
      return partition_sort(s, g.a, g.n);
    case RADIX_LSD:
      return lsd_group(s, g.a, g.n, g.offset, g.digit, g.splits);
    case RADIX_CANCEL:
      return -1;
    case RADIX_SPLIT:
      break;
  }
  const bool whole = each_split_bucket(g, counts, [&s](const RadixGroup& b) {
    return radix_group(s, b.a, b.n, b.offset, b.digit, b.splits) == 0;
  });
  return whole ? 0 : -1;
}

namespace {

// Top-level window: from the input phase's record of which image bytes
// vary, or, when these slots were not put by it, from one pass over them.
void choose_window(SortContext* ctx, uint64_t n) {
  if (ctx->key_top_tracked != n) {
    ctx->key_top_tracked = 0;
    std::memset(ctx->key_top_first, 0, sizeof(ctx->key_top_first));
    std::memset(ctx->key_top_diff, 0, sizeof(ctx->key_top_diff));
    const KeyTopShape shape = key_top_shape(ctx->key_image_length);
    const uint64_t stride = sort_slot_stride(ctx);
    SortSlot* slot = ctx->sort_area;
    for (uint64_t k = 0; k < n && slot != nullptr; k++) {
      key_top_track(ctx, slot->record, shape);
      slot = ctx->slots_in_order == 1 ? reinterpret_cast<SortSlot*>(reinterpret_cast<uint8_t*>(slot) + stride)
                                      : slot->link.next;
    }
  }
  key_prefix_window(ctx, key_top_highest_varying(ctx));
}

// In a build with assertions: the sorted records' images never go down,
// and rise where each ends in its sequence key, however the sort was
// divided among the helpers.
void check_sorted(const SortContext* ctx, SortSlot* const* pointers, uint64_t n) {
  ImageOrderCheck* check = image_check_start(pointers, ctx->key_image_length,
                                             ctx->keep_input_order == 1 || ctx->first_last_given == 1);
  if (check == nullptr) return;
  image_check_in(check, static_cast<int64_t>(n));
  for (uint64_t k = 0; k < n; k++) image_check_record(check, pointers[k]->record);
  image_check_end(pointers, 0);
}

}  // namespace

int kzr2qsrt(SortContext* ctx, uint64_t n) {
  if (n == 0) return 0;
  ctx->run_count++;

  choose_window(ctx, n);
  const int32_t offset = ctx->prefix_offset;
  const uint64_t mask = ctx->prefix_mask;
  const uint32_t kil = ctx->key_image_length;
  SortKeyEntry* entries = ctx->slot_keys;

  // Slot addresses in chain order, each with its prefix; `varying` gathers
  // which prefix bytes differ from the first record's.
  // The chain normally runs in slot order; the walk then computes each
  // address instead of waiting for the link word, and follows the links
  // from the first slot where they go elsewhere. When the end of input
  // left the chain implicit (slots_in_order), no link word is read at all.
  const uint64_t stride = sort_slot_stride(ctx);
  SortSlot* slot = ctx->sort_area;
  const uint64_t reference = key_prefix_at(slot->record, offset, mask);
  uint64_t varying = 0;
  const bool implicit = ctx->slots_in_order == 1;
  const bool divided = n >= kRadixMinimum && inmemory_divided(ctx, n);
  ctx->slots_in_order = 0;
  if (implicit && divided) {
    varying = inmemory_collect_divided(ctx, entries, n, offset, mask);
  } else if (implicit) {
    auto* at = reinterpret_cast<uint8_t*>(slot);
    for (uint64_t k = 0; k < n; k++, at += stride) {
      auto* s = reinterpret_cast<SortSlot*>(at);
      const uint64_t p = key_prefix_at(s->record, offset, mask);
      varying |= p ^ reference;
      entries[k].prefix = p;
      entries[k].slot = s;
    }
  }
  bool in_slot_order = true;
  for (uint64_t k = implicit ? n : 0; k < n; k++) {
    const uint64_t p = key_prefix_at(slot->record, offset, mask);
    varying |= p ^ reference;
    entries[k].prefix = p;
    entries[k].slot = slot;
    SortSlot* next = slot->link.next;
    if (in_slot_order) {
      auto* following = reinterpret_cast<SortSlot*>(reinterpret_cast<uint8_t*>(slot) + stride);
      in_slot_order = next == following;
      slot = in_slot_order ? following : next;
    } else {
      slot = next;
    }
  }

  Sorter s{ctx, kil, mask, mask == ~0ull ? 0 : 4, ctx->partition_stack, ctx->partition_stack_end, true, nullptr, false,
           nullptr};
  int result = 0;
  if (n == 2) {
    if (compare(entries[0], entries[1], kil) > 0) std::swap(entries[0], entries[1]);
  } else if (n < kRadixMinimum) {
    result = partition_sort(s, entries, n);
  } else {
    const int digit = varying != 0 ? (63 - __builtin_clzll(varying)) / 8 : s.low_digit - 1;
    result = divided ? inmemory_radix_divided(s, entries, n, offset, digit) : radix_group(s, entries, n, offset, digit, 0);
  }
  if (result != 0) return -1;

  // The sorted slot addresses go to the front of the same memory: entry k's
  // pointer (bytes 16k + 8) is read before word k (bytes 8k) is written.
  SortSlot** pointers = ctx->slot_pointers;
  for (uint64_t k = 0; k < n; k++) pointers[k] = entries[k].slot;
  check_sorted(ctx, pointers, n);
  return 0;
}
