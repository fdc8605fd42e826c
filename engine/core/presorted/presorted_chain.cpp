// The merge steps of the merge of pre-sorted inputs and their record chain.
//
// Routines:
//   merge_chain_insert, merge_chain_head, merge_chain_take_head
//       the chain of records waiting to go out, one per live input, lowest
//       key first; equal key images go by input number, lower first. It is
//       the merge kernel's loser tree (keys/loser_tree.h) in
//       SortContext.merge_step_array, ordered by (key image, input number):
//       every input has at most one record in it, so that order is total
//       and the tree gives exactly the order a sorted list would, at log n
//       comparisons per record instead of n / 2. While the inputs are
//       primed the array only collects their first records, in input order;
//       the first head read builds the tree over them, one leaf per input
//       that gave a record (SortContext.merge_order leaves; a node's leaf
//       number in MergeNode.leaf). Taking the head only marks it taken; the
//       insertion of the same input's next record, which almost always
//       follows, then replays its leaf; an input that has ended leaves the
//       tree at the next head read.
//   merge_next_record, merge_next_record_sel
//       the merge_fetch slot: the next record of one input's block into a
//       node through put_record; the _sel form first asks the input-side
//       selection (select_input) about each record and steps over the ones
//       it drops, counting them. Each record taken is counted in its input
//       file's record counter, so one refused as too long is named by its
//       number (long_record.h).
//   kzr4mgpr
//       the merge_step_proc while the inputs are primed: each call takes one
//       input's first block and puts its first record into the chain. After
//       the last input it starts the merge and becomes merge_chain_next.
//   merge_chain_next
//       the later steps: moves head records into the output block until the
//       block is full (delivered to the driver) or the input of the record
//       just taken needs a new block (asked of the driver).
//
// The sequence check: a record fetched from an input after the current
// record (the one last taken from the chain, from the same input) must not
// be lower than it (with a first/last choice the sequence key at the
// image's low end is left out). A lower one is message 40, result 114, and
// ends the step with -1; what came before it has been merged.
//
// Worked example (two inputs, plain fixed records, block of 2 records):
// input 0 = A C, input 1 = B. Priming puts A (0) and B (1) in the chain.
// The first mover writes A; A's input gives C, which is checked against A
// and inserted: chain B, C. The mover writes B (block full, delivered);
// input 1 is empty, so its driver is asked for a block. It has none: the
// input ends. The next step writes C; the chain is empty, the mover ends
// the merge and delivers the last block; the step after that delivers an
// empty block with no input wanted, and the driver ends.
#include <cassert>
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/input/long_record.h"
#include "engine/core/presorted/presorted_merge.h"
#include "engine/keys/image_order_check.h"
#include "engine/keys/key_compare.h"
#include "engine/keys/loser_tree.h"

namespace {

constexpr uint32_t kSequenceBytes = 8;  // the first/last sequence key at the image's low end
constexpr int kLineBadInput = 30;    // message 43 line: a step names an input that does not exist

// Chain order: a before b.
inline bool before(uint32_t length, const MergeNode* a, const MergeNode* b) {
  const int c = compare_key_images(a->record, b->record, length);
  return c < 0 || (c == 0 && a->input < b->input);
}

struct ChainBefore {
  uint32_t length;
  bool operator()(const MergeNode* a, const MergeNode* b) const { return before(length, a, b); }
};

// The tree over the first records collected while the inputs were primed,
// inserted in input order (their links, unused in the chain, hold the order
// while the array becomes the tree).
void build_tree(SortContext* ctx) {
  MergeNode** tree = ctx->merge_step_array;
  const uint32_t n = ctx->merge_chain_length;
  for (uint32_t j = 0; j < n; ++j) {
    tree[j]->leaf = j;
    tree[j]->next = j + 1 < n ? tree[j + 1] : nullptr;
  }
  MergeNode* at = n > 0 ? tree[0] : nullptr;
  ctx->merge_order = n;
  loser_tree_clear<MergeNode*>(tree, n, nullptr);
  const ChainBefore order{ctx->key_image_length};
  while (at != nullptr) {
    MergeNode* next = at->next;
    at->next = nullptr;
    loser_tree_insert<MergeNode*>(tree, n, at, at->leaf, nullptr, order);
    at = next;
  }
  ctx->merge_head_taken = kChainHeadSettled;
}

// The output block given back by the driver becomes the output block
// again, emptied.
void take_back_output(SortContext* ctx, RunBlockDescriptor* block) {
  if (block == nullptr) return;
  block->current = block->data_start;
  block->data_end = block->data_start;
  block->record_count = 0;
  ctx->output_block = block;
}

// Hands the output block to the driver, its data ending where the movers
// stopped.
void deliver(SortContext* ctx) {
  RunBlockDescriptor* block = ctx->output_block;
  block->data_end = block->current;
  ctx->merge_slots->output_delivered = block;
}

// One mover call on the chain's head (null when the chain is empty).
inline int move_head(SortContext* ctx) {
  MergeNode* head = merge_chain_head(ctx);
  return ctx->move_output_record(ctx, ctx->output_block, head != nullptr ? head->record : nullptr);
}

// The input sequence check of the record just fetched into `next`.
int check_sequence(SortContext* ctx, const MergeNode* next) {
  const uint32_t low = ctx->first_last_given == 1 ? kSequenceBytes : 0;
  const uint32_t length = ctx->key_image_length > low ? ctx->key_image_length - low : 0;
  if (compare_key_images(ctx->merge_current->record + low, next->record + low, length) > 0) {
    msg_put(ctx, RC_UNSORTED_INPUT, MSG_NOT_SORTED, MSGLEVEL_ERROR);
    return -1;
  }
  return 0;
}

// The next record of the current record's input into the free node:
// 0 fetched and checked, 1 the driver must give that input a block, -1.
int fetch_after_current(SortContext* ctx) {
  MergeControl* mc = ctx->merge_slots;
  const uint32_t input = ctx->merge_current->input;
  const int got = ctx->merge_fetch(ctx, input, ctx->merge_free);
  if (got < 0) return -1;
  if (got == 1) {
    mc->input_wanted = 1;
    mc->input_number = input;
    mc->refill_block = ctx->merge_input_blocks[input];
    return 1;
  }
  return check_sequence(ctx, ctx->merge_free);
}

}  // namespace

