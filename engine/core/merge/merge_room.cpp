// Making room in the merge: when the lowest record in memory is higher
// than the first key of the next block in index order, that block must be
// loaded before any further record can go out, but every buffer may still
// hold records. make_merge_room leaves one buffer empty at the head of the
// active list:
//   - when the buffers hold more records than m - 1 buffers can take (T >
//     (m - 1) x b, m the merge order, b records per block), the b highest
//     records in memory are written back to the work files as a new block
//     (the spill block), entered into the index by its first key
//     (kzr0p3aw); they come back when the index reaches them;
//   - otherwise, or when that left no buffer empty, the buffer with the
//     fewest records is emptied into free record places of the others.
//
// Example, m = 3, b = 4: buffers A = [5 6 7 8], B = [6 9], C = [7 7 9 9],
// next block's key 4. T = 10 > 8: the tournament on the highest records
// takes 9 9 9 8 (C's two 9s, B's 9, A's 8): the spill block [8 9 9 9] is
// written. Now A = [5 6 7], B = [6], C = [7 7]: no buffer is empty, so B,
// the fewest, goes into A's free place: A = [5 6 6 7], B is empty.
//
// Records move between buffers only here, by their data bytes
// (record_extent.h); the emptying keeps each receiving buffer's list in key
// order with one forward pass (a record goes in before the first record
// that is not lower than it), instead of a search along the links for
// every record.
#include "engine/core/merge/merge_room.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/context/sort_context.h"
#include "engine/core/merge/merge_index.h"
#include "engine/core/merge/merge_internal.h"
#include "engine/core/merge/merge_phase.h"
#include "engine/core/storage/record_extent.h"
#include "engine/core/workfiles/runs_internal.h"
#include "engine/core/workfiles/work_files.h"
#include "engine/keys/image_order_check.h"
#include "engine/keys/key_compare.h"

namespace {

RunBlockDescriptor* fewest_records(SortContext* ctx, uint64_t* total) {
  RunBlockDescriptor* fewest = nullptr;
  uint64_t sum = 0;
  for (RunBlockDescriptor* at = ctx->active_buffers; at != nullptr; at = at->next) {
    sum += at->record_count;
    if (fewest == nullptr || at->record_count < fewest->record_count) fewest = at;
  }
  *total = sum;
  return fewest;
}

void give_back_node(RunBlockDescriptor* buffer, RecordNode* node) {
  node->prev = nullptr;
  node->next = buffer->free_node;
  buffer->free_node = node;
}

// The k highest records in memory go back to the work files as one block.
int write_back_highest(SortContext* ctx, uint64_t total) {
  if (merge_collect_spill_write(ctx) != 0) return -1;
  const uint64_t k = std::min<uint64_t>(ctx->run_geometry.records_per_block, total);
  HigherLast higher{ctx->key_image_length};
  uint32_t live = 0;
  for (RunBlockDescriptor* at = ctx->active_buffers; at != nullptr; at = at->next) ++live;
  merge_tree_build(ctx, live, higher);
  RunBlockDescriptor** tree = ctx->merge_tree;
  // The picks are noted in the spill block's own node area: the spill
  // block is no active buffer, so its nodes are free until it is loaded
  // again, and the merge needs no memory beyond its buffers for them (the
  // set-up's reserve counts only the buffers).
  RunBlockDescriptor* spill = ctx->spill_block;
  auto* picks = reinterpret_cast<MergePick*>(static_cast<void*>(spill->node_area));
  for (uint64_t j = 0; j < k; ++j) {
    RunBlockDescriptor* top = tree[0];
    if (top == nullptr || top->record_count == 0) return runs_logic_error(ctx, "make_merge_room", 51);
    RecordNode* node = top->last_node;
    top->last_node = node->prev;
    if (top->last_node != nullptr) {
      top->last_node->next = nullptr;
    } else {
      top->first_node = nullptr;
    }
    --top->record_count;
    picks[j].node = node;
    picks[j].buffer = top;
    if (top->record_count > 0) {
      merge_tree_replay(tree, live, top, higher);
    } else {
      merge_tree_remove_winner(tree, live, top, higher);
    }
  }
  // Lowest first into the spill block; the places go back to their buffers.
  const uint32_t length = ctx->sort_record_length;
  const RecordExtent extent = record_extent(ctx);
  for (uint64_t j = 0; j < k; ++j) {
    MergePick& pick = picks[k - 1 - j];
    copy_record_data(spill->data_start + j * length, pick.node->record, extent);
    give_back_node(pick.buffer, pick.node);
  }
  spill->record_count = static_cast<uint32_t>(k);
  image_check_in(image_check_of(ctx), -static_cast<int64_t>(k));
  spill->current = spill->data_start;
  spill->state = BLOCK_WRITE;
  if (kzr0p3aw(ctx, spill) != 0) return -1;
  ++ctx->merge_data_spills;
  return 0;
}

// Puts `record` into a free place of `target` and links it in before the
// first record that is not lower, searching forward from `from` (null:
// from the buffer's first record). Answers the new node.
RecordNode* insert_record(SortContext* ctx, RunBlockDescriptor* target, RecordNode* from, const uint8_t* record) {
  RecordNode* node = target->free_node;
  target->free_node = node->next;
  copy_record_data(node->record, record, record_extent(ctx));
  RecordNode* at = from != nullptr ? from : target->first_node;
  while (at != nullptr && compare_key_images(at->record, record, ctx->key_image_length) < 0) at = at->next;
  if (at == nullptr) {
    node->prev = target->last_node;
    node->next = nullptr;
    if (target->last_node != nullptr) {
      target->last_node->next = node;
    } else {
      target->first_node = node;
    }
    target->last_node = node;
  } else {
    node->next = at;
    node->prev = at->prev;
    if (at->prev != nullptr) {
      at->prev->next = node;
    } else {
      target->first_node = node;
    }
    at->prev = node;
  }
  ++target->record_count;
  target->current = target->first_node->record;
  return node;
}

int empty_into_others(SortContext* ctx, RunBlockDescriptor* fewest) {
  merge_unlink_active(ctx, fewest);
  RunBlockDescriptor* target = nullptr;
  RecordNode* from = nullptr;  // the record placed last in `target`
  for (RecordNode* node = fewest->first_node; node != nullptr; node = node->next) {
    if (target == nullptr || target->free_node == nullptr) {
      target = ctx->active_buffers;
      while (target != nullptr && target->free_node == nullptr) target = target->next;
      if (target == nullptr) return runs_logic_error(ctx, "make_merge_room", 51);
      from = nullptr;
    }
    from = insert_record(ctx, target, from, node->record);
  }
  fewest->record_count = 0;
  build_record_nodes(ctx, fewest);
  merge_push_active(ctx, fewest);
  return 0;
}

}  // namespace

int make_merge_room(SortContext* ctx) {
  uint64_t total = 0;
  RunBlockDescriptor* fewest = fewest_records(ctx, &total);
  if (fewest == nullptr) return runs_logic_error(ctx, "make_merge_room", 51);
  const uint64_t order = ctx->merge_order;
  if (total > (order - 1) * ctx->run_geometry.records_per_block) {
    if (write_back_highest(ctx, total) != 0) return -1;
    fewest = fewest_records(ctx, &total);
    if (fewest->record_count == 0) {
      merge_unlink_active(ctx, fewest);
      merge_push_active(ctx, fewest);
      return 0;
    }
  }
  return empty_into_others(ctx, fewest);
}
