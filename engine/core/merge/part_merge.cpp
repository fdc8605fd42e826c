// The merge of parts: the request's thread's side.
//
// A run generation divided into parts (rungen/run_parts.h) leaves each part
// with its own runs over its own key range, and the ranges follow each other
// in key order (context/part_runs.h). So the output is part 0's runs merged,
// then part 1's, and so on, and each part's merge needs about as many
// buffers as one processor's merge of all runs would, of blocks that are a
// fraction of the size. A part's runs are split into groups of consecutive
// runs; each group is merged by its own job on a helper into batches of
// record addresses (group_merge.cpp), and the request's thread merges the
// groups' batches with a small loser tree and hands every record to the
// record mover, as merge_get_record does. Everything the caller sees stays
// on the request's thread: the movers (summation, suppression, first/last,
// the order check, rebuilt records, the output selection), every message,
// the counts of the reads, the window messages and the cancel test (while
// it waits for a group it pumps as the executor does).
//
// Equal keys: both loser trees let the earlier run (the earlier group, which
// holds earlier runs) go first, so the merge is the stable merge of the
// part's runs in run order whatever the groups; with the number of parts
// fixed by the area (run_parts.cpp), the same input gives the same bytes for
// every processor budget.
//
// Memory: each run has buffers_per_run buffers of one block (2 to
// kMostRunBuffers), as many as fit in what one processor's merge through
// the run index would take (one work block a run, or what memory allows)
// or in what the sort area took, whichever is more; when
// even two a run would not fit for the part with the most runs (the input
// came in descending order, say, and one part took nearly everything),
// part_merge_prepare answers 1 and that merge takes the runs instead.
//
// Example: part 0 has 69 runs and the request 14 helpers: 8 groups of 8 or
// 9 runs. Each group's first job reads its runs' first blocks and lists the
// first 2,048 records of its runs in order; the request's thread takes the
// lowest of the eight current records, moves it into the output block,
// steps that group on, and when a group's batch is used up, takes the
// group's next batch (its job ran meanwhile) and posts the one after.
#include "engine/core/merge/part_merge.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "engine/context/merge_buffer.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/executor.h"
#include "engine/core/helpers/outcome_barrier.h"
#include "engine/core/merge/merge_output.h"
#include "engine/core/merge/part_merge_internal.h"
#include "engine/core/storage/area_prefault.h"
#include "engine/core/workfiles/run_compress.h"
#include "engine/core/workfiles/runs_internal.h"
#include "engine/core/workfiles/transfer_job.h"
#include "engine/keys/image_order_check.h"

