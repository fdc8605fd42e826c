// The merge phase of a sort through work files.
//
// After the index sort the runs lie on the work files and the sorted run
// index lists every data block by the key of its first record. The merge
// does not follow runs: it loads data blocks strictly in index order,
// always one block ahead, into merge buffers, and keeps a tournament over
// the buffers' current records. A record may go out while it is not higher
// than the first key of the next block not yet loaded (the chain head's
// key): that block cannot hold anything lower. When the lowest record in
// memory is higher, the next block is needed first; if no buffer is free,
// make_merge_room (merge_room.cpp) writes records back or empties the
// buffer with the fewest records into the others. So any number of runs is
// merged in one pass with a fixed number of buffers.
//
// Example, two runs R1 = [1 4 | 6 9] and R2 = [2 3 | 5 8] (blocks of two
// records), order 2: the index is 1(R1a) 2(R2a) 5(R2b) 6(R1b). R1a and R2a
// are loaded, R2b is read ahead. Out go 1 2 3 4 (all <= 5); R2a and R1a run
// out in turn and take R2b and then R1b; out go 5 6 8 9.
//
// Buffers: merge_order + 1 of one allocation, each a RunBlockDescriptor, a
// work block's data and one RecordNode per record place; the order is the
// number of runs when memory allows, else what memory allows less one.
// merge_order buffers are active (state 'u', in SortContext.active_buffers,
// each with a leaf number in SortContext.merge_tree); one more is reading
// ahead or spare. Where memory allows more, up to kExtraAhead further
// buffers read the blocks after it (merge_index.cpp), so that a block's
// transfer and expansion are done on the helper while the merge goes on.
// The spill block (one more) first reads the top index
// block, later takes records or index entries written back. Records never
// move while they are merged: the tournament moves buffer addresses and
// the record nodes move pointers.
//
// Routines:
//   kzr23prg           prepare: the record mover, the index entry pool, the
//                      output buffers, the spill block, the merge order and
//                      buffers, the top index block, the first blocks.
//   merge_get_record   output_block_proc: fill one output block with the next
//                      records (resuming with the same winner when the last
//                      call ended on a full block); after the last record the
//                      statistics, the removal of the work files and the
//                      phase-3 time; then an empty block ends the output.
//   build_record_nodes a loaded buffer's current list (one node per record,
//                      in order) and free list (the other record places).
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/phase_time.h"
#include "engine/core/merge/merge_index.h"
#include "engine/core/merge/merge_internal.h"
#include "engine/core/merge/merge_movers.h"
#include "engine/core/merge/merge_output.h"
#include "engine/core/merge/merge_phase.h"
#include "engine/core/merge/merge_room.h"
#include "engine/core/output/output_buffers.h"
#include "engine/core/output/output_movers.h"
#include "engine/core/output/output_record.h"
#include "engine/core/storage/area_prefault.h"
#include "engine/core/storage/storage_prep.h"
#include "engine/core/workfiles/runs_internal.h"
#include "engine/core/workfiles/work_blocks.h"
#include "engine/core/workfiles/work_files.h"
#include "engine/keys/image_order_check.h"
#include "engine/keys/key_compare.h"

