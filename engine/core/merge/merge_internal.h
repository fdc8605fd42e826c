// Helpers shared by the files of the merge of runs (merge_phase.cpp,
// merge_index.cpp, merge_room.cpp). Not used elsewhere.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/context/merge_buffer.h"
#include "engine/context/run_index.h"
#include "engine/context/sort_context.h"
#include "engine/keys/key_compare.h"
#include "engine/keys/loser_tree.h"

// --- Tournament over the active buffers -------------------------------
//
// SortContext.merge_tree is the merge kernel's loser tree
// (keys/loser_tree.h) over the active buffers, merge_order nodes of buffer
// addresses (null: an empty node): node 0 the winner. Each active buffer's
// leaf number (RunBlockDescriptor.leaf) is its place in the active list
// when the tree was built. `Before` says which of two buffers goes on up:
// the merge lets the lower current record climb, making room lets the
// higher last record climb. Ties leave the climbing buffer climbing.

// The 4 or 8 image bytes at p as one little-endian number.
inline uint64_t image_word(const uint8_t* p, uint32_t bytes) {
  if (bytes == 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  }
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

// a's KeyImage orders before b's (compare_key_images(a, b) < 0). Images of
// up to 16 bytes (the usual keys) are compared without a branch on their
// bytes: the top 8 bytes and the rest as one 128-bit number, so that the
// tournament's exchange can be a select; the branch on the length goes the
// same way every time. Longer images take the word loop.
inline bool image_lower(const uint8_t* a, const uint8_t* b, uint32_t length) {
  if (length > 16) return compare_key_images(a, b, length) < 0;
  if (length <= 8) return image_word(a, length) < image_word(b, length);
  // 12 or 16 bytes: the top 8 bytes, then the 4 or 8 below them
  const unsigned __int128 ka =
      (static_cast<unsigned __int128>(image_word(a + length - 8, 8)) << 64) | image_word(a, length - 8);
  const unsigned __int128 kb =
      (static_cast<unsigned __int128>(image_word(b + length - 8, 8)) << 64) | image_word(b, length - 8);
  return ka < kb;
}

// The merge: a's current record is lower than b's. A merge buffer's
// `current` is the record of its first node, kept so by every change of
// the first node, so the comparison reads the records straight.
struct LowerFirst {
  uint32_t key_length;
  bool operator()(const RunBlockDescriptor* a, const RunBlockDescriptor* b) const {
    return image_lower(a->current, b->current, key_length);
  }
};

// Making room: a's highest record is higher than b's.
struct HigherLast {
  uint32_t key_length;
  bool operator()(const RunBlockDescriptor* a, const RunBlockDescriptor* b) const {
    return image_lower(b->last_node->record, a->last_node->record, key_length);
  }
};

// Builds the tree over the first `count` buffers of the active list,
// inserted in list order.
template <typename Before>
void merge_tree_build(SortContext* ctx, uint32_t count, Before before) {
  RunBlockDescriptor** tree = ctx->merge_tree;
  loser_tree_clear<RunBlockDescriptor*>(tree, count, nullptr);
  uint32_t leaf = 0;
  for (RunBlockDescriptor* at = ctx->active_buffers; at != nullptr && leaf < count; at = at->next, ++leaf) {
    at->leaf = leaf;
    loser_tree_insert<RunBlockDescriptor*>(tree, count, at, leaf, nullptr, before);
  }
}

// A buffer's first (merge) or last (making room) record changed: it
// replays from its leaf in the tree of `count` leaves.
template <typename Before>
inline void merge_tree_replay(RunBlockDescriptor** tree, uint32_t count, RunBlockDescriptor* buffer, Before before) {
  loser_tree_replay<true, RunBlockDescriptor*>(tree, count, buffer, buffer->leaf, nullptr, before);
}

// The winner has no record left and leaves the tree for good. false when
// it was the last.
template <typename Before>
bool merge_tree_remove_winner(RunBlockDescriptor** tree, uint32_t count, RunBlockDescriptor* winner, Before before) {
  return loser_tree_remove_winner<RunBlockDescriptor*>(
      tree, count, winner->leaf, nullptr, [](const RunBlockDescriptor* b) { return b->leaf; }, before);
}

// --- Active buffer list ------------------------------------------------

// `fresh` goes into the active list between `before` and `after` (either
// null at an end). A buffer handed to kzr0p3ar as the spare may come back
// on the completion list with its links overwritten, so callers note its
// neighbours before the call and place the loaded block with them.
void merge_place_active(SortContext* ctx, RunBlockDescriptor* fresh, RunBlockDescriptor* before,
                        RunBlockDescriptor* after);
void merge_unlink_active(SortContext* ctx, RunBlockDescriptor* buffer);
void merge_push_active(SortContext* ctx, RunBlockDescriptor* buffer);

// --- Index chain of the merge (ascending, ending in index_end) ---------

RunIndexNode* merge_take_free_entry(SortContext* ctx);
// `reusable`: the entry describes a block the merge has consumed, so a
// block written back may take its place.
void merge_free_entry(SortContext* ctx, RunIndexNode* node, bool reusable);

// Collects the pending write of the spill block (a full disk sends it to
// another work file until it is written); its entry then lies on disk.
// 0, or -1 when the write failed.
int merge_collect_spill_write(SortContext* ctx);