namespace {

constexpr uint32_t kRecordsAhead = 6;     // a group's records asked for this far ahead of their turn
constexpr uint32_t kAddressesAhead = 64;  // and its batch's record addresses this far

uint64_t round_up8(uint64_t n) { return (n + 7) & ~uint64_t{7}; }

// Asks for a record's key, its first hundred or so line bytes and its last
// word (a text record's length).
[[gnu::always_inline]] inline void prefetch_record(const uint8_t* record, uint64_t length) {
  __builtin_prefetch(record);
  __builtin_prefetch(record + 64);
  if (length > 128) __builtin_prefetch(record + 128);
  __builtin_prefetch(record + length - 4);
}

// Bytes one buffer of the merge through the run index takes (header, data
// area, record nodes): what the budget is counted in.
uint64_t index_merge_buffer_bytes(const SortContext* ctx) {
  return sizeof(RunBlockDescriptor) + round_up8(ctx->run_geometry.block_bytes) +
         uint64_t{ctx->run_geometry.records_per_block} * sizeof(RecordNode);
}

// Buffers per run for the part with the most runs, in what one
// processor's merge through the run index would take (each part makes
// about as many runs as one processor would, in blocks of 1/block_share of
// its size) or what the sort area took, whichever is more, as far as the
// memory left allows; 0 when fewer than kLeastRunBuffers.
uint32_t buffers_per_run(SortContext* ctx, const PartRuns& runs) {
  uint64_t total = 0;
  uint64_t most = 0;
  for (uint32_t k = 0; k < runs.part_count; k++) {
    total += runs.parts[k].run_count;
    most = std::max<uint64_t>(most, runs.parts[k].run_count);
  }
  if (most == 0) return 0;
  const int64_t left = pool_remaining(ctx) - static_cast<int64_t>(pool_used(ctx));
  const int64_t usable = pool_usable(ctx);
  const uint64_t room = static_cast<uint64_t>(std::max<int64_t>(0, std::min(left, usable)));
  const uint64_t buffer = index_merge_buffer_bytes(ctx) + sizeof(RunBlockDescriptor*);
  const uint64_t one_processor = (total / runs.part_count + 1) * runs.block_share;
  const uint64_t budget = std::min(std::max(one_processor, runs.area_bytes / buffer), room / buffer);
  const uint64_t per_run = std::min<uint64_t>(kMostRunBuffers, budget / most);
  return per_run >= kLeastRunBuffers ? static_cast<uint32_t>(per_run) : 0;
}

template <typename T>
T* take(SortContext* ctx, uint64_t count) {
  return static_cast<T*>(merge_allocate(ctx, count * sizeof(T), 115));
}

// What the groups of one part need at most: cursors, buffers and their
// data, trees, batches and their read lists, sized for the part with the
// most runs. 0 / -1.
int allocate_memory(SortContext* ctx, PartMerge& m, uint64_t most_runs) {
  const uint64_t per_run = m.buffers_per_run;
  const uint64_t block = round_up8(uint64_t{ctx->run_geometry.records_per_block} * m.record_length);
  m.cursors = take<RunCursor>(ctx, most_runs);
  m.buffers = take<RunBuffer>(ctx, most_runs * per_run);
  auto* data = take<uint8_t>(ctx, most_runs * per_run * block);
  m.trees = take<uint32_t>(ctx, 2 * most_runs + 2 * kMostGroups);
  m.records = take<uint8_t*>(ctx, uint64_t{kMostGroups} * 2 * kBatchRecords);
  m.reads = take<WorkFileEntry*>(ctx, 2 * (most_runs * per_run + kMostGroups));
  if (m.cursors == nullptr || m.buffers == nullptr || data == nullptr || m.trees == nullptr ||
      m.records == nullptr || m.reads == nullptr)
    return -1;
  area_populate_now(ctx, data, most_runs * per_run * block);  // its pages in at once, on several cores
  for (uint64_t i = 0; i < most_runs * per_run; i++) m.buffers[i].data = data + i * block;
  return 0;
}

// --- The groups of one part -------------------------------------------

void post_group(SortContext* ctx, MergeGroup& g) {
  g.job.work = group_merge_job;
  g.job.arg = &g;
  g.outcome = barrier_number(ctx);
  exec_post(ctx, &g.job);
}

// Splits part `part`'s runs into groups and posts each group's first job.
void start_part(SortContext* ctx, PartMerge& m) {
  const PartRunList& list = m.runs->parts[m.part];
  const uint32_t runs = static_cast<uint32_t>(list.run_count);
  // A group for each thread (the request's thread runs a group's job when
  // it finds it not begun), kMostGroups at most.
  const uint32_t threads = std::min<uint32_t>(exec_helpers(ctx) + 1, kMostGroups);
  const uint32_t groups = std::max<uint32_t>(1, std::min(threads, runs));
  for (uint32_t r = 0; r < runs; r++) {
    RunCursor& c = m.cursors[r];
    c = RunCursor{};
    c.next_block = &list.blocks[list.run_starts[r]];
    c.end_block = &list.blocks[list.run_starts[r + 1]];
    c.buffers = &m.buffers[uint64_t{r} * m.buffers_per_run];
    c.buffer_count = m.buffers_per_run;
    for (uint32_t i = 0; i < c.buffer_count; i++) {
      c.buffers[i].used = false;
      c.buffers[i].last_batch = UINT64_MAX;
    }
  }
  uint32_t* tree = m.trees;
  WorkFileEntry** reads = m.reads;
  for (uint32_t j = 0; j < groups; j++) {
    MergeGroup& g = m.groups[j];
    const uint32_t first = static_cast<uint32_t>(uint64_t{runs} * j / groups);
    const uint32_t end = static_cast<uint32_t>(uint64_t{runs} * (j + 1) / groups);
    g = MergeGroup{};
    g.merge = &m;
    g.runs = &m.cursors[first];
    g.run_count = end - first;
    g.leaves = g.run_count;
    g.tree = tree;
    tree += g.leaves;
    for (uint32_t b = 0; b < 2; b++) {
      g.batches[b].records = m.records + (uint64_t{j} * 2 + b) * kBatchRecords;
      g.batches[b].reads = reads;
      reads += uint64_t{g.run_count} * m.buffers_per_run + 1;
    }
    post_group(ctx, g);
  }
  m.group_count = groups;
  m.leaves = groups;
  m.tree_built = false;
}

// Takes over what making the batch the group's last job produced did: the
// reads' counts, and a failure's report (while a helper still makes it, the
// request's thread makes other groups' queued batches). 0, or -1
// (reported, or a cancel).
int take_batch(SortContext* ctx, MergeGroup& g) {
  if (exec_wait_helping(ctx, &g.job) != 0) return -1;  // a cancel: no more
  MergeBatch& b = g.batches[(g.produced - 1) % 2];
  for (uint32_t i = 0; i < b.read_count; i++) transfer_count_read(ctx, g.outcome, b.reads[i]);
  if (!b.failed) return 0;
  if (b.inconsistent) {
    // As the merge through the run index reports an inconsistent block:
    // after the open outcome, and not when that ended the request.
    if (!barrier_failed(ctx, g.outcome)) runs_logic_error(ctx, "kzr0rcmp", 164);
    return -1;
  }
  b.failure.block = &b.failed_block;
  transfer_take_over(ctx, b.failure, false);
  return -1;
}

// The group's batch in hand is used up: the next one is taken and the one
// after it posted. 0, or -1.
int next_batch(SortContext* ctx, MergeGroup& g) {
  for (;;) {
    MergeBatch& done = g.batches[g.consumed % 2];
    if (done.ended) {
      g.finished = true;
      return 0;
    }
    // The batch after it: its job may still run.
    if (take_batch(ctx, g) != 0) return -1;
    g.consumed++;
    g.position = 0;
    MergeBatch& now = g.batches[g.consumed % 2];
    if (!now.ended) post_group(ctx, g);
    if (now.count > 0) return 0;
    // an empty batch (a run waited for a buffer): the next
  }
}

uint8_t* group_record(const PartMerge& m, uint32_t j) {
  if (j >= m.group_count) return nullptr;
  const MergeGroup& g = m.groups[j];
  if (g.finished) return nullptr;
  return g.batches[g.consumed % 2].records[g.position];
}

// Group j's record now in the tree, and its top key word.
void set_current(PartMerge& m, uint32_t j) {
  uint8_t* record = group_record(m, j);
  m.current[j] = record;
  m.tops[j] = record != nullptr ? key_top(record, m.kil) : kOutTop;
}

inline bool group_before(const PartMerge& m, uint32_t a, uint32_t b) {
  return place_before(m.current[a], m.tops[a], a, m.current[b], m.tops[b], b, m.kil);
}

// The first batch of every group of the part, and the tree over them. 0/-1.
int build_part_tree(SortContext* ctx, PartMerge& m) {
  for (uint32_t j = 0; j < m.group_count; j++) {
    MergeGroup& g = m.groups[j];
    if (take_batch(ctx, g) != 0) return -1;
    MergeBatch& first = g.batches[0];
    if (!first.ended) post_group(ctx, g);  // the second batch, while the first is taken
    if (first.count == 0 && next_batch(ctx, g) != 0) return -1;
  }
  for (uint32_t j = 0; j < m.leaves; j++) set_current(m, j);
  loser_build(m.tree, m.leaves, [&m](uint32_t a, uint32_t b) { return group_before(m, a, b); });
  m.tree_built = true;
  return 0;
}

}  // namespace

