// One part's share of a divided run generation: replacement selection over
// the part's own slots, on a helper (or on the request's thread, when it
// finds the job not begun). See run_parts.cpp for the whole.
//
// Routines:
//   run_part_job     the part's job (HelperJob work): one of
//                      build   the first tree over the part's slots and its
//                              first winner written;
//                      records each record the request's thread staged for
//                              the part, in input order, taken as kzr1rton
//                              takes a new record (below);
//                      drain   at the end of input, as kzr2teod: the tree's
//                              records of the current run, then the waiting
//                              records as the last run.
//   part_empty_block a free run block of a part made empty and in use.
//
// A new record takes the slot of the record written last (node 0's), which
// is still in the run block for the comparison: equal to it, the record
// goes straight into the run; higher, it replays its leaf's path; lower, it
// waits in the next-run list, and once that list is next_run_limit long the
// run ends and a new one starts over all of the part's slots (those in the
// tree and those waiting, chained in tree order). Ties go as on one
// processor (rs_tree): of two equal records the later arrival at a node
// goes on. A full block is compressed here, while it is in this processor's
// cache, and handed over in `done`; the request's thread places, writes,
// counts and indexes it. A job never waits for a block: where the part's
// free blocks could not take its next record (a record may fill its block
// and end its run: two fresh blocks), it stops there, and the request's
// thread posts it again for the rest once it has collected some writes.
//
// Example: a part of 5 slots holds 5 3 9 1 7 after its build (1 written);
// staged records 4, 2, 8 come: 4 replays and 3 goes out, 2 is lower than 3
// and waits, the tree gives 4, then 8 replays and 5 goes out. Written so
// far: 1 3 4 5; 2 waits for the next run.
#include <cstdint>
#include <cstring>

#include "engine/context/sort_context.h"
#include "engine/core/rungen/key_prefix.h"
#include "engine/core/rungen/replacement_tree.h"
#include "engine/core/rungen/run_parts_internal.h"
#include "engine/core/workfiles/work_blocks.h"
#include "engine/keys/key_compare.h"

