// The merge of runs through the real work files: hand-made runs are written
// block by block as run generation writes them, the run index is closed
// and sorted, the merge is prepared with as many buffers as the memory
// allows, and merge_get_record is called for small output blocks until the
// output ends. The output must hold every record once, in ascending key
// order, whatever the merge had to do to make room; at the end the work
// files are gone (or kept when asked). With a buffer per run, records of
// equal keys must come out exactly as a plain merge of the same blocks
// gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/pool.h"
#include "engine/api/run/request_end.h"
#include "engine/context/run_index.h"
#include "engine/context/sort_context.h"
#include "engine/core/index_phase.h"
#include "engine/core/merge/merge_index.h"
#include "engine/core/merge/merge_internal.h"
#include "engine/core/merge/merge_phase.h"
#include "engine/core/runs_test_support.h"
#include "engine/core/workfiles/run_index_raw.h"
#include "engine/core/workfiles/run_index_sort.h"
#include "engine/core/workfiles/runs_internal.h"
#include "engine/core/workfiles/work_blocks.h"
#include "engine/core/workfiles/work_files.h"
#include "platform/msgpump.h"
#include "support/work_file_name.h"

namespace test_merge_runs {
namespace {

using runs_test::Request;
using runs_test::Shape;
using Keys = std::vector<uint64_t>;  // one run: ascending keys

// The test's mover: copies the SortRecord as it stands.
int copy_record(SortContext* ctx, RunBlockDescriptor* block, uint8_t* record) {
  if (record == nullptr) return 0;
  if (block->buffer_end - block->current < static_cast<int64_t>(ctx->sort_record_length)) {
    block->data_end = block->current;
    return 1;
  }
  std::memcpy(block->current, record, ctx->sort_record_length);
  block->current += ctx->sort_record_length;
  ++block->record_count;
  return 0;
}

struct Outcome {
  std::vector<std::pair<uint64_t, uint64_t>> records;  // (key, tag) in output order
  uint32_t order = 0;
  uint64_t data_spills = 0;
  uint64_t index_spills = 0;
  int calls = 0;
};

class MergeRuns : public ::testing::Test {
 protected:
  // Writes the runs (every run begins in a block of its own; tags number
  // the records in input order), closes and sorts the index.
  static void write_runs(SortContext* ctx, const std::vector<Keys>& runs) {
    ASSERT_EQ(prepare_work(ctx), 0);
    uint64_t tag = 0;
    for (const Keys& run : runs) {
      RunBlockDescriptor* block = nullptr;
      for (uint64_t key : run) {
        if (block == nullptr) {
          block = kzr0gbf1(ctx);
          ASSERT_NE(block, nullptr);
        }
        auto rec = runs_test::record(ctx->sort_record_length, key, tag++);
        std::memcpy(block->data_start + block->record_count * ctx->sort_record_length, rec.data(), rec.size());
        if (++block->record_count == ctx->run_geometry.records_per_block) {
          ASSERT_EQ(write_run_block(ctx, block), 0);
          block = nullptr;
        }
      }
      if (block != nullptr) {
        ASSERT_EQ(write_run_block(ctx, block), 0);
      }
    }
    ctx->run_count = runs.size();
    ASSERT_EQ(kzr0tep1(ctx), 0);
    runs_release_sort_work(ctx);
    ASSERT_EQ(runs_allocate_work_pool(ctx, "test"), 0);
    ASSERT_EQ(runs_prepare_index_pool(ctx), 0);
    ASSERT_EQ(kzr2idx1(ctx), 0);
    if (ctx->index_overflowed) {
      ASSERT_EQ(kzr2idx2(ctx), 0);
    }
    runs_release_sort_work(ctx);
  }

  // Leaves memory for `order` + 1 merge buffers after what kzr23prg takes
  // first (entry pool, spill block); 0 leaves everything.
  static void limit_buffers(SortContext* ctx, uint32_t order) {
    if (order == 0) return;
    const uint64_t n = ctx->run_geometry.records_per_block;
    const uint64_t one =
        sizeof(RunBlockDescriptor) + ((ctx->run_geometry.block_bytes + 7) & ~uint64_t{7}) + n * sizeof(RecordNode);
    const uint64_t node = (24 + ctx->index_entry_size + 7) & ~uint64_t{7};
    const uint64_t first = (ctx->run_geometry.index_entries_per_block + 6) * node + one;
    const uint64_t want = first + (order + 1) * (one + 8) + (one + 8) / 2;
    int64_t left = pool_remaining(ctx) - static_cast<int64_t>(pool_used(ctx));
    ASSERT_GT(left, static_cast<int64_t>(want + 64));
    ASSERT_NE(pool_alloc(ctx, POOL_SORT_WORK, (static_cast<uint64_t>(left) - want) & ~uint64_t{7}), nullptr);
  }