void merge_chain_insert(SortContext* ctx, MergeNode* node) {
  image_check_in(image_check_of(ctx), 1);
  MergeNode** tree = ctx->merge_step_array;
  if (ctx->merge_head_taken == kChainPriming) {
    tree[ctx->merge_chain_length] = node;
    ctx->merge_chain_length += 1;
    return;
  }
  // The next record of the input whose record was taken last: it takes
  // that leaf and replays.
  MergeNode* taken = tree[0];
  assert(ctx->merge_head_taken == kChainHeadTaken && taken->input == node->input);
  node->leaf = taken->leaf;
  loser_tree_replay<true, MergeNode*>(tree, ctx->merge_order, node, node->leaf, nullptr,
                                      ChainBefore{ctx->key_image_length});
  ctx->merge_head_taken = kChainHeadSettled;
  ctx->merge_chain_length += 1;
  ctx->merge_chain = tree[0];
}

MergeNode* merge_chain_head(SortContext* ctx) {
  MergeNode** tree = ctx->merge_step_array;
  if (ctx->merge_head_taken == kChainPriming) build_tree(ctx);
  if (ctx->merge_head_taken == kChainHeadTaken) {
    // The taken head's input has ended: its leaf leaves the tree.
    ctx->merge_head_taken = kChainHeadSettled;
    loser_tree_remove_winner<MergeNode*>(
        tree, ctx->merge_order, tree[0]->leaf, nullptr, [](const MergeNode* n) { return n->leaf; },
        ChainBefore{ctx->key_image_length});
  }
  ctx->merge_chain = ctx->merge_chain_length > 0 ? tree[0] : nullptr;
  // An empty chain: every record put has left it.
  if (ctx->merge_chain == nullptr) image_check_end(ctx, ctx->record_sequence);
  return ctx->merge_chain;
}

void merge_chain_take_head(SortContext* ctx) {
  if (ctx->merge_chain_length == 0) return;
  assert(ctx->merge_head_taken == kChainHeadSettled);
  MergeNode* head = ctx->merge_step_array[0];
  image_check_record(image_check_of(ctx), head->record, head->input);
  ctx->merge_chain_length -= 1;
  ctx->merge_head_taken = kChainHeadTaken;
  ctx->merge_chain = nullptr;  // settled by the next insertion or head read
}

namespace {

// The record at the block's current position into the node. A record too
// long for the record length is named by its input file and its number
// there (long_record.h), which the file's record counter holds.
int put_next_record(SortContext* ctx, uint32_t input, MergeNode* node, RunBlockDescriptor* block) {
  const int64_t step = ctx->put_record(ctx, block->current, node->record);
  if (step < 0) {
    report_long_record(ctx, ctx->input_files != nullptr ? ctx->input_files[input] : nullptr, 0);
    return -1;
  }
  node->input = input;
  block->current += step;
  return 0;
}

}  // namespace

int merge_next_record(SortContext* ctx, uint32_t input, MergeNode* node) {
  RunBlockDescriptor* block = ctx->merge_input_blocks[input];
  if (block->current >= block->data_end) return 1;
  FileControlBlock* file = ctx->input_files != nullptr ? ctx->input_files[input] : nullptr;
  if (file != nullptr) ++file->record_counter;
  return put_next_record(ctx, input, node, block);
}

