// Run generation by replacement selection.
//
// Routines:
//   build_replacement_tree     - builds the tournament tree over all slots of
//                                the sort area and writes its winner into
//                                the run block (kzr1main when the area is
//                                first full; kzr1rton when a run ends).
//   kzr1rton                   - the input_block_proc from then on: each new
//                                record takes the slot of the record written
//                                last and either continues the run (the tree
//                                finds the next winner) or, being lower than
//                                the record written last, waits in the
//                                next-run list.
//   drain_replacement_tree     - writes the next m winners at the end of input
//                                (kzr2teod).
//   rebuild_tree_from_next_run - builds the tree over the next-run list for
//                                the last run (kzr2teod).
//
// The tree ("tree of losers") is the pointer array slot_keys: node 0 holds
// the record written last (the winner), node i >= 1 the record that lost the
// match at node i, or nothing (slot null); the parent of node i is i / 2. A
// slot's link word holds its leaf node number while it is in the tree, and
// the next slot while it waits in the next-run list. Every node entry also
// carries its record's key prefix (key_prefix.h), so a match reads the tree
// array and looks at the two records only when the prefixes tie.
//
// Example with n = 5 slots a..e (keys 5, 3, 9, 1, 7): n is odd, so a alone
// enters node 2; the pair (b, c) plays at node 3 (c stays, b climbs to node
// 1, empty, and settles), the pair (d, e) at node 4 (e stays, d climbs to
// node 2 and beats a, which stays; d climbs to node 1 and beats b, which
// stays; d settles in the empty node 0). The winner d (1) starts the run.
// A new record 4 takes d's slot: it is higher than 1, so it replays from
// d's leaf node 4 (e = 7 is higher: the candidate goes on), node 2 (a = 5
// higher: goes on), node 1 (b = 3 is lower: 4 stays at node 1, b goes on)
// and b = 3 is the new winner. A new record 2 would be lower than the 1
// written last: its slot joins the next-run list and the tree gives the
// next winner without it.
//
// An empty node holds no slot and the prefix ~0: no candidate is higher than
// it, so a replay passes it by without a test of its own (a candidate whose
// prefix is ~0 too is settled by the slot test on the rare equal-prefix
// path). Replays are written without branches on the comparison: the
// outcome at each level is a coin toss for mixed keys, and a mispredicted
// jump per level would cost more than the selects; it also lets the loads of
// all nodes on the path go out together. kzr1rton asks for the lower nodes
// of the path of the slot the next record goes into before it puts the
// record, so that they arrive while the record is encoded. The new record's
// own prefix comes from its input bytes where its key is a plain copy
// (source_prefix.h): reading it back from the image just written would wait
// for the encoder's stores.
//
// Ties: of two equal records the one that arrives later at a node goes on;
// a new record equal to the record written last goes straight into the run
// without touching the tree, so stretches of equal keys cost one comparison
// each and keep their input order.
//
// Only a record's data bytes go into the run block: the padding behind a
// short text line stays as the block held it (record_extent.h). For the
// same reason a text line put into a reused slot clears the bytes behind
// it only as far as a key reads (put_record_for_reused_slots).
//
// Run blocks: SortContext.run_block's current-record address points at the
// record written last and its record count counts the block's records. When
// one more record does not fit, the block goes to the work files
// (write_run_block) and kzr0gbf1 gives a fresh one; every run begins in a
// block of its own.
#include "engine/core/rungen/run_generation.h"

#include <cstring>
#include <utility>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/sort_context.h"
#include "engine/core/input/input_select.h"
#include "engine/core/input/long_record.h"
#include "engine/core/input/put_record.h"
#include "engine/core/rungen/key_prefix.h"
#include "engine/core/rungen/replacement_tree.h"
#include "engine/core/rungen/source_prefix.h"
#include "engine/core/storage/record_extent.h"
#include "engine/core/storage/storage_prep.h"
#include "engine/core/workfiles/run_index_raw.h"
#include "engine/core/workfiles/work_blocks.h"
#include "engine/core/workfiles/work_files.h"
#include "engine/keys/key_compare.h"

namespace {

using rs_tree::empty_node;
using rs_tree::first_filled;
using rs_tree::prefetch_path;
using rs_tree::replay;

constexpr int32_t kStatusDone = 0;
constexpr int32_t kStatusFailed = -1;

// Copies the winner's SortRecord to the run block's current record: its
// data bytes only, the padding of a text record stays as the block held it
// (record_extent.h).
inline void write_winner(SortContext* ctx, const RecordExtent& extent) {
  RunBlockDescriptor* run = ctx->run_block;
  copy_record_data(run->current, ctx->slot_keys[0].slot->record, extent);
  run->record_count++;
}

// Steps the run block to the next record place; a full block goes to the
// work files and a fresh one is taken. 0 or -1.
inline int advance_run_block(SortContext* ctx) {
  RunBlockDescriptor* run = ctx->run_block;
  const uint32_t s = ctx->sort_record_length;
  run->current += s;
  if (run->current + s <= run->buffer_end) return 0;
  if (write_run_block(ctx, run) != 0) return -1;
  RunBlockDescriptor* fresh = kzr0gbf1(ctx);
  if (fresh == nullptr) return -1;
  ctx->run_block = fresh;
  return 0;
}

// Builds the tree over n slots, taken in the order `next` gives, and writes
// the winner.
template <typename Next>
void build_tree(SortContext* ctx, SortSlot* first, uint64_t n, Next next) {
  rs_tree::build(ctx->slot_keys, first, n, ctx->key_image_length, next,
                 [ctx](const uint8_t* record) { return key_run_prefix(ctx, record); });
  write_winner(ctx, record_extent(ctx));
}

}  // namespace