namespace {

constexpr uint64_t kReadAheadRecords = 4;  // records between a cache request and the record's turn
constexpr uint64_t kReadAheadNodes = 8;    // record nodes likewise (three to a cache line)
constexpr uint64_t kExtraAhead = 2;        // read-ahead buffers beyond the one spare, when memory allows

uint64_t round_up8(uint64_t n) { return (n + 7) & ~uint64_t{7}; }

// Bytes of one merge buffer: header, data area, record nodes.
uint64_t buffer_bytes(const SortContext* ctx) {
  return sizeof(RunBlockDescriptor) + round_up8(ctx->run_geometry.block_bytes) +
         static_cast<uint64_t>(ctx->run_geometry.records_per_block) * sizeof(RecordNode);
}

RunBlockDescriptor* set_up_buffer(SortContext* ctx, uint8_t* area) {
  auto* block = reinterpret_cast<RunBlockDescriptor*>(area);
  lay_out_block(block, area + sizeof(RunBlockDescriptor), ctx->run_geometry.block_bytes);
  block->node_area = reinterpret_cast<RecordNode*>(block->data_start + round_up8(ctx->run_geometry.block_bytes));
  return block;
}

// Step 2: the entry pool of the chain; node 0 is the end entry.
int prepare_entry_pool(SortContext* ctx) {
  const uint64_t entries = static_cast<uint64_t>(ctx->run_geometry.index_entries_per_block) + 6;
  ctx->index_node_size = static_cast<uint32_t>(run_index_node_bytes(ctx->index_entry_size));
  auto* area = static_cast<uint8_t*>(merge_allocate(ctx, entries * ctx->index_node_size, 114));
  if (area == nullptr) return -1;
  std::memset(area, 0, entries * ctx->index_node_size);
  ctx->index_pool = area;
  ctx->index_pool_size = entries;
  auto* end = reinterpret_cast<RunIndexNode*>(area);
  end->next = end;
  end->entry.kind = INDEX_END;
  std::memset(end->entry.key, 0xFF, ctx->key_image_length);
  ctx->index_end = end;
  ctx->index_chain = end;
  ctx->index_chain_count = 1;
  ctx->free_index_entries = nullptr;
  ctx->free_index_count = 0;
  for (uint64_t i = entries; i-- > 1;) {
    merge_free_entry(ctx, reinterpret_cast<RunIndexNode*>(area + i * ctx->index_node_size), false);
  }
  return 0;
}

}  // namespace

void build_record_nodes(SortContext* ctx, RunBlockDescriptor* buffer) {
  const uint64_t n = ctx->run_geometry.records_per_block;
  const uint64_t count = std::min<uint64_t>(buffer->record_count, n);
  const uint32_t length = ctx->sort_record_length;
  RecordNode* nodes = buffer->node_area;
  uint8_t* record = buffer->data_start;
  for (uint64_t i = 0; i < n; ++i, record += length) {
    nodes[i].record = record;
    if (i < count) {
      nodes[i].prev = i > 0 ? &nodes[i - 1] : nullptr;
      nodes[i].next = i + 1 < count ? &nodes[i + 1] : nullptr;
    } else {
      nodes[i].prev = nullptr;
      nodes[i].next = i + 1 < n ? &nodes[i + 1] : nullptr;
    }
  }
  buffer->first_node = count > 0 ? &nodes[0] : nullptr;
  buffer->last_node = count > 0 ? &nodes[count - 1] : nullptr;
  buffer->free_node = count < n ? &nodes[count] : nullptr;
  buffer->current = buffer->data_start;  // the record of the first node
}

