// Run generation divided into parts: the request's thread's side.
//
// With helpers, the replacement tree over the whole sort area (the larger
// part of a sort's processor time) is split: at the first full area the
// area's records are divided by key range into parts, each part a
// replacement tree over its own slots, run by its own job on a helper
// (run_part_job.cpp). The request's thread goes on as before with
// everything a caller can see: it reads the input in order, lets the
// input-side selection drop records, puts each kept record (the record
// sequence number and the selection's record numbers count as on one
// processor), and stages it for the part its key belongs to; it places,
// writes, counts and indexes every block the parts finish, and makes
// every report.
//
// Why by key range. A part that took its share of the input blocks would
// make runs over the whole key range, so n parts would make n times the
// runs one processor makes, and the merge would need n times the buffers
// to read them in one pass. A part that takes a key range gets that share
// of every input block, makes runs as long (relative to its share) as one
// processor's, and the runs of different parts never overlap: the merge
// takes the parts one after the other, each with about one processor's
// number of runs.
//
// The ranges. When the area is first full, kSamplesPerPart records per part
// are sampled at even places of the area and sorted by key; the splitters
// are the keys at the sample's quantiles, compared without the sequence
// keys at the image's low end (input order, first/last), so records with
// equal user keys always go to the same part and the equal-key rules of the
// output see each group whole. A part that the area gives fewer than
// min_slots records is joined to a neighbour. Every record of the area then
// goes to its part's tree; the parts' trees take exactly the area's slots,
// and a part keeps its slot count from then on (a new record takes the slot
// of the part's record written last). The number of parts is fixed by the
// area and its block size, never by the processor budget, so the same input
// gives the same bytes whatever the budget (equal keys without input order
// included: records meet the same trees in the same order).
//
// Staging. The request's thread puts each record straight into the staging
// segment being filled (input order) and notes its part. A full segment, or
// one whose records for a part reach what that part's free blocks can take
// (part_share), is handed over: its records are listed by part, and each
// part with records in it gets a job over its list once its previous job is
// back (the request's thread waits, or does a job no helper has begun), its
// finished blocks have been queued for writing, and enough of its blocks
// are free (the oldest writes are collected). Then the other segment is
// filled, once every job that reads it is back.
//
// Example: 8 parts, keys "000000wxyz". The area's sample puts the
// splitters near "0000007...", "000000F...", ..., so each part takes about
// an eighth of every segment. A segment of 5,270 records (1.1 MB of
// 216-byte records, with an area of 18 MB) gives each part about 660:
// eight jobs, one per part, each replaying its 660 records through a tree
// of an eighth of the area while the request's thread fills the next
// segment.
//
// Blocks. A part's run blocks are 1 / kBlockShare of the work block, or
// 1 / (planned parts) where the slots or the memory are short
// (plan_geometry; the run geometry, SortContext.run_geometry, changes to
// that size at the switch, so the index, the merge and the expansion all
// see the part blocks), kPartBlocks of them per part: one being filled,
// the others queued for writing or free. The work files, their placement, full disks
// and the run index are the one-processor code's, on the request's thread.
#include "engine/core/rungen/run_parts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/executor.h"
#include "engine/core/input/input_select.h"
#include "engine/core/input/long_record.h"
#include "engine/core/input/put_record.h"
#include "engine/core/storage/area_prefault.h"
#include "engine/core/rungen/key_prefix.h"
#include "engine/core/rungen/run_generation.h"
#include "engine/core/rungen/run_parts_internal.h"
#include "engine/core/rungen/source_prefix.h"
#include "engine/core/storage/storage_prep.h"
#include "engine/core/workfiles/run_index_raw.h"
#include "engine/core/workfiles/work_blocks.h"
#include "engine/core/workfiles/work_files.h"
#include "engine/core/workfiles/work_io.h"
#include "engine/keys/key_compare.h"