uint32_t next_run_limit_for(uint64_t n, uint64_t records_per_block) {
  if (n < 2) return 1;
  const int64_t b = static_cast<int64_t>(records_per_block);
  int64_t limit = static_cast<int64_t>(n) - (b + 1 - static_cast<int64_t>(records_per_block * records_per_block / n));
  if (limit < 1) limit = 1;
  if (limit > static_cast<int64_t>(n) - 1) limit = static_cast<int64_t>(n) - 1;
  return static_cast<uint32_t>(limit);
}

int build_replacement_tree(SortContext* ctx) {
  const uint64_t stride = sort_slot_stride(ctx);
  build_tree(ctx, ctx->sort_area, ctx->slot_count, [stride](SortSlot* s) {
    return reinterpret_cast<SortSlot*>(reinterpret_cast<uint8_t*>(s) + stride);
  });
  return 0;
}

int rebuild_tree_from_next_run(SortContext* ctx) {
  ctx->slot_count = ctx->next_run_count;
  build_tree(ctx, ctx->sort_area, ctx->slot_count, [](SortSlot* s) { return s->link.next; });
  return 0;
}

int64_t drain_replacement_tree(SortContext* ctx, uint64_t m) {
  const RecordExtent extent = record_extent(ctx);
  SortKeyEntry* tree = ctx->slot_keys;
  const uint32_t kil = ctx->key_image_length;
  const uint64_t last = sort_slot_stride(ctx) - 1;
  for (uint64_t done = 0; done < m; done++) {
    SortSlot* winner = tree[0].slot;
    uint64_t k = winner != nullptr ? first_filled(tree, winner->link.leaf) : 0;
    if (k == 0) return static_cast<int64_t>(m - done);
    SortKeyEntry candidate = tree[k];
    empty_node(tree[k]);
    replay(tree, k >> 1, candidate, kil, last);
    if (advance_run_block(ctx) != 0) return -1;
    write_winner(ctx, extent);
  }
  return 0;
}

RunBlockDescriptor* kzr1rton(SortContext* ctx, RunBlockDescriptor* block) {
  const RecordExtent extent = record_extent(ctx);
  block->status = kStatusDone;
  const uint8_t* cur = block->current;
  const uint8_t* const end = block->data_end;
  const PutRecordFn put = put_record_for_reused_slots(ctx, ctx->put_record);
  const SourcePrefix source = source_prefix_plan(ctx, put);
  const bool select = ctx->select_on == 1;
  const uint32_t kil = ctx->key_image_length;
  const uint64_t last = sort_slot_stride(ctx) - 1;
  SortKeyEntry* tree = ctx->slot_keys;
  int32_t status = kStatusDone;
  uint64_t taken = 0;  // records put (counted into the file's record counter without selection)

  while (cur < end) {
    if (select) {
      int kept = select_next_input_record(ctx, block, &cur, end);
      if (kept < 0) {
        report_long_record(ctx, block->input_file, 0);
        status = kStatusFailed;
        break;
      }
      if (kept > 0) break;
    }
    // The new record takes the slot of the record written last; that record
    // is still in the run block for the comparison.
    SortSlot* slot = tree[0].slot;
    prefetch_path(tree, slot->link.leaf);
    int64_t step = put(ctx, cur, slot->record);
    if (step < 0) {
      report_long_record(ctx, block->input_file, select ? 0 : taken + 1);
      status = kStatusFailed;
      break;
    }
    ++taken;
    const uint64_t prefix = fresh_record_prefix(ctx, source, cur, step, slot->record);
    int order;
    if (prefix != tree[0].prefix) {
      order = prefix < tree[0].prefix ? -1 : 1;
    } else {
      order = compare_key_images(slot->record, ctx->run_block->current, kil);
    }
    block->record_count--;
    cur += step;
    if (advance_run_block(ctx) != 0) {
      status = kStatusFailed;
      break;
    }

    if (order == 0) {
      // Equal to the record written last: straight into the run.
      tree[0].prefix = prefix;
      write_winner(ctx, extent);
      continue;
    }
    if (order > 0) {
      replay(tree, slot->link.leaf, SortKeyEntry{prefix, slot}, kil, last);
      write_winner(ctx, extent);
      continue;
    }

    // Lower: the record waits for the next run.
    const uint64_t leaf = slot->link.leaf;
    slot->link.next = ctx->next_run_list;
    ctx->next_run_list = slot;
    ctx->next_run_count++;
    empty_node(tree[0]);
    if (ctx->next_run_count < ctx->next_run_limit) {
      const uint64_t k = first_filled(tree, leaf);
      if (k == 0) {
        msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr1rton", 31);
        status = kStatusFailed;
        break;
      }
      SortKeyEntry candidate = tree[k];
      empty_node(tree[k]);
      replay(tree, k >> 1, candidate, kil, last);
      write_winner(ctx, extent);
      continue;
    }

    // The next-run list is long enough: this run ends and a new one starts
    // over all slots, in a block of its own.
    ctx->run_count++;
    if (ctx->run_block->record_count != 0) {
      if (write_run_block(ctx, ctx->run_block) != 0) {
        status = kStatusFailed;
        break;
      }
      RunBlockDescriptor* fresh = kzr0gbf1(ctx);
      if (fresh == nullptr) {
        status = kStatusFailed;
        break;
      }
      ctx->run_block = fresh;
    }
    ctx->next_run_list = nullptr;
    ctx->next_run_count = 0;
    build_replacement_tree(ctx);
  }

  if (!select && block->input_file != nullptr) block->input_file->record_counter += taken;
  block->current = const_cast<uint8_t*>(cur);
  block->status = status;
  return block;
}