int kzr23prg(SortContext* ctx) {
  ctx->output_ended = 0;
  ctx->resume_merge = 0;
  ctx->exhausted_leaves = 0;
  ctx->spill_entry = nullptr;
  ctx->active_buffers = nullptr;
  image_check_start(ctx, ctx->key_image_length, ctx->keep_input_order == 1 || ctx->first_last_given == 1);
  if (merge_output_prepare(ctx) != 0) return -1;
  if (prepare_entry_pool(ctx) != 0) return -1;

  const uint64_t one = buffer_bytes(ctx);
  auto* spill_area = static_cast<uint8_t*>(merge_allocate(ctx, one, 114));
  if (spill_area == nullptr) return -1;
  ctx->spill_block = set_up_buffer(ctx, spill_area);

  // The merge order: as many buffers as memory allows (each with its tree
  // slot), one per run at most, one of them reading ahead.
  int64_t left = pool_remaining(ctx) - static_cast<int64_t>(pool_used(ctx));
  int64_t usable = pool_usable(ctx);
  uint64_t room = static_cast<uint64_t>(std::max<int64_t>(0, std::min(left, usable)));
  uint64_t fits = room / (one + sizeof(RunBlockDescriptor*));
  uint64_t runs = ctx->run_count;
  uint64_t order = fits >= runs + 1 ? runs : (fits >= 1 ? fits - 1 : 0);
  const uint64_t extra = runs >= 2 && fits > order + 1 ? std::min(kExtraAhead, fits - order - 1) : 0;
  if ((runs <= 1 && order < 1) || (runs >= 2 && order < 2) || order > 0xFFFFFFFEu) {
    msg_put(ctx, RC_NO_WORK_AREA, MSG_NO_WORK_AREA, MSGLEVEL_ERROR);
    return -1;
  }
  uint64_t tree_bytes = round_up8(order * sizeof(RunBlockDescriptor*));
  auto* area = static_cast<uint8_t*>(merge_allocate(ctx, tree_bytes + (order + 1 + extra) * one, 115));
  if (area == nullptr) return -1;
  area_populate_now(ctx, area, tree_bytes + (order + 1 + extra) * one);  // its pages in at once, on several cores
  ctx->merge_tree = reinterpret_cast<RunBlockDescriptor**>(area);
  std::memset(area, 0, tree_bytes);
  uint8_t* first = area + tree_bytes;
  for (uint64_t i = 0; i <= order; ++i) set_up_buffer(ctx, first + i * one);
  ctx->merge_buffers = reinterpret_cast<RunBlockDescriptor*>(first);
  auto buffer_at = [&](uint64_t i) { return reinterpret_cast<RunBlockDescriptor*>(first + i * one); };
  ctx->ahead_free = nullptr;
  for (uint64_t i = 0; i < extra; ++i) {
    RunBlockDescriptor* more = set_up_buffer(ctx, first + (order + 1 + i) * one);
    more->next = ctx->ahead_free;
    ctx->ahead_free = more;
  }
  msg_put(ctx, 0, msg_statistics(MSG_PHASE3_BUFFERS), MSGLEVEL_DEBUG, static_cast<int>(order + 1));

  if (load_block_index(ctx) != 0) return -1;

  // Read ahead the first data block into the last buffer.
  RunBlockDescriptor* ahead = buffer_at(order);
  while (ctx->index_chain->entry.kind == INDEX_LINK) {
    if (kzr3ixix(ctx, ahead, ctx->index_chain) != 0) return -1;
  }
  RunIndexNode* head = ctx->index_chain;
  if (head->entry.kind != INDEX_DATA) return runs_logic_error(ctx, "kzr23prg", 41);
  ahead->work_file = head->file;
  ahead->position = head->entry.position;
  ahead->record_count = head->entry.count;
  ahead->byte_count = head->entry.disk_bytes;
  ahead->state = BLOCK_READ;
  head->entry.where = INDEX_IN_BUFFER;
  head->block = ahead;
  if (read_data_block_queued(ctx, ahead) != 0) return -1;

  // The first blocks, the last buffer but one first.
  uint32_t loaded = 0;
  for (uint64_t i = order; i-- > 0;) {
    RunBlockDescriptor* block = nullptr;
    int got = kzr0p3ar(ctx, buffer_at(i), &block);
    if (got < 0) return -1;
    if (got == 0) break;  // fewer blocks than buffers
    merge_push_active(ctx, block);
    build_record_nodes(ctx, block);
    ++loaded;
  }
  if (loaded == 0) return runs_logic_error(ctx, "kzr23prg", 41);
  ctx->merge_order = loaded;
  ctx->merge_order_odd = loaded % 2;
  return 0;
}