bool part_merge_wanted(SortContext* ctx) {
  return ctx->part_runs != nullptr && buffers_per_run(ctx, *ctx->part_runs) != 0;
}

int part_merge_prepare(SortContext* ctx) {
  const PartRuns* runs = ctx->part_runs;
  const uint32_t per_run = buffers_per_run(ctx, *runs);
  auto* merge = new (std::nothrow) PartMerge();
  if (merge == nullptr) {
    msg_put(ctx, RC_NO_WORK_AREA, MSG_NO_WORK_AREA, MSGLEVEL_ERROR);
    return -1;
  }
  ctx->part_merge = merge;
  PartMerge& m = *merge;
  m.runs = runs;
  m.kil = ctx->key_image_length;
  m.record_length = ctx->sort_record_length;
  m.shape = run_block_shape(ctx);
  m.expand = ctx->compress_off == 0;
  m.buffers_per_run = per_run;
  ctx->output_ended = 0;
  ctx->resume_merge = 0;
  ctx->work_phase = 3;
  if (merge_output_prepare(ctx) != 0) return -1;
  uint64_t most = 0;
  for (uint32_t k = 0; k < runs->part_count; k++) most = std::max<uint64_t>(most, runs->parts[k].run_count);
  if (allocate_memory(ctx, m, most) != 0) return -1;
  msg_put(ctx, 0, msg_statistics(MSG_PHASE3_BUFFERS), MSGLEVEL_DEBUG, static_cast<int>(most * per_run));
  // Checked over the parts as one: each part's records follow the last of
  // the part before.
  m.check = image_check_start(&m, m.kil, ctx->keep_input_order == 1 || ctx->first_last_given == 1);
  for (uint32_t k = 0; k < runs->part_count; k++)
    for (uint64_t b = 0; b < runs->parts[k].block_count; b++) image_check_in(m.check, runs->parts[k].blocks[b].records);
  m.part = 0;
  while (m.part < runs->part_count && runs->parts[m.part].run_count == 0) m.part++;
  if (m.part < runs->part_count) start_part(ctx, m);
  return 0;
}

