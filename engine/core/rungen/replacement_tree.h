// The tournament tree of replacement selection, shared by run generation
// on the request's thread (run_generation.cpp) and by the parts of a run
// generation divided among helpers (run_part_job.cpp). Inline routines
// over a tree array; who owns the tree, its slots and the run block is the
// caller's business.
//
// The tree ("tree of losers") is an array of SortKeyEntry: node 0 holds the
// record written last (the winner), node i >= 1 the record that lost the
// match at node i, or nothing (slot null, prefix ~0); the parent of node i
// is i / 2. A slot's link word holds its leaf node number while it is in
// the tree. Every node entry carries its record's key prefix
// (key_prefix.h), so a match reads the tree array and looks at the two
// records only when the prefixes tie. See run_generation.cpp for a worked
// example of building and replaying.
//
//   rs_tree::higher, candidate_higher  the comparisons of a match
//   rs_tree::empty_node, first_filled  empty nodes, and the first full one on a path
//   rs_tree::replay                    a candidate's replay from a node up to node 0
//   rs_tree::prefetch_slot, prefetch_path  cache requests for a record and a path
//   rs_tree::build                     the tree over n slots taken in a given order
#pragma once

#include <cstdint>
#include <utility>

#include "engine/context/sort_slot.h"
#include "engine/keys/key_compare.h"

namespace rs_tree {

constexpr uint64_t kEmptyPrefix = ~0ull;  // prefix of an empty node
constexpr uint64_t kHotNodes = 64;        // nodes below this number stay in the cache anyway

// a is higher than b (entries with slots, prefixes from one window).
inline bool higher(const SortKeyEntry& a, const SortKeyEntry& b, uint32_t kil) {
  if (a.prefix != b.prefix) return a.prefix > b.prefix;
  return compare_key_images(a.slot->record, b.slot->record, kil) > 0;
}

inline void empty_node(SortKeyEntry& node) {
  node.prefix = kEmptyPrefix;
  node.slot = nullptr;
}

// The candidate is higher than `node` (false for an empty node).
inline bool candidate_higher(const SortKeyEntry& candidate, const SortKeyEntry& node, uint32_t kil) {
  bool swap = candidate.prefix > node.prefix;
  if (__builtin_expect(candidate.prefix == node.prefix, 0)) {
    swap = node.slot != nullptr && compare_key_images(candidate.slot->record, node.slot->record, kil) > 0;
  }
  return swap;
}

// Asks for a slot's cache lines: its first three and the one of its last
// byte (`last` bytes on; slots of up to 256 bytes are covered whole, and a
// longer one's key and first hundred or so line bytes, wherever in a cache
// line the slot starts). The
// candidate that leaves a replay is the winner whose record is copied into
// the run block at once; asking for each candidate as it takes over lets
// that copy find its record on the way (asking again for one already asked
// for costs next to nothing).
[[gnu::always_inline]] inline void prefetch_slot(const SortSlot* slot, uint64_t last) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(slot);
  __builtin_prefetch(bytes);
  __builtin_prefetch(bytes + 64);
  if (last > 128) __builtin_prefetch(bytes + 128);
  __builtin_prefetch(bytes + last);
}

// Replays the path of `candidate` from node k up; the record that arrives
// becomes the winner in node 0. At each non-empty node the higher record
// stays; equal records do not change places; empty nodes are passed by.
inline void replay(SortKeyEntry* tree, uint64_t k, SortKeyEntry candidate, uint32_t kil, uint64_t last) {
  for (; k >= 1; k >>= 1) {
    const SortKeyEntry node = tree[k];
    const bool swap = candidate_higher(candidate, node, kil);
    tree[k].prefix = swap ? candidate.prefix : node.prefix;
    tree[k].slot = swap ? candidate.slot : node.slot;
    candidate.prefix = swap ? node.prefix : candidate.prefix;
    candidate.slot = swap ? node.slot : candidate.slot;
    prefetch_slot(candidate.slot, last);
  }
  tree[0] = candidate;
}

// Asks for the nodes of the path from leaf k up that are not hot anyway.
[[gnu::always_inline]] inline void prefetch_path(const SortKeyEntry* tree, uint64_t k) {
  for (; k >= kHotNodes; k >>= 1) __builtin_prefetch(&tree[k]);
}

// The first non-empty node at or above node k, 0 when there is none.
inline uint64_t first_filled(const SortKeyEntry* tree, uint64_t k) {
  while (k >= 1 && tree[k].slot == nullptr) k >>= 1;
  return k;
}

// Builds the tree over n slots (n >= 1), taken in the order `next` gives;
// prefix_of(record) gives each record's prefix. The winner is in node 0
// afterwards. `next` is read before a slot's link word becomes its leaf
// number, so it may follow the link words.
template <typename Next, typename PrefixOf>
void build(SortKeyEntry* tree, SortSlot* first, uint64_t n, uint32_t kil, Next next, PrefixOf prefix_of) {
  for (uint64_t k = 0; k < n / 2; k++) empty_node(tree[k]);
  SortSlot* s = first;
  uint64_t leaf = n / 2;
  if (n % 2 == 1) {
    SortSlot* following = n > 1 ? next(s) : nullptr;
    s->link.leaf = leaf;
    tree[leaf] = SortKeyEntry{prefix_of(s->record), s};
    s = following;
    leaf++;
  }
  for (; leaf < n; leaf++) {
    SortSlot* a = s;
    SortSlot* b = next(a);
    s = leaf + 1 < n ? next(b) : nullptr;
    a->link.leaf = leaf;
    b->link.leaf = leaf;
    SortKeyEntry ea{prefix_of(a->record), a};
    SortKeyEntry eb{prefix_of(b->record), b};
    SortKeyEntry climber;
    if (higher(ea, eb, kil)) {
      tree[leaf] = ea;
      climber = eb;
    } else {
      tree[leaf] = eb;  // of two equal records the first goes on
      climber = ea;
    }
    uint64_t k = leaf;
    do {
      k >>= 1;
      if (tree[k].slot == nullptr) {
        tree[k] = climber;
        break;
      }
      if (higher(climber, tree[k], kil)) std::swap(climber, tree[k]);
    } while (k != 0);
  }
}

}  // namespace rs_tree