  static Outcome merge(SortContext* ctx, uint32_t order, uint32_t output_records) {
    Outcome out;
    limit_buffers(ctx, order);
    if (::testing::Test::HasFatalFailure()) return out;
    EXPECT_EQ(kzr23prg(ctx), 0);
    if (order != 0) {
      EXPECT_EQ(ctx->merge_order, order);
    }
    out.order = ctx->merge_order;
    ctx->move_output_record = copy_record;
    std::vector<uint8_t> area(output_records * ctx->sort_record_length);
    RunBlockDescriptor block{};
    block.data_start = area.data();
    block.buffer_end = area.data() + area.size();
    for (int calls = 0; calls < 1000000; ++calls) {
      RunBlockDescriptor* got = merge_get_record(ctx, &block);
      EXPECT_EQ(got, &block);
      EXPECT_EQ(block.status, 0);
      if (block.status != 0) break;
      ++out.calls;
      EXPECT_EQ(block.data_end, block.current);
      if (block.record_count == 0) break;
      for (uint32_t i = 0; i < block.record_count; ++i) {
        const uint8_t* rec = block.data_start + i * ctx->sort_record_length;
        out.records.push_back({runs_test::key_of(rec), runs_test::tag_of(rec)});
      }
    }
    out.data_spills = ctx->merge_data_spills;
    out.index_spills = ctx->merge_index_spills;
    return out;
  }