RunBlockDescriptor* part_merge_get_record(SortContext* ctx, RunBlockDescriptor* block) {
  if (merge_batch_start(ctx, block)) return block;
  if (ctx->output_ended) {
    part_merge_end(ctx);
    merge_output_finish(ctx, block);
    return block;
  }
  MoveRecordFn mover = ctx->move_output_record;

  PartMerge& m = *ctx->part_merge;
  const PartRuns& runs = *m.runs;
  auto before = [&m](uint32_t a, uint32_t b) { return group_before(m, a, b); };
  while (m.part < runs.part_count) {
    if (!m.tree_built && build_part_tree(ctx, m) != 0) {
      block->status = BLOCKSTAT_FAILED;
      return block;
    }
    for (;;) {
      const uint32_t w = m.tree[0];
      uint8_t* record = m.current[w];
      if (record == nullptr) break;  // the part is out
      const int moved = mover(ctx, block, record);
      if (moved < 0) {
        block->status = BLOCKSTAT_FAILED;
        return block;
      }
      if (moved == 1) return block;  // the block is full: this record comes first next time
      image_check_record(m.check, record);
      MergeGroup& g = m.groups[w];
      const MergeBatch& batch = g.batches[g.consumed % 2];
      if (++g.position == batch.count) {
        if (next_batch(ctx, g) != 0) {
          block->status = BLOCKSTAT_FAILED;
          return block;
        }
      } else if (g.position + kRecordsAhead < batch.count) {
        // The group's records were expanded, and its batch written, on
        // another processor: ask for the record a few places on, and for
        // the batch's addresses further on, so that both are here when
        // their turn comes.
        if ((g.position & 7) == 0 && g.position + kAddressesAhead < batch.count)
          __builtin_prefetch(&batch.records[g.position + kAddressesAhead]);
        prefetch_record(batch.records[g.position + kRecordsAhead], m.record_length);
      }
      set_current(m, w);
      loser_replay(m.tree, m.leaves, w, before);
    }
    // The next part with runs.
    do {
      m.part++;
    } while (m.part < runs.part_count && runs.parts[m.part].run_count == 0);
    if (m.part < runs.part_count) start_part(ctx, m);
  }

  // Every record is out.
  image_check_end(&m, ctx->record_sequence);
  ctx->output_ended = 1;
  if (ctx->record_held && mover(ctx, block, nullptr) < 0) block->status = BLOCKSTAT_FAILED;
  block->data_end = block->current;
  return block;
}

void part_merge_end(SortContext* ctx) {
  PartMerge* m = ctx->part_merge;
  if (m == nullptr) return;
  m->stop.store(true, std::memory_order_relaxed);
  for (uint32_t j = 0; j < m->group_count; j++) {
    HelperJob* job = &m->groups[j].job;
    if (!exec_job_finished(ctx, job) && !exec_withdraw(ctx, job)) exec_wait(ctx, job);
  }
  ctx->part_merge = nullptr;
  delete m;
}