int merge_next_record_sel(SortContext* ctx, uint32_t input, MergeNode* node) {
  RunBlockDescriptor* block = ctx->merge_input_blocks[input];
  FileControlBlock* file = ctx->input_files[input];
  block->input_file = file;
  const uint32_t highest =
      ctx->input_groups != nullptr ? ctx->input_groups->selection_field_max : ctx->selection_field_max;
  while (block->current < block->data_end) {
    const uint64_t number = file != nullptr ? ++file->record_counter : 0;
    const int64_t answer = ctx->select_input(ctx, block->current, ctx->selection_table, highest, number);
    if (answer < 0) {
      report_long_record(ctx, file, 0);
      return -1;
    }
    if (answer == 0) return put_next_record(ctx, input, node, block);  // the record kept
    ctx->dropped_by_select += 1;
    block->current += answer;
  }
  return 1;
}

int kzr4mgpr(SortContext* ctx) {
  MergeControl* mc = ctx->merge_slots;
  const uint32_t n = ctx->merge_input_count;
  uint32_t k = mc->input_number;
  take_back_output(ctx, mc->output_given_back);
  mc->output_delivered = nullptr;
  mc->refill_block = nullptr;
  if (k >= n) {
    // Every input is primed and all were empty: the merge is over; a call
    // after the end only delivers the empty block again.
    mc->input_wanted = 0;
    deliver(ctx);
    return 0;
  }
  ctx->merge_input_blocks[k] = mc->input_block;

  if (mc->input_block != nullptr) {
    MergeNode* node = ctx->merge_free;
    if (node == nullptr) {
      msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr4mgpr", kLineBadInput);
      return -1;
    }
    const int got = ctx->merge_fetch(ctx, k, node);
    if (got < 0) return -1;
    if (got == 1) {
      mc->refill_block = mc->input_block;  // the same input is asked again
      return 0;
    }
    ctx->merge_free = node->next;
    merge_chain_insert(ctx, node);
  }
  mc->input_number = ++k;
  if (k < n) return 0;

  if (ctx->merge_chain_length == 0) {
    mc->input_wanted = 0;
    deliver(ctx);
    return 0;
  }

  ctx->merge_step_proc = merge_chain_next;
  bool delivered = false;
  if (ctx->summation_mode == SUMMODE_SUM || ctx->summation_mode == SUMMODE_SUPPRESS) {
    // The first record is held, not written: it may meet equal keys.
    ctx->merge_current = merge_chain_head(ctx);
    merge_chain_take_head(ctx);
  } else {
    const int moved = move_head(ctx);
    if (moved < 0) return -1;
    if (moved == 1) {
      deliver(ctx);
      delivered = true;
    }
  }
  const int got = fetch_after_current(ctx);
  if (got != 0) return got < 0 ? -1 : 0;
  mc->input_wanted = 0;
  return delivered ? 0 : merge_chain_next(ctx);
}

int merge_chain_next(SortContext* ctx) {
  MergeControl* mc = ctx->merge_slots;
  if (mc->output_delivered != nullptr) {
    take_back_output(ctx, mc->output_given_back != nullptr ? mc->output_given_back : mc->output_delivered);
    mc->output_delivered = nullptr;
  }
  if (ctx->merge_current == nullptr) {
    deliver(ctx);
    mc->refill_block = nullptr;
    mc->input_wanted = 0;
    return 0;
  }

  if (mc->input_wanted == 1) {
    const uint32_t k = mc->input_number;
    if (k >= ctx->merge_input_count) {
      msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "merge_chain_next", kLineBadInput);
      return -1;
    }
    ctx->merge_input_blocks[k] = mc->input_block;
    if (mc->input_block != nullptr) {
      const int got = ctx->merge_fetch(ctx, k, ctx->merge_free);
      if (got < 0) return -1;
      if (got == 1) {
        mc->refill_block = mc->input_block;
        return 0;
      }
      if (check_sequence(ctx, ctx->merge_free) != 0) return -1;
    }
    mc->refill_block = nullptr;
    mc->input_wanted = 0;
  }

  for (;;) {
    if (mc->input_wanted == 1 || mc->output_delivered != nullptr) return 0;
    // The free node holds the record just fetched from the current
    // record's input, unless that input has ended.
    if (ctx->merge_input_blocks[ctx->merge_current->input] != nullptr) merge_chain_insert(ctx, ctx->merge_free);
    const int moved = move_head(ctx);
    if (moved < 0) return -1;
    if (moved == 1) deliver(ctx);
    if (ctx->merge_current == nullptr) continue;
    if (fetch_after_current(ctx) < 0) return -1;
  }
}