  static void expect_merged(const std::vector<Keys>& runs, const Outcome& out) {
    std::vector<std::pair<uint64_t, uint64_t>> all;
    uint64_t tag = 0;
    for (const Keys& run : runs)
      for (uint64_t key : run) all.push_back({key, tag++});
    ASSERT_EQ(out.records.size(), all.size());
    for (size_t i = 1; i < out.records.size(); ++i) {
      ASSERT_LE(out.records[i - 1].first, out.records[i].first) << "record " << i;
    }
    auto sorted = out.records;
    std::sort(sorted.begin(), sorted.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(sorted, all) << "every record exactly once";
  }
};

std::vector<Keys> random_runs(size_t count, size_t max_length, uint64_t key_range, uint32_t seed) {
  std::mt19937_64 random(seed);
  std::vector<Keys> runs(count);
  for (Keys& run : runs) {
    run.resize(1 + random() % max_length);
    for (uint64_t& k : run) k = random() % key_range;
    std::sort(run.begin(), run.end());
  }
  return runs;
}

struct Case {
  const char* name;
  std::vector<Keys> runs;
  uint32_t records_per_block;
  uint32_t order;          // merge buffers the memory leaves (0: as many as there are runs)
  uint32_t output_records; // records per output block
  bool compress_off;
};

std::vector<Case> cases() {
  std::vector<Case> out;
  out.push_back({"fewer runs than buffers", random_runs(3, 40, 1000, 1), 8, 0, 5, false});
  out.push_back({"one run", random_runs(1, 50, 1000, 2), 8, 0, 7, false});
  out.push_back({"more runs than buffers", random_runs(8, 60, 500, 3), 8, 2, 3, false});
  // five records of 16 bytes: two index entries per block, the least there is
  out.push_back({"many runs, three buffers", random_runs(20, 30, 100000, 4), 5, 3, 4, false});
  out.push_back({"many runs, uncompressed", random_runs(20, 30, 50, 5), 5, 3, 4, true});
  out.push_back({"all keys equal", std::vector<Keys>(6, Keys(13, 42)), 5, 2, 5, false});
  out.push_back({"runs of one record", std::vector<Keys>{{5}, {3}, {9}, {1}, {7}, {3}}, 5, 2, 2, false});
  Keys top(9, ~uint64_t{0});
  out.push_back({"keys of all 0xFF bytes", std::vector<Keys>{top, Keys{1, 2, ~uint64_t{0}}, top}, 5, 2, 3, false});
  out.push_back({"long runs, small blocks", random_runs(12, 200, 1u << 20, 6), 5, 2, 16, false});
  out.push_back({"interleaved keys", random_runs(16, 64, 64, 7), 8, 4, 9, false});
  return out;
}

TEST_F(MergeRuns, EveryRecordOnceInOrder) {
  uint64_t data_spills = 0;
  uint64_t index_spills = 0;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    Shape shape;
    shape.records_per_block = c.records_per_block;
    shape.pool_limit = 16 << 20;
    Request request(shape);
    SortContext* ctx = request.ctx;
    ctx->compress_off = c.compress_off ? 1 : 0;
    write_runs(ctx, c.runs);
    if (HasFatalFailure()) return;
    Outcome out = merge(ctx, c.order, c.output_records);
    if (HasFatalFailure()) return;
    expect_merged(c.runs, out);
    if (c.order == 0) {
      EXPECT_EQ(out.order, c.runs.size());
      EXPECT_EQ(out.data_spills, 0u) << "enough buffers: nothing is written back";
    }
    data_spills += out.data_spills;
    index_spills += out.index_spills;
    EXPECT_EQ(ctx->header.result_code, 0);
    EXPECT_EQ(request.work_files_on_disk(), 0u);
    EXPECT_EQ(ctx->work_files_in_use, 0);
    EXPECT_EQ(ctx->work_phase, 3u);
    EXPECT_TRUE(request.reported("Number of WBs is"));
  }
  // the tiny-memory cases had to write records and index entries back
  EXPECT_GT(data_spills, 0u);
  EXPECT_GT(index_spills, 0u);
}

// The merge done the plain way, for memory enough for one buffer per run:
// the blocks in index order (by first key; of equal first keys the block
// taken first into the index sort, whose raw blocks are taken newest
// first), the first `order` blocks loaded last-first into the active list,
// a tournament of losers over it (with an odd order the first buffer alone
// at node order / 2, then pairs; the second of a pair climbs and passes a
// stored buffer that is not lower), a record going out while it is not
// higher than the next block's first key, and an emptied buffer taking the
// next block at its own leaf. Its output must be the engine's, tag for tag.
std::vector<std::pair<uint64_t, uint64_t>> plain_merge(const std::vector<Keys>& runs, uint32_t per_block,
                                                       uint32_t entries_per_index_block) {
  using Rec = std::pair<uint64_t, uint64_t>;  // (key, tag)
  std::vector<std::vector<Rec>> written;      // data blocks in the order written
  uint64_t tag = 0;
  for (const Keys& run : runs) {
    for (size_t at = 0; at < run.size(); at += per_block) {
      written.emplace_back();
      for (size_t i = at; i < std::min(run.size(), at + per_block); ++i) written.back().push_back({run[i], tag++});
    }
  }
  const size_t d = entries_per_index_block - 1;
  std::vector<size_t> taken;  // raw index blocks newest first, each in order
  for (size_t first = (written.size() - 1) / d * d;; first -= d) {
    for (size_t i = first; i < std::min(written.size(), first + d); ++i) taken.push_back(i);
    if (first == 0) break;
  }
  std::stable_sort(taken.begin(), taken.end(),
                   [&](size_t a, size_t b) { return written[a][0].first < written[b][0].first; });

  struct Buffer {
    std::deque<Rec> records;
    uint32_t leaf = 0;
  };
  const uint32_t order = static_cast<uint32_t>(runs.size());
  std::vector<Buffer> buffers(order);
  std::vector<int> list;  // the active list, head first
  size_t next = 0;
  for (uint32_t i = 0; i < order; ++i) {
    buffers[i].records.assign(written[taken[next]].begin(), written[taken[next]].end());
    ++next;
    list.insert(list.begin(), static_cast<int>(i));
  }
  auto lower = [&](int a, int b) { return buffers[a].records.front().first < buffers[b].records.front().first; };
  std::vector<int> tree(order, -1);
  auto build = [&] {
    std::fill(tree.begin(), tree.end(), -1);
    size_t at = 0;
    uint32_t leaf = order / 2;
    if (order % 2 == 1) {
      buffers[list[0]].leaf = leaf;
      tree[leaf++] = list[at++];
    }
    for (; at + 1 < list.size(); at += 2, ++leaf) {
      int climber = list[at + 1];
      buffers[list[at]].leaf = buffers[climber].leaf = leaf;
      tree[leaf] = list[at];
      for (uint32_t k = leaf;; k /= 2) {
        if (tree[k] < 0) {
          tree[k] = climber;
          break;
        }
        if (lower(tree[k], climber)) std::swap(tree[k], climber);
        if (k == 0) break;
      }
    }
  };
  build();
  auto replay = [&](int candidate, uint32_t k) {
    for (; k >= 1; k /= 2) {
      if (tree[k] >= 0 && lower(tree[k], candidate)) std::swap(tree[k], candidate);
    }
    tree[0] = candidate;
  };

  std::vector<Rec> out;
  uint32_t exhausted = 0;
  for (;;) {
    Buffer& winner = buffers[tree[0]];
    if (next < taken.size() && winner.records.front().first > written[taken[next]][0].first) {
      // Room: the buffer with the fewest records (the first of equals)
      // goes into free places of the others, each record into the first
      // buffer with room, before its first record that is not lower.
      size_t total = 0;
      int fewest = list[0];
      for (int b : list) {
        total += buffers[b].records.size();
        if (buffers[b].records.size() < buffers[fewest].records.size()) fewest = b;
      }
      if (total > (order - 1) * per_block) {
        ADD_FAILURE() << "the plain merge would write records back; choose other runs";
        return out;
      }
      list.erase(std::find(list.begin(), list.end(), fewest));
      for (const Rec& r : buffers[fewest].records) {
        auto target =
            std::find_if(list.begin(), list.end(), [&](int b) { return buffers[b].records.size() < per_block; });
        auto& into = buffers[*target].records;
        into.insert(std::find_if(into.begin(), into.end(), [&](const Rec& x) { return x.first >= r.first; }), r);
      }
      buffers[fewest].records.assign(written[taken[next]].begin(), written[taken[next]].end());
      ++next;
      list.insert(list.begin(), fewest);
      build();
      continue;
    }
    out.push_back(winner.records.front());
    winner.records.pop_front();
    if (winner.records.empty() && next < taken.size()) {
      winner.records.assign(written[taken[next]].begin(), written[taken[next]].end());
      ++next;
    }
    if (!winner.records.empty()) {
      replay(tree[0], winner.leaf);
      continue;
    }
    if (++exhausted == order) break;
    uint32_t k = winner.leaf;
    while (k >= 1 && tree[k] < 0) k /= 2;
    if (k == 0) {
      ADD_FAILURE() << "no buffer left on the path";
      return out;
    }
    int up = tree[k];
    tree[k] = -1;
    replay(up, buffers[up].leaf);
  }
  return out;
}

TEST_F(MergeRuns, EqualKeysComeOutAsThePlainMergeGivesThem) {
  struct TieCase {
    const char* name;
    std::vector<Keys> runs;
    uint32_t records_per_block;
  };
  const std::vector<TieCase> cases = {
      {"three runs, keys 0..3", random_runs(3, 40, 4, 31), 5},
      {"four runs, keys 0..1", random_runs(4, 30, 2, 32), 5},
      {"five runs, one key", std::vector<Keys>(5, Keys(11, 9)), 5},
      {"seven runs, keys 0..5", random_runs(7, 50, 6, 33), 8},
      {"six short runs, keys 0..2", random_runs(6, 12, 3, 34), 5},
      {"nine runs, keys 0..3", random_runs(9, 25, 4, 35), 5},
  };
  for (const TieCase& c : cases) {
    SCOPED_TRACE(c.name);
    Shape shape;
    shape.records_per_block = c.records_per_block;
    shape.pool_limit = 16 << 20;
    Request request(shape);
    SortContext* ctx = request.ctx;
    const auto expected = plain_merge(c.runs, c.records_per_block, ctx->run_geometry.index_entries_per_block);
    if (HasFailure()) return;
    write_runs(ctx, c.runs);
    if (HasFatalFailure()) return;
    Outcome out = merge(ctx, 0, 3);
    ASSERT_EQ(out.order, c.runs.size());
    EXPECT_EQ(out.records, expected);
  }
}

TEST_F(MergeRuns, KeptWorkFilesStay) {
  Shape shape;
  shape.pool_limit = 16 << 20;
  Request request(shape);
  SortContext* ctx = request.ctx;
  ctx->keep_work_files = 1;
  auto runs = random_runs(4, 20, 100, 11);
  write_runs(ctx, runs);
  Outcome out = merge(ctx, 0, 4);
  expect_merged(runs, out);
  EXPECT_EQ(request.work_files_on_disk(), 1u);
}

TEST_F(MergeRuns, TooLittleMemoryForTwoBuffers) {
  Shape shape;
  shape.pool_limit = 16 << 20;
  Request request(shape);
  SortContext* ctx = request.ctx;
  write_runs(ctx, random_runs(3, 20, 100, 12));
  limit_buffers(ctx, 1);  // two buffers: order 1 for three runs
  EXPECT_EQ(kzr23prg(ctx), -1);
  EXPECT_TRUE(request.reported("An necessary Dravonix working area cannot be secured."));
  EXPECT_EQ(ctx->header.result_code, 50);
}

// A data block damaged on disk is refused by its index key.
TEST_F(MergeRuns, DamagedBlockIsRefused) {
  Shape shape;
  shape.pool_limit = 16 << 20;
  Request request(shape);
  SortContext* ctx = request.ctx;
  ctx->compress_off = 1;
  write_runs(ctx, std::vector<Keys>{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {11, 12}});
  // change the first key of the first block written (at the start of the file)
  WorkFileEntry* file = ctx->work_file_ring;
  std::string bytes = testenv::read_file(work_file_name(file));
  bytes[0] ^= 0x40;
  testenv::write_file(work_file_name(file), bytes);
  EXPECT_EQ(kzr23prg(ctx), -1);
  EXPECT_TRUE(request.reported("Logical error occurred at Dravonix.(kzr0p3ar-41)"));
  EXPECT_EQ(ctx->header.result_code, 250);
}

// The window procedure sets the cancel flag while the merge reads: the
// read fails, the output block comes back failed, and the end of the
// request removes the work files.
int pumps_left = 0;
int cancel_after_some(void* context) {
  if (--pumps_left == 0) static_cast<SortContext*>(context)->cancel_requested = 1;
  return 1;
}

TEST_F(MergeRuns, CancelDuringTheMergeFailsIt) {
  Shape shape;
  shape.records_per_block = 5;
  shape.pool_limit = 16 << 20;
  Request request(shape);
  SortContext* ctx = request.ctx;
  write_runs(ctx, random_runs(10, 40, 1000, 21));
  limit_buffers(ctx, 3);
  ASSERT_EQ(kzr23prg(ctx), 0);
  ctx->move_output_record = copy_record;
  pumps_left = 10;
  msgpump_set(cancel_after_some, ctx);
  std::vector<uint8_t> area(4 * ctx->sort_record_length);
  RunBlockDescriptor block{};
  block.data_start = area.data();
  block.buffer_end = area.data() + area.size();
  bool failed = false;
  for (int calls = 0; calls < 10000 && !failed; ++calls) {
    merge_get_record(ctx, &block);
    failed = block.status == -1;
    if (!failed && block.record_count == 0) break;
  }
  msgpump_set(nullptr, nullptr);
  EXPECT_TRUE(failed);
  EXPECT_EQ(request.work_files_on_disk(), 1u);
  EXPECT_EQ(kzr7iend(ctx, 1), 0);
  EXPECT_EQ(request.work_files_on_disk(), 0u);
}

// The tournaments of the merge order buffers by image_lower, which reads
// images of up to 16 bytes as one number: it must agree with
// compare_key_images for every image length, on images that differ in one
// byte anywhere (the top word equal or not) and on equal images.
TEST(MergeTournament, ImageLowerAgreesWithTheImageComparison) {
  std::mt19937 rng(99);
  for (uint32_t length = 4; length <= 24; length += 4) {
    for (int round = 0; round < 2000; ++round) {
      uint8_t a[24];
      uint8_t b[24];
      for (uint32_t i = 0; i < length; ++i) a[i] = static_cast<uint8_t>(rng() % 4);
      std::memcpy(b, a, length);
      if (round % 3 != 0) b[rng() % length] = static_cast<uint8_t>(rng() % 4);
      if (round % 5 == 0) b[rng() % length] = static_cast<uint8_t>(rng());
      const int c = compare_key_images(a, b, length);
      EXPECT_EQ(image_lower(a, b, length), c < 0) << "length " << length;
      EXPECT_EQ(image_lower(b, a, length), c > 0) << "length " << length;
    }
  }
}

}  // namespace
}  // namespace test_merge_runs
