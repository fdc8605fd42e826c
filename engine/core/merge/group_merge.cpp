// One group's share of the merge of parts: its runs merged into batches of
// record addresses, on a helper (or on the request's thread, when it finds
// the job not begun). See part_merge.cpp for the whole.
//
// Routine:
//   group_merge_job  the group's job (HelperJob work): the next batch of at
//                    most kBatchRecords records in order, out of the group's
//                    runs. At its first call it reads every run's first
//                    block and builds the loser tree over the runs.
//
// Each run reads its blocks one after the other into its own buffers
// (RunCursor), each block read and expanded here: a positioned read of the
// work file, then the expansion, on this helper. A batch lists records in
// their buffers; a buffer is read into again only once the request's thread
// is done with the batch that took its last record, which the group learns
// from `consumed` at its next job. When a run needs its next block and none
// of its buffers is free yet, the batch ends there (the records after it
// could not be ordered without that block); the next job reads it first.
// A read that fails, or a block that proves inconsistent, ends the batch
// too, with what the request's thread needs to report it; nothing here
// reports, counts or pumps.
//
// Example: a group of runs A = [1 4 | 6 9] and B = [2 3 | 5 8] (blocks of
// two), batches of three: the first job reads A's and B's first blocks and
// lists 1 2 3; B's block is out, its next block [5 8] is read into B's
// second buffer. The next job lists 4 5 6 (A reads [6 9] into its second
// buffer); the one after lists 8 9 and ends: both runs are out. B's first
// buffer could be read into again from the third job on, once the request's
// thread was done with the first batch.
#include <cstdint>

#include "engine/context/sort_context.h"
#include "engine/core/merge/part_merge_internal.h"
#include "engine/core/workfiles/run_compress.h"
#include "engine/core/workfiles/transfer_job.h"

namespace {

constexpr int kLoaded = 0;
constexpr int kNoBuffer = 1;
constexpr int kFailed = -1;

// A buffer of the run free to read into: never used yet, or one whose last
// record went out in a batch the request's thread is done with.
RunBuffer* free_buffer(const MergeGroup& g, RunCursor& c) {
  for (uint32_t i = 0; i < c.buffer_count; i++) {
    RunBuffer& b = c.buffers[i];
    if (!b.used || (b.last_batch != UINT64_MAX && b.last_batch < g.consumed)) return &b;
  }
  return nullptr;
}

// Reads and expands the run's next block into a free buffer.
int load_next(MergeGroup& g, RunCursor& c, MergeBatch& out) {
  const PartMerge& m = *g.merge;
  RunBuffer* b = free_buffer(g, c);
  if (b == nullptr) return kNoBuffer;
  const RunBlockPlace& place = *c.next_block;
  TransferJob t{};
  t.file = place.file;
  t.data = b->data;
  t.bytes = place.disk_bytes;
  t.position = place.position;
  t.write = false;
  t.expand = m.expand;
  t.shape = m.shape;
  t.outcome = g.outcome;
  transfer_move(&t);
  if (t.failed) {
    out.failed = true;
    out.failure = t;
    return kFailed;
  }
  out.reads[out.read_count++] = place.file;
  if (m.expand) {
    transfer_expand(&t);
    if (t.expanded == EXPAND_INCONSISTENT) {
      out.failed = true;
      out.inconsistent = true;
      return kFailed;
    }
  }
  ++c.next_block;
  b->used = true;
  b->last_batch = UINT64_MAX;
  c.current = b;
  c.record = b->data;
  c.top = key_top(c.record, m.kil);
  __builtin_prefetch(c.record + m.record_length);
  c.block_end = b->data + uint64_t{place.records} * m.record_length;
  c.waiting = false;
  return kLoaded;
}

}  // namespace

void group_merge_job(void* arg) {
  MergeGroup& g = *static_cast<MergeGroup*>(arg);
  const PartMerge& m = *g.merge;
  MergeBatch& out = g.batches[g.produced % 2];
  out.count = 0;
  out.read_count = 0;
  out.ended = false;
  out.failed = false;
  out.inconsistent = false;
  const uint32_t kil = m.kil;
  const uint64_t length = m.record_length;
  // A leaf for each run: every place is a run.
  auto before = [&g, kil](uint32_t a, uint32_t b) {
    const RunCursor& ca = g.runs[a];
    const RunCursor& cb = g.runs[b];
    return place_before(ca.record, ca.top, a, cb.record, cb.top, b, kil);
  };

  if (!m.stop.load(std::memory_order_relaxed)) {
    if (!g.tree_built) {
      for (uint32_t i = 0; i < g.run_count; i++) {
        RunCursor& c = g.runs[i];
        c.top = kOutTop;  // (an empty run)
        if (c.next_block != c.end_block && load_next(g, c, out) != kLoaded) {
          g.produced++;
          return;  // a failure (every buffer is free at the start)
        }
      }
      loser_build(g.tree, g.leaves, before);
      g.tree_built = true;
    }
    // A run that waited for a buffer reads its block first.
    for (uint32_t i = 0; i < g.run_count; i++) {
      RunCursor& c = g.runs[i];
      if (!c.waiting) continue;
      const int r = load_next(g, c, out);
      if (r != kLoaded) {
        g.produced++;
        return;  // still no free buffer (an empty batch), or a failure
      }
      loser_replay(g.tree, g.leaves, i, before);
    }
    while (out.count < kBatchRecords) {
      const uint32_t w = g.tree[0];
      uint8_t* record = g.runs[w].record;
      if (record == nullptr) {
        out.ended = true;
        break;
      }
      out.records[out.count++] = record;
      RunCursor& c = g.runs[w];
      c.record += length;
      if (c.record == c.block_end) {
        c.current->last_batch = g.produced;
        if (c.next_block == c.end_block) {
          c.record = nullptr;  // the run is out
          c.top = kOutTop;
        } else {
          const int r = load_next(g, c, out);
          if (r == kNoBuffer) {
            c.record = nullptr;
            c.top = kOutTop;
            c.waiting = true;
            break;
          }
          if (r == kFailed) break;
        }
      } else {
        c.top = key_top(c.record, kil);
        // The run's record after this one is asked for now: by the time
        // this run wins again its key word is here. (The buffers of all the
        // group's runs are far larger than the caches, and a record read
        // only when its key is needed cost a third of the merge.)
        if (c.record + length < c.block_end) __builtin_prefetch(c.record + length + (kil >= 8 ? kil - 8 : 0));
      }
      loser_replay(g.tree, g.leaves, w, before);
    }
  }
  g.produced++;
}