RunBlockDescriptor* merge_get_record(SortContext* ctx, RunBlockDescriptor* block) {
  if (merge_batch_start(ctx, block)) return block;
  if (ctx->output_ended) {
    merge_output_finish(ctx, block);
    return block;
  }
  MoveRecordFn mover = ctx->move_output_record;
  ImageOrderCheck* check = image_check_of(ctx);

  const uint32_t key_length = ctx->key_image_length;
  const uint64_t record_length = ctx->sort_record_length;
  LowerFirst lower{key_length};
  RunBlockDescriptor** tree = ctx->merge_tree;
  const uint32_t order = ctx->merge_order;
  if (!ctx->resume_merge) merge_tree_build(ctx, order, lower);

  // The first key of the next block to load: records up to it may go out.
  const uint8_t* limit = ctx->index_chain->entry.key;
  for (;;) {
    RunBlockDescriptor* winner = tree[0];
    RecordNode* node = winner->first_node;
    if (compare_key_images(winner->current, limit, key_length) > 0) {
      // The next block in index order holds lower keys: load it first.
      if (make_merge_room(ctx) != 0) {
        block->status = BLOCKSTAT_FAILED;
        return block;
      }
      RunBlockDescriptor* emptied = ctx->active_buffers;
      RunBlockDescriptor* after = emptied->next;
      RunBlockDescriptor* fresh = nullptr;
      int got = kzr0p3ar(ctx, emptied, &fresh);
      if (got <= 0) {
        if (got == 0) runs_logic_error(ctx, "merge_get_record", 41);
        block->status = BLOCKSTAT_FAILED;
        return block;
      }
      merge_place_active(ctx, fresh, nullptr, after);
      build_record_nodes(ctx, fresh);
      merge_tree_build(ctx, order, lower);
      limit = ctx->index_chain->entry.key;
      continue;
    }

    int moved = mover(ctx, block, node->record);
    if (moved < 0) {
      block->status = BLOCKSTAT_FAILED;
      return block;
    }
    if (moved == 1) {
      ctx->resume_merge = 1;
      return block;
    }
    ctx->resume_merge = 0;
    image_check_record(check, node->record);

    // The record is out: its node joins the free list.
    RecordNode* next = node->next;
    winner->first_node = next;
    if (next != nullptr) {
      next->prev = nullptr;
      winner->current = next->record;
      // The buffer's records and their nodes mostly lie in key order end
      // to end: ask for the ones a few places on, so that they are there
      // when their turn comes.
      // A record's key and a line of up to a hundred bytes or so lie in
      // its first three cache lines (a record need not start on a line);
      // a text record's length word is its last four bytes.
      const uint8_t* ahead = next->record + kReadAheadRecords * record_length;
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
      if (record_length > 128) __builtin_prefetch(ahead + 128);
      __builtin_prefetch(ahead + record_length - 4);
      __builtin_prefetch(next + kReadAheadNodes);
    } else {
      winner->last_node = nullptr;
    }
    node->next = winner->free_node;
    winner->free_node = node;
    --winner->record_count;

    if (winner->record_count > 0) {
      merge_tree_replay(tree, order, winner, lower);
      continue;
    }
    RunBlockDescriptor* before = winner->prev;
    RunBlockDescriptor* after = winner->next;
    uint32_t leaf = winner->leaf;
    RunBlockDescriptor* fresh = nullptr;
    int got = kzr0p3ar(ctx, winner, &fresh);
    if (got < 0) {
      block->status = BLOCKSTAT_FAILED;
      return block;
    }
    limit = ctx->index_chain->entry.key;
    if (got == 1) {
      merge_place_active(ctx, fresh, before, after);
      fresh->leaf = leaf;
      build_record_nodes(ctx, fresh);
      merge_tree_replay(tree, order, fresh, lower);
      continue;
    }
    if (++ctx->exhausted_leaves >= order) break;
    if (!merge_tree_remove_winner(tree, order, winner, lower)) {
      runs_logic_error(ctx, "merge_get_record", 41);
      block->status = BLOCKSTAT_FAILED;
      return block;
    }
  }

  // Every record is out.
  image_check_end(ctx, ctx->record_sequence);
  ctx->output_ended = 1;
  if (ctx->record_held && mover(ctx, block, nullptr) < 0) block->status = BLOCKSTAT_FAILED;
  block->data_end = block->current;
  return block;
}