namespace {

using rs_tree::empty_node;
using rs_tree::first_filled;
using rs_tree::prefetch_path;
using rs_tree::replay;

constexpr uint32_t kStageAhead = 6;      // staged records asked for ahead of their turn
constexpr int kTreeWithoutWinner = 31;   // message 43 code of a replay that found no record ("kzr1rton")
constexpr int kDrainShort = 45;          // message 43 code of a drain that found the tree short ("kzr2teod")

// What the part's loops read again and again.
struct PartWork {
  SortContext* ctx;
  RunPart& p;
  RecordExtent extent;
  uint64_t length;  // sort record length
  uint64_t last;    // a slot's last byte (cache requests)
  uint64_t stride;  // bytes from one slot to the next
  uint32_t kil;
};

inline RunBlockDescriptor* current_block(RunPart& p) { return &p.block->block; }

// Asks for the cache lines of a staged record that its copy reads: its key
// and line (up to three lines) and its last word (a text record's length).
[[gnu::always_inline]] inline void prefetch_staged(const uint8_t* record, const PartWork& w) {
  __builtin_prefetch(record);
  __builtin_prefetch(record + 64);
  if (w.length > 128) __builtin_prefetch(record + 128);
  __builtin_prefetch(record + w.length - 4);
}

// Copies node 0's record into the run block's current record place.
inline void write_winner(PartWork& w) {
  RunBlockDescriptor* b = current_block(w.p);
  copy_record_data(b->current, w.p.tree[0].slot->record, w.extent);
  b->record_count++;
}

// The run block is finished: compressed for its write, handed over, and a
// fresh one taken from the reserve.
void finish_block(PartWork& w) {
  RunPart& p = w.p;
  RunBlockDescriptor* b = current_block(p);
  b->byte_count = static_cast<uint32_t>(runs_compress_for_write(w.ctx, b));
  p.block->run = p.runs - 1;
  {
    ThreadLockHeld held(p.lock);
    p.done[(p.done_first + p.done_count++) % kPartBlocks] = p.block;
  }
  p.block = part_empty_block(p.reserve[--p.reserve_count]);
}

// Tops the reserve up to kBlocksPerRecord blocks from the part's free list;
// false when there are not enough free blocks.
bool fill_reserve(RunPart& p) {
  if (p.reserve_count >= kBlocksPerRecord) return true;
  ThreadLockHeld held(p.lock);
  while (p.reserve_count < kBlocksPerRecord && p.free_blocks != nullptr) {
    PartBlock* b = p.free_blocks;
    p.free_blocks = b->next_free;
    b->next_free = nullptr;
    p.free_count--;
    p.reserve[p.reserve_count++] = b;
  }
  return p.reserve_count >= kBlocksPerRecord;
}

// Steps the run block to the next record place; a full block is finished.
inline void advance(PartWork& w) {
  RunBlockDescriptor* b = current_block(w.p);
  b->current += w.length;
  if (b->current + w.length > b->buffer_end) finish_block(w);
}

// Builds the tree over all of the part's slots, which lie end to end from
// `first`, and writes its winner: a new run.
void build_over_all(PartWork& w) {
  RunPart& p = w.p;
  const uint64_t stride = w.stride;
  rs_tree::build(
      p.tree, p.first_slot, p.slots, w.kil,
      [stride](SortSlot* s) { return reinterpret_cast<SortSlot*>(reinterpret_cast<uint8_t*>(s) + stride); },
      [&w](const uint8_t* record) { return key_run_prefix(w.ctx, record); });
  p.next_run_list = nullptr;
  p.next_run_count = 0;
  write_winner(w);
}

// One staged record with its prefix, as kzr1rton takes a new record. false
// on a fault.
inline bool take_record(PartWork& w, const uint8_t* staged, uint64_t prefix) {
  RunPart& p = w.p;
  SortKeyEntry* tree = p.tree;
  SortSlot* slot = tree[0].slot;
  prefetch_path(tree, slot->link.leaf);
  copy_record_data(slot->record, staged, w.extent);
  int order;
  if (prefix != tree[0].prefix) {
    order = prefix < tree[0].prefix ? -1 : 1;
  } else {
    order = compare_key_images(slot->record, current_block(p)->current, w.kil);
  }
  advance(w);
  if (order == 0) {
    tree[0].prefix = prefix;  // equal to the record written last: straight into the run
    write_winner(w);
    return true;
  }
  if (order > 0) {
    replay(tree, slot->link.leaf, SortKeyEntry{prefix, slot}, w.kil, w.last);
    write_winner(w);
    return true;
  }
  // Lower: the record waits for the next run.
  const uint64_t leaf = slot->link.leaf;
  slot->link.next = p.next_run_list;
  p.next_run_list = slot;
  p.next_run_count++;
  empty_node(tree[0]);
  if (p.next_run_count < p.next_run_limit) {
    const uint64_t k = first_filled(tree, leaf);
    if (k == 0) return false;
    SortKeyEntry candidate = tree[k];
    empty_node(tree[k]);
    replay(tree, k >> 1, candidate, w.kil, w.last);
    write_winner(w);
    return true;
  }
  // The next-run list is long enough: this run ends in its block and a new
  // one starts over all of the part's slots, in a block of its own.
  if (current_block(p)->record_count != 0) finish_block(w);
  p.runs++;
  build_over_all(w);
  return true;
}

// Writes the next winners of the tree, at most `want`, while the part has
// blocks for them; answers how many (fewer when its blocks ran short, or
// when the tree ran short: p.failed is set then).
uint64_t drain_winners(PartWork& w, uint64_t want) {
  RunPart& p = w.p;
  SortKeyEntry* tree = p.tree;
  for (uint64_t done = 0; done < want; done++) {
    if (!fill_reserve(p)) return done;
    SortSlot* winner = tree[0].slot;
    const uint64_t k = winner != nullptr ? first_filled(tree, winner->link.leaf) : 0;
    if (k == 0) {
      p.failed = true;
      return done;
    }
    SortKeyEntry candidate = tree[k];
    empty_node(tree[k]);
    replay(tree, k >> 1, candidate, w.kil, w.last);
    advance(w);
    write_winner(w);
  }
  return want;
}

// The end of input, as kzr2teod does it, for as long as the part's blocks
// last (the request's thread posts the job again once it has freed some).
void drain(PartWork& w) {
  RunPart& p = w.p;
  while (p.drain_state != DRAIN_DONE && !p.failed) {
    p.drain_left -= drain_winners(w, p.drain_left);
    if (p.failed || p.drain_left > 0) return;  // a fault, or no block for the next winner
    if (!fill_reserve(p)) return;
    if (current_block(p)->record_count != 0) finish_block(w);
    if (p.drain_state == DRAIN_NEXT_RUN) {
      p.drain_state = DRAIN_DONE;
      return;
    }
    // The tree is empty: the waiting records are the last run.
    const uint64_t waiting = p.next_run_count;
    p.drain_state = DRAIN_NEXT_RUN;
    if (waiting == 0) {
      p.drain_state = DRAIN_DONE;
      return;
    }
    p.runs++;
    rs_tree::build(p.tree, p.next_run_list, waiting, w.kil, [](SortSlot* s) { return s->link.next; },
                   [&w](const uint8_t* record) { return key_run_prefix(w.ctx, record); });
    p.next_run_list = nullptr;
    p.next_run_count = 0;
    write_winner(w);
    p.drain_left = waiting - 1;
  }
}

}  // namespace

