// The merge kernel, the loser tree every merge picks its records with:
// merges of sorted inputs through it against a stable sort of the same
// records (an order with equal keys by input number, inputs that are out
// ranked last or taken out of the tree), and, for the merge of runs whose
// ties are its keys alone, against the tournament that merge has always
// played (built in pairs, ties to the climber).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/keys/loser_tree.h"

namespace test_loser_tree {
namespace {

using Inputs = std::vector<std::vector<int>>;  // each input's keys, ascending
using Out = std::vector<std::pair<uint32_t, size_t>>;  // (input, position in it) of each record out

constexpr uint32_t kEmpty = UINT32_MAX;

// The stable merge: every record by key, equal keys by input number, then
// by position in the input.
Out stable_merge(const Inputs& in) {
  std::vector<std::pair<int, std::pair<uint32_t, size_t>>> all;
  for (uint32_t i = 0; i < in.size(); i++)
    for (size_t p = 0; p < in[i].size(); p++) all.push_back({in[i][p], {i, p}});
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Out out;
  for (const auto& r : all) out.push_back(r.second);
  return out;
}

// A merge as the merge of parts plays it: a leaf for every input, an input
// that is out ranked after every record and kept in the tree.
Out merge_out_last(const Inputs& in) {
  const uint32_t n = static_cast<uint32_t>(in.size());
  std::vector<size_t> at(n, 0);
  auto before = [&](uint32_t a, uint32_t b) {
    const bool a_out = at[a] == in[a].size();
    const bool b_out = at[b] == in[b].size();
    if (a_out || b_out) return !a_out && b_out;
    const int ka = in[a][at[a]];
    const int kb = in[b][at[b]];
    return ka < kb || (ka == kb && a < b);
  };
  std::vector<uint32_t> tree(std::max<uint32_t>(n, 1));
  loser_tree_clear(tree.data(), n, kEmpty);
  for (uint32_t i = 0; i < n; i++) loser_tree_insert(tree.data(), n, i, i, kEmpty, before);
  Out out;
  while (n > 0) {
    const uint32_t w = tree[0];
    if (at[w] == in[w].size()) break;
    out.push_back({w, at[w]++});
    loser_tree_replay<false>(tree.data(), n, w, w, kEmpty, before);
  }
  return out;
}

// A merge as the merge of pre-sorted inputs plays it: a leaf for every
// input that has a record at the start, and an input that runs out leaves
// the tree.
Out merge_removing(const Inputs& in) {
  std::vector<uint32_t> live;  // leaf -> input
  for (uint32_t i = 0; i < in.size(); i++)
    if (!in[i].empty()) live.push_back(i);
  const uint32_t n = static_cast<uint32_t>(live.size());
  std::vector<size_t> at(in.size(), 0);
  auto before = [&](uint32_t a, uint32_t b) {
    const int ka = in[live[a]][at[live[a]]];
    const int kb = in[live[b]][at[live[b]]];
    return ka < kb || (ka == kb && live[a] < live[b]);
  };
  std::vector<uint32_t> tree(std::max<uint32_t>(n, 1), kEmpty);
  loser_tree_clear(tree.data(), n, kEmpty);
  for (uint32_t j = 0; j < n; j++) loser_tree_insert(tree.data(), n, j, j, kEmpty, before);
  Out out;
  for (uint32_t left = n; left > 0;) {
    const uint32_t w = tree[0];
    const uint32_t input = live[w];
    out.push_back({input, at[input]++});
    if (at[input] < in[input].size()) {
      loser_tree_replay(tree.data(), n, w, w, kEmpty, before);
      continue;
    }
    --left;
    const bool more = loser_tree_remove_winner(tree.data(), n, w, kEmpty, [](uint32_t j) { return j; }, before);
    EXPECT_EQ(more, left > 0) << "the tree empties with its last input";
  }
  if (n > 0) {
    EXPECT_EQ(tree[0], kEmpty);
  }
  return out;
}

Inputs random_inputs(std::mt19937& random, uint32_t count, int distinct, uint32_t most) {
  Inputs in(count);
  for (auto& keys : in) {
    const uint32_t length = random() % (most + 1);  // some are empty
    for (uint32_t i = 0; i < length; i++) keys.push_back(static_cast<int>(random() % distinct));
    std::sort(keys.begin(), keys.end());
  }
  return in;
}

struct MergeCase {
  const char* name;
  Inputs inputs;
};

const std::vector<MergeCase>& merge_cases() {
  static const std::vector<MergeCase> cases = {
      {"no input", {}},
      {"one input", {{1, 2, 2, 3, 9}}},
      {"one input, empty", {{}}},
      {"every input empty", {{}, {}, {}}},
      {"empty inputs among others", {{}, {4, 4}, {}, {1, 4}, {}}},
      {"every key equal", {{7, 7}, {7}, {7, 7, 7}, {7}}},
      {"an input exhausted first, the others tie after it", {{1}, {2, 2}, {2, 2}}},
      {"inputs that take turns", {{1, 3, 5, 7}, {2, 4, 6, 8}}},
      {"one input holds every lower key", {{1, 2, 3, 4, 5}, {6, 6}, {6, 9}}},
      {"odd count, the first alone at its match", {{5, 5}, {1, 5}, {5, 6}}},
  };
  return cases;
}

TEST(LoserTree, MergesLikeAStableSortOfTheInputs) {
  for (const MergeCase& c : merge_cases()) {
    SCOPED_TRACE(c.name);
    const Out expected = stable_merge(c.inputs);
    EXPECT_EQ(merge_out_last(c.inputs), expected) << "inputs ranked out after every record";
    EXPECT_EQ(merge_removing(c.inputs), expected) << "inputs leaving the tree";
  }
}

TEST(LoserTree, ManyInputsWithManyTies) {
  // Every leaf count from one to 70 (powers of two and the odd counts
  // between), keys from a few values so that most records tie.
  std::mt19937 random(3);
  for (uint32_t count = 1; count <= 70; count++) {
    for (int distinct : {1, 3, 1000}) {
      SCOPED_TRACE(std::to_string(count) + " inputs, " + std::to_string(distinct) + " keys");
      const Inputs in = random_inputs(random, count, distinct, 12);
      const Out expected = stable_merge(in);
      ASSERT_EQ(merge_out_last(in), expected);
      ASSERT_EQ(merge_removing(in), expected);
    }
  }
}

// --- The merge of runs: ties by key alone ---------------------------------

// The tournament of the merge of runs as it has always been played:
// `order` nodes, node 0 the winner, the parent of i is i / 2. With an odd
// order the first input sits alone at node order / 2, the others follow in
// pairs at the next nodes; the first of a pair is stored there and the
// second climbs; at each non-empty node the stored one and the climber
// change places when the stored one is lower; an empty node takes the
// climber. A replay from a node skips empty nodes; an exhausted input's
// path gives up the first input it finds, which replays from its own node.
struct RunTournament {
  std::vector<int> tree;   // input at each node, -1 empty
  std::vector<uint32_t> leaf;
  const Inputs& in;
  std::vector<size_t>& at;
  RunTournament(const Inputs& inputs, std::vector<size_t>& positions) : in(inputs), at(positions) {}
  bool lower(int a, int b) const { return in[a][at[a]] < in[b][at[b]]; }
  void build() {
    const uint32_t order = static_cast<uint32_t>(in.size());
    tree.assign(order, -1);
    leaf.assign(order, 0);
    uint32_t node = order / 2;
    uint32_t next = 0;
    if (order % 2 == 1) {
      leaf[0] = node;
      tree[node] = 0;
      next = 1;
      node++;
    }
    for (; next + 1 < order; next += 2, node++) {
      int stored = static_cast<int>(next);
      int climber = static_cast<int>(next + 1);
      leaf[next] = node;
      leaf[next + 1] = node;
      tree[node] = stored;
      for (uint32_t k = node;; k /= 2) {
        if (tree[k] == -1) {
          tree[k] = climber;
          break;
        }
        if (lower(tree[k], climber)) std::swap(tree[k], climber);
        if (k == 0) break;
      }
    }
  }
  void replay(int candidate, uint32_t from) {
    for (uint32_t k = from; k >= 1; k /= 2) {
      if (tree[k] == -1) continue;
      if (lower(tree[k], candidate)) std::swap(tree[k], candidate);
    }
    tree[0] = candidate;
  }
  bool remove_winner(uint32_t from) {
    for (uint32_t k = from; k >= 1; k /= 2) {
      if (tree[k] == -1) continue;
      const int stored = tree[k];
      tree[k] = -1;
      replay(stored, leaf[stored]);
      return true;
    }
    tree[0] = -1;
    return false;
  }
};

// Both merge the inputs (every one non-empty) by key alone.
Out merge_runs_before(const Inputs& in) {
  std::vector<size_t> at(in.size(), 0);
  RunTournament t(in, at);
  t.build();
  Out out;
  for (uint32_t left = static_cast<uint32_t>(in.size()); left > 0;) {
    const int w = t.tree[0];
    out.push_back({static_cast<uint32_t>(w), at[w]++});
    if (at[w] < in[w].size()) {
      t.replay(w, t.leaf[w]);
    } else if (--left > 0) {
      t.remove_winner(t.leaf[w]);
    }
  }
  return out;
}

Out merge_runs_kernel(const Inputs& in) {
  const uint32_t n = static_cast<uint32_t>(in.size());
  std::vector<size_t> at(n, 0);
  auto lower = [&](uint32_t a, uint32_t b) { return in[a][at[a]] < in[b][at[b]]; };
  std::vector<uint32_t> tree(n);
  loser_tree_clear(tree.data(), n, kEmpty);
  for (uint32_t i = 0; i < n; i++) loser_tree_insert(tree.data(), n, i, i, kEmpty, lower);
  Out out;
  for (uint32_t left = n; left > 0;) {
    const uint32_t w = tree[0];
    out.push_back({w, at[w]++});
    if (at[w] < in[w].size()) {
      loser_tree_replay(tree.data(), n, w, w, kEmpty, lower);
    } else if (--left > 0) {
      loser_tree_remove_winner(tree.data(), n, w, kEmpty, [](uint32_t j) { return j; }, lower);
    }
  }
  return out;
}

TEST(LoserTree, TiesByKeyAloneGoAsTheMergeOfRunsHasAlwaysPlayedThem) {
  std::mt19937 random(5);
  for (uint32_t count = 1; count <= 40; count++) {
    for (int distinct : {1, 2, 5, 100000}) {
      SCOPED_TRACE(std::to_string(count) + " runs, " + std::to_string(distinct) + " keys");
      Inputs in = random_inputs(random, count, distinct, 10);
      for (auto& keys : in)
        if (keys.empty()) keys.push_back(static_cast<int>(random() % distinct));  // every run holds a record
      ASSERT_EQ(merge_runs_kernel(in), merge_runs_before(in));
    }
  }
}

TEST(LoserTree, ATieLeavesTheClimberClimbing) {
  // Equal keys by key alone: at every match the value that climbs into it
  // wins the tie.
  struct Case {
    const char* name;
    std::vector<int> keys;  // each leaf's key
    uint32_t winner;        // after the build in leaf order
  };
  const Case cases[] = {
      {"two equal", {5, 5}, 1},
      {"three equal", {5, 5, 5}, 2},
      {"four equal", {5, 5, 5, 5}, 3},
      {"the lower first leaf wins", {4, 5, 5}, 0},
      // leaf 0 plays its first match deeper down than leaf 2 (odd count): it
      // climbs into the match with leaf 2 and takes the tie
      {"the climber from the deeper match", {4, 9, 4, 9, 9}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t n = static_cast<uint32_t>(c.keys.size());
    std::vector<int> keys = c.keys;
    auto lower = [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; };
    std::vector<uint32_t> tree(n);
    loser_tree_clear(tree.data(), n, kEmpty);
    for (uint32_t i = 0; i < n; i++) loser_tree_insert(tree.data(), n, i, i, kEmpty, lower);
    EXPECT_EQ(tree[0], c.winner);
    // Every leaf replays with its key unchanged: it takes node 0.
    for (uint32_t i = 0; i < n; i++) {
      if (keys[i] != keys[c.winner]) continue;
      loser_tree_replay(tree.data(), n, i, i, kEmpty, lower);
      EXPECT_EQ(tree[0], i) << "leaf " << i << " replayed with a key equal to the winner's";
    }
  }
}

TEST(LoserTree, OneLeafIsTheWinnerAlone) {
  uint32_t tree[1] = {kEmpty};
  auto never = [](uint32_t, uint32_t) { return false; };
  loser_tree_insert(tree, 1, 0u, 0, kEmpty, never);
  EXPECT_EQ(tree[0], 0u);
  loser_tree_replay(tree, 1, 0u, 0, kEmpty, never);
  EXPECT_EQ(tree[0], 0u);
  EXPECT_FALSE(loser_tree_remove_winner(tree, 1, 0, kEmpty, [](uint32_t j) { return j; }, never));
  EXPECT_EQ(tree[0], kEmpty);
}

}  // namespace
}  // namespace test_loser_tree
