// The one merge kernel: a loser tree over the inputs of a merge.
//
// Every merge of the engine picks its next record with it: the merge of
// runs through the run index (its buffers, and making room, where the
// highest records climb), the merge of parts (a group's runs on a helper,
// the groups on the request's thread) and the merge of pre-sorted inputs.
// What a merge's inputs are, what stands in the tree for one (a buffer's
// address, a run's or group's place, a record's node) and how two compare
// are the merge's own: the tree holds values of type T and calls back.
//
// The tree has n leaves, 0 .. n - 1, and n nodes: node 0 holds the winner,
// node k >= 1 the loser of the match at k; leaf i plays its first match at
// node (n + i) / 2 and the parent of node k is k / 2 (so with an odd n the
// first leaf plays alone at node n / 2 and the others in pairs). n need
// not be a power of two, and n = 1 is the winner alone.
//
// `before(a, b)` answers whether a goes out before b, false when they tie:
// a tie leaves the climbing value climbing. A merge whose order is total
// (equal keys by input number, an input that is out after every record)
// gets the same output from any tree; the merge of runs, whose ties are
// its keys alone, gets the output its ties have always given: the value
// placed or replayed last wins them.
//
// A node may be empty (the value `empty`): while the tree is built by
// insertion, and where a merge takes an input out of the tree for good
// (loser_tree_remove_winner). Replays step over empty nodes.
//
// Example, n = 3, leaves A = 5, B = 2, C = 7 inserted in leaf order: A
// parks at node 1 (its match, (3 + 0) / 2); B parks at node 2; C meets B at
// node 2, B wins and climbs to node 1, meets A and wins: node 0 = B, node
// 1 = A, node 2 = C. B's next record 9 replays from node 2: C wins there,
// A at node 1: node 0 = A.
#pragma once

#include <cstdint>

// The node of leaf `leaf`'s first match in a tree of n leaves.
inline uint32_t loser_tree_match(uint32_t n, uint32_t leaf) { return (n + leaf) / 2; }

// Every node empty, before the leaves are inserted.
template <typename T>
void loser_tree_clear(T* tree, uint32_t n, T empty) {
  for (uint32_t k = 0; k < n; ++k) tree[k] = empty;
}

// Leaf `leaf`'s value climbs from its match: at each node that holds a
// value the one that goes first climbs on, the other stays; the first
// empty node keeps the climber. Inserting every leaf in leaf order into a
// cleared tree builds it, the last climber settling in node 0.
template <typename T, typename Before>
void loser_tree_insert(T* tree, uint32_t n, T value, uint32_t leaf, T empty, Before before) {
  T climber = value;
  for (uint32_t k = loser_tree_match(n, leaf); k >= 1; k /= 2) {
    T stored = tree[k];
    if (stored == empty) {
      tree[k] = climber;
      return;
    }
    if (before(stored, climber)) {
      tree[k] = climber;
      climber = stored;
    }
  }
  tree[0] = climber;
}

// Leaf `leaf`'s value changed (its input's next record; an input out of
// records where the merge ranks that after every record): it replays its
// path, and node 0 receives the winner. The exchange is written without a
// branch on the comparison: on mixed keys it goes either way at random,
// and a mispredicted jump per level costs more than the two selects.
// `kMayBeEmpty`: the tree may hold empty nodes (a merge that removes
// inputs); a tree that never does leaves out that test.
template <bool kMayBeEmpty = true, typename T, typename Before>
inline void loser_tree_replay(T* tree, uint32_t n, T value, uint32_t leaf, T empty, Before before) {
  T candidate = value;
  for (uint32_t k = loser_tree_match(n, leaf); k >= 1; k /= 2) {
    T stored = tree[k];
    if (kMayBeEmpty && stored == empty) continue;
    const bool exchange = before(stored, candidate);
    tree[k] = exchange ? candidate : stored;
    candidate = exchange ? stored : candidate;
  }
  tree[0] = candidate;
}

// The winner, at leaf `leaf`, leaves the tree for good: the first value
// held on its path from its match up gives up its node and replays from
// its own leaf (`leaf_of`). false when no node on the path held one: the
// tree is empty (node 0 too).
template <typename T, typename LeafOf, typename Before>
bool loser_tree_remove_winner(T* tree, uint32_t n, uint32_t leaf, T empty, LeafOf leaf_of, Before before) {
  for (uint32_t k = loser_tree_match(n, leaf); k >= 1; k /= 2) {
    T stored = tree[k];
    if (stored == empty) continue;
    tree[k] = empty;
    loser_tree_replay(tree, n, stored, leaf_of(stored), empty, before);
    return true;
  }
  tree[0] = empty;
  return false;
}