namespace {

constexpr int32_t kStatusDone = 0;
constexpr int32_t kStatusFailed = -1;
constexpr uint64_t kMinBlockRecords = 8;  // fewer records to a part's block: fewer parts (compression needs room)
constexpr uint64_t kSamplesPerPart = 64;  // records sampled per planned part when the area is first full
constexpr uint64_t kSequenceBytes = 8;
constexpr uint64_t kLeastPartSlots = 512;  // a smaller part's jobs would cost more to hand over than to do
constexpr uint64_t kPlacesAhead = 8;       // staging places claimed for writing ahead of their turn
constexpr uint64_t kLeastSegmentBytes = 64ull << 10;  // a staging segment's bytes at least
constexpr uint64_t kLeastSegmentRecords = 64;         // and its records
constexpr uint64_t kTakes = 24;  // pieces taken from the parts' memory at most, each rounded up to 8 bytes

// What the sort area takes: its slots and their key entries.
uint64_t area_bytes(const SortContext* ctx) {
  return uint64_t{ctx->slot_count} * (sort_slot_stride(ctx) + sizeof(SortKeyEntry));
}

// Slots a part needs at least: its runs end when the next-run list reaches
// next_run_limit, which must leave room for several blocks between run
// ends (a job's blocks are counted on it).
uint64_t min_slots(uint64_t block_records) { return 4 * block_records + 2; }

// Planned parts for this area and block size: kMostParts, fewer when the
// blocks or the area would be too small; 0 or 1: no division. (Planned
// with the smaller blocks of plan_geometry, which every division may take.)
uint32_t planned_parts(const SortContext* ctx) {
  const uint64_t n = ctx->slot_count;
  for (uint32_t k = kMostParts; k >= 2; k--) {
    const uint64_t b = ctx->records_per_work_block / k;
    if (b < kMinBlockRecords) continue;
    if (n / k < std::max(min_slots(b), kLeastPartSlots)) continue;
    const uint64_t block_bytes = b * ctx->sort_record_length;
    if (ctx->index_entry_size == 0 || block_bytes / ctx->index_entry_size < 2) continue;
    return k;
  }
  return 0;
}

// What a division into parts takes: the part blocks, the staging segments
// and the record of the parts (sort-work memory, beside the area).
struct PartsGeometry {
  uint32_t share;          // part blocks to one work block
  uint64_t block_records;  // records of a part's run block
  uint64_t part_share;     // records of one part a segment may hold
  uint64_t stride;         // bytes between staged records
  uint64_t capacity;       // records a segment holds
  uint64_t bytes;          // memory in all
};

// The geometry of `parts` parts with `share` part blocks to a work block
// and segments that together take 1 / `area_share` of what the area takes.
PartsGeometry parts_geometry(const SortContext* ctx, uint32_t parts, uint32_t share, uint64_t area_share) {
  PartsGeometry g{};
  const uint64_t s = ctx->sort_record_length;
  g.share = share;
  g.block_records = ctx->records_per_work_block / share;
  g.stride = (s + 7) & ~uint64_t{7};
  const uint64_t segment =
      std::clamp<uint64_t>(area_bytes(ctx) / (area_share * kSegments), kLeastSegmentBytes, kSegmentBytes);
  g.capacity = std::max<uint64_t>(segment / g.stride, kLeastSegmentRecords);
  g.part_share = std::min<uint64_t>(g.capacity, (kPartBlocks - 2) * g.block_records);
  const uint64_t block_bytes = (g.block_records * s + 7) & ~uint64_t{7};
  g.bytes = sizeof(RunParts) + uint64_t{parts} * ctx->key_image_length +
            uint64_t{parts} * kPartBlocks * (sizeof(PartBlock) + block_bytes) +
            kSegments * g.capacity * (g.stride + 1 + sizeof(uint32_t) + sizeof(uint64_t)) +
            uint64_t{ctx->work_block_count} * (sizeof(RunBlockDescriptor) + block_bytes);
  return g;
}

// Sort-work memory left beside the area.
uint64_t parts_room(SortContext* ctx) {
  const int64_t left = pool_remaining(ctx) - static_cast<int64_t>(pool_used(ctx));
  const int64_t usable = pool_usable(ctx);
  return static_cast<uint64_t>(std::max<int64_t>(0, std::min(left, usable)));
}

// The division's geometry. Each block a part finishes is one write, one
// collection and one entry of the run lists on the request's thread, and
// each segment one job per part: both are better large (with a work
// block's worth of blocks in all and an eighth of the area for the
// segments, the request's thread spent a third of its time on them). So a
// part's blocks are 1 / kBlockShare of a work block and the segments take a
// quarter of the area where the parts' slots and the memory allow; else
// the parts' blocks together are one work block and the segments take an
// eighth.
PartsGeometry plan_geometry(SortContext* ctx, uint32_t parts) {
  const uint32_t share = std::min(parts, kBlockShare);
  const uint64_t b = ctx->records_per_work_block / share;
  if (ctx->slot_count / parts >= std::max(min_slots(b), kLeastPartSlots)) {
    const PartsGeometry large = parts_geometry(ctx, parts, share, 4);
    if (large.bytes <= parts_room(ctx)) return large;
  }
  return parts_geometry(ctx, parts, parts, 8);
}

// Image bytes the splitters leave out at the low end: the sequence keys.
uint32_t sequence_bytes(const SortContext* ctx) {
  uint32_t n = 0;
  if (ctx->keep_input_order == 1) n += kSequenceBytes;
  if (ctx->first_last_given == 1) n += kSequenceBytes;
  return n < ctx->key_image_length ? n : ctx->key_image_length;
}

inline int compare_split(const RunParts& P, const uint8_t* a, const uint8_t* b) {
  return compare_key_images(a + P.split_offset, b + P.split_offset, P.split_length);
}

inline uint32_t route_by_images(const RunParts& P, const uint8_t* record);

// The part of a record: the number of splitters at or below its key. Where
// the run's prefix window lies above the sequence keys, the record's prefix
// is compared with the splitters' first, without a branch on the outcome
// (it goes either way at random); only a prefix equal to a splitter's
// needs the images.
inline uint32_t route_with(const RunParts& P, const uint8_t* record, uint64_t p) {
  if (P.prefix_route) {
    const uint32_t n = P.count - 1;
    uint32_t part = 0;
    for (uint32_t j = 0; j < n; j++) part += p > P.split_prefix[j] ? 1 : 0;
    while (part < n && P.split_prefix[part] == p &&
           compare_split(P, record, P.splitters + uint64_t{part} * P.kil) >= 0)
      part++;
    return part;
  }
  return route_by_images(P, record);
}

inline uint32_t route(const RunParts& P, const uint8_t* record) {
  return route_with(P, record, P.prefix_route ? key_run_prefix(P.ctx, record) : 0);
}

// The same by the images alone.
inline uint32_t route_by_images(const RunParts& P, const uint8_t* record) {
  uint32_t lo = 0;
  uint32_t hi = P.count - 1;
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    if (compare_split(P, record, P.splitters + uint64_t{mid} * P.kil) >= 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// Asks for the cache lines of a staging place, to be written: the key and
// the line's first hundred or so bytes, and the last word (a text
// record's length).
[[gnu::always_inline]] inline void prefetch_place(uint8_t* place, uint64_t length) {
  __builtin_prefetch(place, 1);
  __builtin_prefetch(place + 64, 1);
  if (length > 128) __builtin_prefetch(place + 128, 1);
  __builtin_prefetch(place + length - 4, 1);
}

SortSlot* slot_at(SortContext* ctx, uint64_t i) {
  return reinterpret_cast<SortSlot*>(reinterpret_cast<uint8_t*>(ctx->sort_area) + i * sort_slot_stride(ctx));
}

// The splitters from a sample of the full area, fewer where keys repeat;
// answers the parts they make.
uint32_t choose_splitters(SortContext* ctx, RunParts& P, uint32_t planned) {
  const uint64_t n = ctx->slot_count;
  const uint64_t m = std::min<uint64_t>(n, uint64_t{planned} * kSamplesPerPart);
  std::vector<const uint8_t*> sample(m);
  for (uint64_t i = 0; i < m; i++) sample[i] = slot_at(ctx, i * n / m)->record;
  std::sort(sample.begin(), sample.end(),
            [&P](const uint8_t* a, const uint8_t* b) { return compare_split(P, a, b) < 0; });
  uint32_t kept = 0;
  for (uint32_t j = 1; j < planned && P.split_length > 0; j++) {
    const uint8_t* candidate = sample[uint64_t{j} * m / planned];
    if (compare_split(P, candidate, sample[0]) <= 0) continue;  // nothing of the sample would lie below it
    if (kept > 0 && compare_split(P, candidate, P.splitters + uint64_t{kept - 1} * P.kil) <= 0) continue;
    std::memcpy(P.splitters + uint64_t{kept} * P.kil, candidate, P.kil);
    kept++;
  }
  return kept + 1;
}

// Routes every record of the area; parts with fewer than `least` records
// are joined to a neighbour (their splitter dropped) until none is left.
// Fills counts[] and each slot's link word with its part.
void route_area(SortContext* ctx, RunParts& P, uint64_t least, uint64_t counts[kMostParts]) {
  const uint64_t n = ctx->slot_count;
  for (;;) {
    for (uint32_t j = 0; j + 1 < P.count; j++) P.split_prefix[j] = key_run_prefix(ctx, P.splitters + uint64_t{j} * P.kil);
    std::fill(counts, counts + kMostParts, 0);
    for (uint64_t i = 0; i < n; i++) {
      SortSlot* s = slot_at(ctx, i);
      const uint32_t k = route(P, s->record);
      s->link.leaf = k;
      counts[k]++;
    }
    uint32_t small = P.count;
    for (uint32_t k = 0; k < P.count && P.count > 1; k++) {
      if (counts[k] < least && (small == P.count || counts[k] < counts[small])) small = k;
    }
    if (small == P.count) return;
    // Join the part to its smaller neighbour: drop the splitter between them.
    uint32_t drop;
    if (small == 0) {
      drop = 0;
    } else if (small == P.count - 1) {
      drop = small - 1;
    } else {
      drop = counts[small - 1] <= counts[small + 1] ? small - 1 : small;
    }
    std::memmove(P.splitters + uint64_t{drop} * P.kil, P.splitters + uint64_t{drop + 1} * P.kil,
                 uint64_t{P.count - 2 - drop} * P.kil);
    P.count--;
  }
}

// Moves every slot (link word, which holds its part, and record) into its
// part's stretch of the area, [base[k], base[k] + counts[k]): an in-place
// bucket permutation, each slot moved once or twice. 0, or -1 when there is
// no memory for the two slots in hand.
int gather_parts(SortContext* ctx, const uint64_t base[], const uint64_t counts[], uint32_t parts) {
  const uint64_t stride = sort_slot_stride(ctx);
  auto* held = static_cast<uint8_t*>(::operator new(2 * stride, std::nothrow));
  if (held == nullptr) {
    msg_put(ctx, RC_NO_WORK_AREA, MSG_NO_WORK_AREA, MSGLEVEL_ERROR);
    return -1;
  }
  uint8_t* moving = held;
  uint8_t* swapped = held + stride;
  uint64_t next[kMostParts];
  for (uint32_t k = 0; k < parts; k++) next[k] = base[k];
  for (uint32_t k = 0; k < parts; k++) {
    const uint64_t stop = base[k] + counts[k];
    while (next[k] < stop) {
      auto* here = reinterpret_cast<uint8_t*>(slot_at(ctx, next[k]));
      uint64_t d = reinterpret_cast<SortSlot*>(here)->link.leaf;
      if (d == k) {
        next[k]++;
        continue;
      }
      std::memcpy(moving, here, stride);
      while (d != k) {
        auto* there = reinterpret_cast<uint8_t*>(slot_at(ctx, next[d]++));
        std::memcpy(swapped, there, stride);
        std::memcpy(there, moving, stride);
        std::swap(moving, swapped);
        d = reinterpret_cast<SortSlot*>(moving)->link.leaf;
      }
      std::memcpy(here, moving, stride);
      next[k]++;
    }
  }
  ::operator delete(held);
  return 0;
}

// A piece of the parts' memory (reserve_parts_memory); null (reported) when
// it is used up, which its sizing never lets happen.
template <typename T>
T* take(SortContext* ctx, uint64_t bytes) {
  const uint64_t size = (bytes + 7) & ~uint64_t{7};
  if (ctx->parts_memory == nullptr || ctx->parts_memory_left < size) {
    msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr1rton", 36);
    return nullptr;
  }
  void* at = ctx->parts_memory;
  ctx->parts_memory += size;
  ctx->parts_memory_left -= size;
  return static_cast<T*>(at);
}

// --- Where the parts' runs lie (context/part_runs.h) -------------------

template <typename T>
bool grow(T*& items, uint64_t& capacity, uint64_t wanted) {
  if (wanted <= capacity) return true;
  const uint64_t more = std::max<uint64_t>(wanted, capacity < 64 ? 64 : 2 * capacity);
  void* grown = std::realloc(items, more * sizeof(T));
  if (grown == nullptr) return false;
  items = static_cast<T*>(grown);
  capacity = more;
  return true;
}

void free_run_lists(SortContext* ctx) {
  PartRuns* runs = ctx->part_runs;
  if (runs == nullptr) return;
  for (PartRunList& list : runs->parts) {
    std::free(list.blocks);
    std::free(list.run_starts);
  }
  delete runs;
  ctx->part_runs = nullptr;
}

// Enters a written block of part `k`'s run `run` (runs come in order, each
// with at least one block). Without the memory for it the lists are given
// up: the merge then goes by the run index alone.
void enter_block(SortContext* ctx, uint32_t k, uint64_t run, const RunBlockDescriptor* b) {
  PartRuns* runs = ctx->part_runs;
  if (runs == nullptr) return;
  PartRunList& list = runs->parts[k];
  if (run >= list.run_count) {
    if (!grow(list.run_starts, list.run_capacity, list.run_count + 2)) {
      free_run_lists(ctx);
      return;
    }
    list.run_starts[list.run_count++] = list.block_count;
  }
  if (!grow(list.blocks, list.block_capacity, list.block_count + 1)) {
    free_run_lists(ctx);
    return;
  }
  list.blocks[list.block_count++] = RunBlockPlace{b->work_file, b->position, b->byte_count, b->record_count};
  list.run_starts[list.run_count] = list.block_count;
}

// The parts' blocks and the staging segments (sort-work memory). 0 / -1.
int allocate_parts(SortContext* ctx, RunParts& P) {
  const uint64_t data = P.block_records * P.record_length;
  const uint64_t padded = (data + 7) & ~uint64_t{7};
  const uint64_t blocks = uint64_t{P.count} * kPartBlocks;
  auto* headers = take<PartBlock>(ctx, blocks * sizeof(PartBlock));
  auto* area = take<uint8_t>(ctx, blocks * padded);
  if (headers == nullptr || area == nullptr) return -1;
  for (uint32_t k = 0; k < P.count; k++) {
    RunPart& p = P.part[k];
    for (uint32_t i = 0; i < kPartBlocks; i++) {
      PartBlock* b = &headers[uint64_t{k} * kPartBlocks + i];
      lay_out_block(&b->block, area + (uint64_t{k} * kPartBlocks + i) * padded, data);
      b->next_free = p.free_blocks;
      p.free_blocks = b;
      p.free_count++;
    }
  }
  for (StageSegment& seg : P.segments) {
    seg.records = take<uint8_t>(ctx, P.capacity * P.stride);
    seg.route = take<uint8_t>(ctx, P.capacity);
    seg.prefixes = take<uint64_t>(ctx, P.capacity * sizeof(uint64_t));
    seg.lists = take<uint32_t>(ctx, P.capacity * sizeof(uint32_t));
    if (seg.records == nullptr || seg.route == nullptr || seg.prefixes == nullptr || seg.lists == nullptr) return -1;
  }
  return 0;
}

// --- A part's job, from the request's thread ---------------------------

// Reports a part's fault (after its job ended). -1.
int report_part_fault(SortContext* ctx, const RunPart& p) {
  msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, p.kind == PART_JOB_DRAIN ? "kzr2teod" : "kzr1rton",
          run_part_fault_code(p));
  return -1;
}

// Posts the part's job. REQUIRES: `scheduled` set under the lock by the
// caller. The job of the last post may still be on its way out (it
// cleared `scheduled` before it returned): it is waited for first. 0, or
// -1 after a cancel.
int post_part(SortContext* ctx, RunPart& p, uint8_t kind) {
  if (exec_wait(ctx, &p.job) != 0) return -1;
  p.kind = kind;
  p.job.work = run_part_job;
  p.job.arg = &p;
  exec_post(ctx, &p.job);
  return 0;
}

// Collects the part's oldest write into a free block. `wait`: even when the
// write is still under way. 1 when a block was freed, 0 when none could be
// (no write, or the oldest not done yet), -1 on failure.
int collect_oldest(SortContext* ctx, RunPart& p, bool wait) {
  if (p.writing_count == 0) return 0;
  PartBlock* b = p.writing[p.writing_first];
  if (!wait && !work_io_ready(ctx, &b->block)) return 0;
  p.writing_first = (p.writing_first + 1) % kPartBlocks;
  p.writing_count--;
  if (collect_run_block(ctx, &b->block) != 0) return -1;
  enter_block(ctx, p.number, b->run, &b->block);
  ThreadLockHeld held(p.lock);
  b->next_free = p.free_blocks;
  p.free_blocks = b;
  p.free_count++;
  return 1;
}

// What the request's thread does for a part between its jobs and beside
// them: the blocks the part finished go to the work files, the writes that
// are done (all of them with `wait`, as far as needed) come back as free
// blocks, and a part that stopped for want of blocks is posted again once
// it has some. 0 / -1.
int service_part(SortContext* ctx, RunPart& p, bool wait) {
  PartBlock* finished[kPartBlocks];
  uint32_t count = 0;
  {
    ThreadLockHeld held(p.lock);
    while (p.done_count > 0) {
      finished[count++] = p.done[p.done_first];
      p.done_first = (p.done_first + 1) % kPartBlocks;
      p.done_count--;
    }
  }
  for (uint32_t i = 0; i < count; i++) {
    if (queue_run_block(ctx, &finished[i]->block) != 0) return -1;
    p.writing[(p.writing_first + p.writing_count) % kPartBlocks] = finished[i];
    p.writing_count++;
  }
  // Free blocks for the part's next records: the writes done come back;
  // a part that stopped waits for its oldest ones.
  bool starved;
  {
    ThreadLockHeld held(p.lock);
    starved = p.starved;
  }
  for (;;) {
    uint32_t free_now;
    {
      ThreadLockHeld held(p.lock);
      free_now = p.free_count;
    }
    if (free_now >= kPartBlocks / 2) break;
    const int got = collect_oldest(ctx, p, wait || (starved && free_now < kBlocksPerRecord));
    if (got < 0) return -1;
    if (got == 0) break;
  }
  bool repost = false;
  {
    ThreadLockHeld held(p.lock);
    if (p.starved && p.free_count >= kBlocksPerRecord) {
      p.starved = false;
      p.scheduled = true;
      repost = true;
    }
  }
  return repost ? post_part(ctx, p, p.kind) : 0;
}

// Mails a list to the part, posting its job when none is scheduled. 0/-1.
int mail_part(SortContext* ctx, RunPart& p, const PartList& list) {
  bool post = false;
  {
    ThreadLockHeld held(p.lock);
    p.mail[(p.mail_first + p.mail_count) % kSegments] = list;
    p.mail_count++;
    if (!p.scheduled && !p.starved) {
      p.scheduled = true;
      post = true;
    }
  }
  return post ? post_part(ctx, p, PART_JOB_RECORDS) : 0;
}

// Whether the part's job has ended and it is stopped: not scheduled, not
// waiting for blocks. A stopped part with mail left met a fault.
bool part_stopped(RunPart& p, bool* faulted) {
  ThreadLockHeld held(p.lock);
  *faulted = !p.scheduled && !p.starved && p.mail_count > 0;
  return !p.scheduled && !p.starved;
}

// Waits until `done(part)` holds for every part, serving them meanwhile:
// when nothing comes back by itself, it waits for (or does) the job of the
// first part not done yet, doing other parts' queued jobs while a helper
// runs that one. 0 / -1.
template <typename Done>
int serve_until(SortContext* ctx, RunParts& P, Done done) {
  for (;;) {
    bool all = true;
    RunPart* wait_for = nullptr;
    for (uint32_t k = 0; k < P.count; k++) {
      RunPart& p = P.part[k];
      if (service_part(ctx, p, false) != 0) return -1;
      if (done(p)) continue;
      all = false;
      bool faulted = false;
      if (part_stopped(p, &faulted)) {
        if (exec_wait(ctx, &p.job) != 0) return -1;
        if (p.failed || faulted) return report_part_fault(ctx, p);
        continue;
      }
      if (wait_for == nullptr) wait_for = &p;
    }
    if (all) return 0;
    if (wait_for != nullptr) {
      if (exec_wait_helping(ctx, &wait_for->job) != 0) return -1;
      if (wait_for->failed) return report_part_fault(ctx, *wait_for);
      if (service_part(ctx, *wait_for, true) != 0) return -1;
    }
  }
}

// Hands the segment being filled to the parts and makes the next one the
// one being filled, once every list in it has been taken. 0 / -1.
int hand_over(SortContext* ctx, RunParts& P) {
  const uint32_t number = P.filling;
  StageSegment& seg = P.segments[number];
  uint32_t start[kMostParts];
  uint32_t at = 0;
  uint32_t lists = 0;
  for (uint32_t k = 0; k < P.count; k++) {
    start[k] = at;
    at += seg.per_part[k];
    if (seg.per_part[k] > 0) lists++;
  }
  uint32_t fill[kMostParts];
  std::copy(start, start + P.count, fill);
  for (uint32_t i = 0; i < seg.count; i++) seg.lists[fill[seg.route[i]]++] = i;
  seg.pending.store(lists, std::memory_order_relaxed);
  for (uint32_t k = 0; k < P.count; k++) {
    if (seg.per_part[k] == 0) continue;
    const PartList list{seg.records, seg.prefixes, seg.lists + start[k], seg.per_part[k], 0, number};
    if (mail_part(ctx, P.part[k], list) != 0) return -1;
  }
  P.filling = (number + 1) % kSegments;
  StageSegment& next = P.segments[P.filling];
  if (next.pending.load(std::memory_order_acquire) != 0) {
    // The parts lag: the next segment is filled once every list in it is taken.
    if (serve_until(ctx, P, [&next](RunPart&) { return next.pending.load(std::memory_order_acquire) == 0; }) != 0)
      return -1;
  } else {
    for (uint32_t k = 0; k < P.count; k++) {
      if (service_part(ctx, P.part[k], false) != 0) return -1;
    }
  }
  next.count = 0;
  std::fill(next.per_part, next.per_part + kMostParts, 0);
  return 0;
}

}  // namespace

bool run_parts_wanted(SortContext* ctx) {
  if (ctx->whole_input_in_memory == 1) return false;
  const uint32_t planned = planned_parts(ctx);
  if (planned < 2) return false;
  // The parts' memory must be there beside the area (the one-processor
  // run generation's work blocks are not made then).
  if (plan_geometry(ctx, planned).bytes > parts_room(ctx)) return false;
  // By the budget, not by the helpers the system started: the parts give
  // the same bytes on any number of helpers, none included.
  return exec_helpers_allowed(ctx) > 0;
}

namespace {

// The runs' blocks of a division: a part's run block and the index
// entries a block of that size holds.
RunGeometry parts_run_geometry(const SortContext* ctx, const RunParts& P) {
  const uint64_t bytes = P.block_records * P.record_length;
  return RunGeometry{static_cast<uint32_t>(bytes), static_cast<uint32_t>(P.block_records),
                     static_cast<uint32_t>(bytes / ctx->index_entry_size)};
}

// Takes the memory of the division `g` in one piece (the work blocks aside:
// prepare_work makes them out of the pool): false, quietly, when it is
// refused.
bool reserve_parts_memory(SortContext* ctx, const PartsGeometry& g) {
  const uint64_t blocks = uint64_t{ctx->work_block_count} *
                          (sizeof(RunBlockDescriptor) + ((g.block_records * ctx->sort_record_length + 7) & ~uint64_t{7}));
  const uint64_t bytes = g.bytes - blocks + kTakes * 8;
  ctx->parts_memory = static_cast<uint8_t*>(pool_alloc_quiet(ctx, POOL_SORT_WORK, bytes));
  ctx->parts_memory_left = ctx->parts_memory != nullptr ? bytes : 0;
  return ctx->parts_memory != nullptr;
}

}  // namespace

RunBlockDescriptor* run_parts_start(SortContext* ctx, RunBlockDescriptor* block) {
  const uint32_t planned = planned_parts(ctx);
  const PartsGeometry geometry = plan_geometry(ctx, planned);  // (before the parts' memory is taken)
  if (!reserve_parts_memory(ctx, geometry)) {
    ctx->runs_start_proc = nullptr;
    return block;
  }
  area_prefault_end(ctx);  // every slot is filled
  auto* parts = take<RunParts>(ctx, sizeof(RunParts));
  if (parts == nullptr) {
    block->status = kStatusFailed;
    return block;
  }
  RunParts& P = *new (parts) RunParts();
  P.ctx = ctx;
  P.kil = ctx->key_image_length;
  P.split_offset = sequence_bytes(ctx);
  P.split_length = P.kil - P.split_offset;
  P.extent = record_extent(ctx);
  P.record_length = ctx->sort_record_length;
  P.block_records = geometry.block_records;
  P.slot_last = sort_slot_stride(ctx) - 1;
  P.part_share = geometry.part_share;
  P.stride = geometry.stride;
  P.capacity = geometry.capacity;
  P.splitters = take<uint8_t>(ctx, uint64_t{planned} * P.kil);
  if (P.splitters == nullptr) {
    block->status = kStatusFailed;
    return block;
  }
  ctx->run_parts = parts;

  // The runs' blocks are the parts' blocks from now on: the index blocks,
  // the index sort and the merge all go by these sizes (the set-up's work
  // block stays as it was sized).
  ctx->run_geometry = parts_run_geometry(ctx, P);
  if (prepare_work(ctx) != 0) {
    block->status = kStatusFailed;
    return block;
  }
  // The prefix window of run generation: where the records now in the area
  // differ (key_prefix.h); the first record's bytes above it are the
  // middle class. Every part uses the same window.
  key_prefix_window(ctx, key_top_highest_varying(ctx));
  key_prefix_set_above(ctx, ctx->sort_area->record);
  P.prefix_route = P.kil >= 8 && ctx->prefix_mask == ~0ull && ctx->prefix_offset >= static_cast<int32_t>(P.split_offset);

  uint64_t counts[kMostParts];
  try {
    P.count = choose_splitters(ctx, P, planned);
  } catch (const std::bad_alloc&) {
    P.count = 1;  // no room for the sample: one part
  }
  route_area(ctx, P, min_slots(P.block_records), counts);
  if (allocate_parts(ctx, P) != 0) {
    block->status = kStatusFailed;
    return block;
  }
  ctx->part_runs = new (std::nothrow) PartRuns();  // none: the merge goes by the run index alone
  if (ctx->part_runs != nullptr) {
    ctx->part_runs->part_count = P.count;
    ctx->part_runs->block_share = geometry.share;
    ctx->part_runs->area_bytes = area_bytes(ctx);
  }

  // Each part's slots end to end, and its slice of the tree array.
  uint64_t base[kMostParts];
  uint64_t at = 0;
  for (uint32_t k = 0; k < P.count; k++) {
    base[k] = at;
    at += counts[k];
  }
  if (gather_parts(ctx, base, counts, P.count) != 0) {
    block->status = kStatusFailed;
    return block;
  }
  for (uint32_t k = 0; k < P.count; k++) {
    RunPart& p = P.part[k];
    p.parts = &P;
    p.number = k;
    p.slots = counts[k];
    p.first_slot = slot_at(ctx, base[k]);
    p.tree = ctx->slot_keys + base[k];
    p.next_run_limit = next_run_limit_for(p.slots, P.block_records);
    PartBlock* first = p.free_blocks;
    p.free_blocks = first->next_free;
    p.free_count--;
    p.block = part_empty_block(first);
  }
  for (uint32_t k = 0; k < P.count; k++) {
    P.part[k].scheduled = true;  // no job of the part is posted yet: nothing else touches it
    if (post_part(ctx, P.part[k], PART_JOB_BUILD) != 0) {
      block->status = kStatusFailed;
      return block;
    }
  }

  ctx->runs_started = 1;
  ctx->input_block_proc = run_parts_block;
  return run_parts_block(ctx, block);
}

RunBlockDescriptor* run_parts_block(SortContext* ctx, RunBlockDescriptor* block) {
  RunParts& P = *ctx->run_parts;
  block->status = kStatusDone;
  const uint8_t* cur = block->current;
  const uint8_t* const end = block->data_end;
  const PutRecordFn put = put_record_for_reused_slots(ctx, ctx->put_record);
  const SourcePrefix source = source_prefix_plan(ctx, put);
  const bool select = ctx->select_on == 1;
  int32_t status = kStatusDone;
  uint64_t taken = 0;  // records put (counted into the file's record counter without selection)
  StageSegment* seg = &P.segments[P.filling];

  while (cur < end) {
    if (select) {
      const int kept = select_next_input_record(ctx, block, &cur, end);
      if (kept < 0) {
        report_long_record(ctx, block->input_file, 0);
        status = kStatusFailed;
        break;
      }
      if (kept > 0) break;
    }
    uint8_t* place = seg->records + uint64_t{seg->count} * P.stride;
    // The places were last read by the parts, on other processors: each is
    // claimed for writing a few records ahead of its turn.
    if (seg->count + kPlacesAhead < P.capacity) prefetch_place(place + kPlacesAhead * P.stride, P.record_length);
    const int64_t step = put(ctx, cur, place);
    if (step < 0) {
      report_long_record(ctx, block->input_file, select ? 0 : taken + 1);
      status = kStatusFailed;
      break;
    }
    ++taken;
    // The prefix from the input bytes where the key is a plain copy
    // (source_prefix.h): from the image just written it would wait for the
    // encoder's stores. The part takes it from here too.
    const uint64_t prefix = fresh_record_prefix(ctx, source, cur, step, place);
    const uint32_t k = route_with(P, place, prefix);
    seg->prefixes[seg->count] = prefix;
    seg->route[seg->count++] = static_cast<uint8_t>(k);
    block->record_count--;
    cur += step;
    if (++seg->per_part[k] >= P.part_share || seg->count == P.capacity) {
      if (hand_over(ctx, P) != 0) {
        status = kStatusFailed;
        break;
      }
      seg = &P.segments[P.filling];
    }
  }

  if (!select && block->input_file != nullptr) block->input_file->record_counter += taken;
  block->current = const_cast<uint8_t*>(cur);
  block->status = status;
  return block;
}

int run_parts_finish(SortContext* ctx) {
  RunParts& P = *ctx->run_parts;
  if (P.segments[P.filling].count > 0 && hand_over(ctx, P) != 0) return -1;
  auto idle = [](RunPart& p) {
    ThreadLockHeld held(p.lock);
    return p.mail_count == 0 && !p.scheduled && !p.starved;
  };
  if (serve_until(ctx, P, idle) != 0) return -1;
  // Every part writes the rest of its records, side by side.
  for (uint32_t k = 0; k < P.count; k++) {
    RunPart& p = P.part[k];
    if (exec_wait(ctx, &p.job) != 0) return -1;
    p.drain_state = DRAIN_TREE;
    p.drain_left = p.slots > p.next_run_count + 1 ? p.slots - 1 - p.next_run_count : 0;
    {
      ThreadLockHeld held(p.lock);
      p.scheduled = true;
    }
    if (post_part(ctx, p, PART_JOB_DRAIN) != 0) return -1;
  }
  if (serve_until(ctx, P, [&idle](RunPart& p) { return idle(p) && p.drain_state == DRAIN_DONE; }) != 0) return -1;
  uint64_t runs = 0;
  for (uint32_t k = 0; k < P.count; k++) {
    RunPart& p = P.part[k];
    if (service_part(ctx, p, true) != 0) return -1;
    for (;;) {
      const int got = collect_oldest(ctx, p, true);
      if (got < 0) return -1;
      if (got == 0) break;
    }
    runs += p.runs;
  }
  ctx->run_count = runs;
  return kzr0tep1(ctx);
}

void run_parts_end(SortContext* ctx) {
  RunParts* P = ctx->run_parts;
  if (P == nullptr) return;
  for (uint32_t k = 0; k < P->count; k++) {
    RunPart& p = P->part[k];
    if (!exec_job_finished(ctx, &p.job) && !exec_withdraw(ctx, &p.job)) exec_wait(ctx, &p.job);
  }
  ctx->run_parts = nullptr;
  P->~RunParts();  // the memory is the sort-work pool's
}

void run_parts_free_lists(SortContext* ctx) { free_run_lists(ctx); }