PartBlock* part_empty_block(PartBlock* b) {
  b->next_free = nullptr;
  clear_work_block(&b->block);
  return b;
}

namespace {

// Ends the job: under the part's lock, so that a list mailed meanwhile
// either was seen or finds the part unscheduled and is posted.
void end_job(RunPart& p, bool starved) {
  p.starved = starved;
  p.scheduled = false;
}

// The lists of the part's mailbox, in order, until none is left (the job
// ends there, under the lock that the mailing takes) or the part's blocks
// run short or a fault is met.
void take_mail(PartWork& w) {
  RunPart& p = w.p;
  RunParts& parts = *p.parts;
  const uint64_t stride = parts.stride;
  for (;;) {
    PartList* list;
    {
      ThreadLockHeld held(p.lock);
      if (p.mail_count == 0) {
        end_job(p, false);
        return;
      }
      list = &p.mail[p.mail_first];
    }
    // The staged records were written on the request's thread: each is
    // asked for a few records ahead of its turn, so that its lines come
    // over while the records before it replay.
    const uint8_t* segment = list->segment;
    const uint64_t* prefixes = list->prefixes;
    const uint32_t* indexes = list->indexes;
    const uint32_t count = list->count;
    uint32_t i = list->done;
    for (; i < count; i++) {
      // A record may need two fresh blocks: without them the job stops
      // here, and is posted again for the rest once writes have freed some.
      if (!fill_reserve(p)) {
        list->done = i;
        ThreadLockHeld held(p.lock);
        end_job(p, true);
        return;
      }
      if (i + kStageAhead < count) prefetch_staged(segment + uint64_t{indexes[i + kStageAhead]} * stride, w);
      if (!take_record(w, segment + uint64_t{indexes[i]} * stride, prefixes[indexes[i]])) {
        p.failed = true;
        list->done = i;
        ThreadLockHeld held(p.lock);
        end_job(p, false);
        return;
      }
    }
    list->done = count;
    const uint32_t number = list->segment_number;
    {
      ThreadLockHeld held(p.lock);
      p.mail_first = (p.mail_first + 1) % kSegments;
      p.mail_count--;
    }
    parts.segments[number].pending.fetch_sub(1, std::memory_order_release);
  }
}

}  // namespace

void run_part_job(void* arg) {
  RunPart& p = *static_cast<RunPart*>(arg);
  const RunParts& parts = *p.parts;
  PartWork w{parts.ctx, p, parts.extent, parts.record_length, parts.slot_last, parts.slot_last + 1, parts.kil};
  if (p.kind == PART_JOB_DRAIN) {
    drain(w);
    ThreadLockHeld held(p.lock);
    end_job(p, !p.failed && p.drain_state != DRAIN_DONE);
    return;
  }
  if (p.kind == PART_JOB_BUILD) {
    p.kind = PART_JOB_RECORDS;
    p.runs = 1;
    build_over_all(w);
  }
  take_mail(w);
}

int run_part_fault_code(const RunPart& p) { return p.kind == PART_JOB_DRAIN ? kDrainShort : kTreeWithoutWinner; }
