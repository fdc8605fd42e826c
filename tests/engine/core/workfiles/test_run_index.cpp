// The run index: data blocks written through the real work files, the raw
// index closed, then sorted (kzr2idx1, and kzr2idx2 when the entry pool
// overflows). The sorted index is read back from the work files and
// compared, tie for tie, with a plain model of the chain procedure: a
// linked chain, descending, where an entry goes before the first entry
// whose key is not higher than its own, the c lowest entries written out
// as a second-level block when one free entry is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/pool.h"
#include "engine/context/run_index.h"
#include "engine/context/sort_context.h"
#include "engine/core/index_phase.h"
#include "engine/core/runs_test_support.h"
#include "engine/core/workfiles/run_index_raw.h"
#include "engine/core/workfiles/run_index_sort.h"
#include "engine/core/workfiles/runs_internal.h"
#include "engine/core/workfiles/work_blocks.h"
#include "engine/core/workfiles/work_files.h"
#include "support/work_file_name.h"

namespace test_run_index {
namespace {

using runs_test::Request;
using runs_test::Shape;

struct Id {
  uint32_t file;
  uint64_t position;
  bool operator==(const Id& o) const { return file == o.file && position == o.position; }
  bool operator<(const Id& o) const { return file != o.file ? file < o.file : position < o.position; }
};

// --- The model of the chain procedure --------------------------------
struct ModelEntry {
  uint64_t key;
  Id id;
  bool link = false;
  std::vector<ModelEntry> block;  // a link's second-level block, highest first
};

class Model {
 public:
  Model(uint64_t pool, uint32_t c) : pool_(pool), c_(c) {}

  // raw: the raw index blocks' data entries, oldest block first.
  std::vector<Id> sort(const std::vector<std::vector<ModelEntry>>& raw) {
    for (auto block = raw.rbegin(); block != raw.rend(); ++block) take(*block);
    std::vector<Id> descending;
    while (!chain_.empty()) {
      ModelEntry head = chain_.front();
      chain_.pop_front();
      if (!head.link) {
        descending.push_back(head.id);
        continue;
      }
      std::vector<ModelEntry> block = head.block;
      chain_.push_front(block[0]);
      take(std::vector<ModelEntry>(block.begin() + 1, block.end()));
    }
    overflowed = overflows > 0;
    return std::vector<Id>(descending.rbegin(), descending.rend());
  }

  int overflows = 0;
  bool overflowed = false;

 private:
  uint64_t free_entries() const { return pool_ - 1 - chain_.size(); }

  void insert(const ModelEntry& e) {
    auto at = chain_.begin();
    while (at != chain_.end() && at->key > e.key) ++at;
    chain_.insert(at, e);
  }

  void take(const std::vector<ModelEntry>& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
      if (free_entries() >= 2) {
        insert(entries[i]);
        continue;
      }
      ++overflows;
      // the c lowest: the chain's last c entries, highest of them first
      auto first = std::prev(chain_.end(), c_);
      std::vector<ModelEntry> block(first, chain_.end());
      ModelEntry link;
      link.key = block[0].key;
      link.link = true;
      link.block = block;
      chain_.erase(first, chain_.end());
      chain_.push_back(link);
      for (size_t j = i; j < entries.size(); ++j) insert(entries[j]);
      return;
    }
  }

  uint64_t pool_;
  uint32_t c_;
  std::list<ModelEntry> chain_;
};

// --- The real thing ----------------------------------------------------
class RunIndex : public ::testing::Test {
 protected:
  // Writes one data block per key, as run generation does, and closes
  // the raw index. Answers the data entries of each raw block, oldest first.
  std::vector<std::vector<ModelEntry>> write_blocks(SortContext* ctx, const std::vector<uint64_t>& keys) {
    EXPECT_EQ(prepare_work(ctx), 0);
    std::vector<ModelEntry> written;
    for (size_t b = 0; b < keys.size(); ++b) {
      RunBlockDescriptor* block = kzr0gbf1(ctx);
      EXPECT_NE(block, nullptr);
      // records keys[b], keys[b] + 1, ... so that each block's first key is keys[b]
      for (uint32_t i = 0; i < ctx->run_geometry.records_per_block; ++i) {
        auto rec = runs_test::record(ctx->sort_record_length, keys[b] * 10 + i, b);
        std::memcpy(block->data_start + i * ctx->sort_record_length, rec.data(), rec.size());
      }
      block->record_count = ctx->run_geometry.records_per_block;
      EXPECT_EQ(write_run_block(ctx, block), 0);
      ModelEntry entry;
      entry.key = keys[b] * 10;
      entry.id = Id{block->work_file->number, block->position};
      written.push_back(entry);
    }
    EXPECT_EQ(kzr0tep1(ctx), 0);
    // raw blocks hold c - 1 data entries each, in the order written
    const uint32_t d = ctx->run_geometry.index_entries_per_block - 1;
    std::vector<std::vector<ModelEntry>> raw;
    for (size_t i = 0; i < written.size(); i += d) {
      raw.emplace_back(written.begin() + i, written.begin() + std::min(written.size(), i + d));
    }
    return raw;
  }

  // The sorted index as the merge will read it: from the top block up the
  // links. Checks each block's layout on the way.
  std::vector<std::pair<uint64_t, Id>> read_sorted(SortContext* ctx) {
    std::vector<std::pair<uint64_t, Id>> out;
    WorkFileEntry* file = ctx->top_index_file;
    uint64_t position = ctx->top_index_position;
    uint32_t count = ctx->top_index_count;
    for (int blocks = 0; blocks < 100000 && file != nullptr; ++blocks) {
      std::string bytes = testenv::read_file(work_file_name(file));
      EXPECT_GE(bytes.size(), position + ctx->run_geometry.block_bytes);
      WorkFileEntry* next = nullptr;
      uint64_t next_position = 0;
      uint32_t next_count = 0;
      for (uint32_t i = 0; i < count; ++i) {
        alignas(8) uint8_t raw[64];
        std::memcpy(raw, bytes.data() + position + i * ctx->index_entry_size, ctx->index_entry_size);
        const auto* e = reinterpret_cast<const RunIndexEntry*>(raw);
        uint64_t key = runs_test::key_of(e->key);
        if (e->kind == 'x') {
          EXPECT_EQ(i, count - 1) << "a link ends its block";
          next = runs_work_file_by_number(ctx, e->work_file);
          next_position = e->position;
          next_count = e->count;
          // the link carries the lowest key of the block it names
          std::string linked = testenv::read_file(work_file_name(next));
          EXPECT_EQ(std::memcmp(linked.data() + next_position + sizeof(RunIndexEntry), e->key, 8), 0);
        } else {
          EXPECT_EQ(e->kind, 'd');
          EXPECT_EQ(e->where, 'u');
          out.push_back({key, Id{e->work_file, e->position}});
        }
      }
      file = next;
      position = next_position;
      count = next_count;
    }
    return out;
  }

  void check(SortContext* ctx, const std::vector<std::vector<ModelEntry>>& raw, const std::vector<Id>& expected) {
    auto sorted = read_sorted(ctx);
    ASSERT_EQ(sorted.size(), expected.size());
    for (size_t i = 1; i < sorted.size(); ++i) EXPECT_LE(sorted[i - 1].first, sorted[i].first) << i;
    for (size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i].second, expected[i]) << "entry " << i;
    size_t total = 0;
    for (const auto& block : raw) total += block.size();
    EXPECT_EQ(sorted.size(), total);
  }
};

std::vector<uint64_t> keys_with_ties(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint64_t> keys(n);
  for (auto& k : keys) k = random() % 7;  // many equal first keys
  return keys;
}

TEST_F(RunIndex, SortsWithTiesInTakingOrder) {
  Shape shape;
  shape.records_per_block = 16;  // 256-byte blocks: 6 entries per index block
  Request request(shape);
  SortContext* ctx = request.ctx;
  auto keys = keys_with_ties(40, 1);
  auto raw = write_blocks(ctx, keys);
  ASSERT_EQ(runs_prepare_index_pool(ctx), 0);
  ASSERT_EQ(kzr2idx1(ctx), 0);
  EXPECT_EQ(ctx->index_overflowed, 0);
  EXPECT_EQ(ctx->work_phase, 2u);
  Model model(ctx->index_pool_size, ctx->run_geometry.index_entries_per_block);
  auto expected = model.sort(raw);
  EXPECT_FALSE(model.overflowed);
  check(ctx, raw, expected);
  EXPECT_EQ(ctx->completed_blocks, nullptr);
}

TEST_F(RunIndex, OneFullRawBlockAndOneEntry) {
  for (size_t n : {size_t{1}, size_t{5}, size_t{6}, size_t{11}}) {
    SCOPED_TRACE(n);
    Shape shape;
    shape.records_per_block = 16;  // c = 6, d = 5
    Request request(shape);
    SortContext* ctx = request.ctx;
    std::vector<uint64_t> keys;
    for (size_t i = 0; i < n; ++i) keys.push_back(n - i);  // descending first keys
    auto raw = write_blocks(ctx, keys);
    ASSERT_EQ(runs_prepare_index_pool(ctx), 0);
    ASSERT_EQ(kzr2idx1(ctx), 0);
    Model model(ctx->index_pool_size, ctx->run_geometry.index_entries_per_block);
    check(ctx, raw, model.sort(raw));
  }
}

// Too little memory for every entry: second-level blocks are written and
// read back, and the result is the same index, tie for tie, as the chain
// procedure gives with a pool of that size.
TEST_F(RunIndex, OverflowWithTinyMemory) {
  struct Case {
    uint32_t records_per_block;
    size_t blocks;
    uint32_t seed;
  };
  uint64_t rewrites = 0;
  for (const Case& c : {Case{8, 30, 2}, Case{8, 64, 3}, Case{16, 80, 4}, Case{16, 25, 5}, Case{8, 200, 6}}) {
    SCOPED_TRACE(c.blocks);
    Shape shape;
    shape.records_per_block = c.records_per_block;
    shape.pool_limit = 4 << 20;
    Request request(shape);
    SortContext* ctx = request.ctx;
    auto keys = keys_with_ties(c.blocks, c.seed);
    auto raw = write_blocks(ctx, keys);
    // Leave room for the smallest pool the sizing accepts: q = 2 (q x d + 3
    // entries must be at least c + 3).
    const uint64_t e = ctx->index_entry_size;
    const uint64_t cpb = ctx->run_geometry.index_entries_per_block;
    const uint64_t node = (24 + e + 7) / 8 * 8;  // RunIndexNode: three words and the entry
    const uint64_t per_entry = node + 16;
    const uint64_t fixed = 3 * per_entry + 3 * sizeof(IndexBlockPlace) + (cpb * e + 7) / 8 * 8;
    const uint64_t want = fixed + 2 * ((cpb - 1) * per_entry + sizeof(IndexBlockPlace)) + 8;
    int64_t usable = pool_usable(ctx);
    ASSERT_GT(usable, static_cast<int64_t>(want + 64));
    ASSERT_NE(pool_alloc(ctx, POOL_SORT_WORK, (static_cast<uint64_t>(usable) - want) & ~uint64_t{7}), nullptr);
    ASSERT_GE(pool_usable(ctx), static_cast<int64_t>(want - 8)) << want;
    ASSERT_EQ(runs_prepare_index_pool(ctx), 0);
    EXPECT_EQ(ctx->index_pool_size, 2 * (cpb - 1) + 3);
    ASSERT_EQ(kzr2idx1(ctx), 0);
    ASSERT_EQ(ctx->index_overflowed, 1);
    ASSERT_EQ(kzr2idx2(ctx), 0);
    EXPECT_GT(ctx->index_overflow_writes, 0u);
    rewrites += ctx->index_overflow_rewrites;
    Model model(ctx->index_pool_size, ctx->run_geometry.index_entries_per_block);
    auto expected = model.sort(raw);
    EXPECT_TRUE(model.overflowed);
    check(ctx, raw, expected);
    EXPECT_EQ(ctx->header.result_code, 0);
  }
  EXPECT_GT(rewrites, 0u);  // kzr2idx2 met the overflow too
}

TEST_F(RunIndex, NotEnoughMemoryForThePool) {
  Shape shape;
  shape.pool_limit = 1 << 20;
  Request request(shape);
  SortContext* ctx = request.ctx;
  write_blocks(ctx, {3, 2, 1});
  int64_t usable = pool_usable(ctx);
  ASSERT_NE(pool_alloc(ctx, POOL_SORT_WORK, static_cast<uint64_t>(usable) - 200), nullptr);
  EXPECT_EQ(runs_prepare_index_pool(ctx), -1);
  EXPECT_TRUE(request.reported("An necessary Dravonix working area cannot be secured."));
  EXPECT_EQ(ctx->header.result_code, 50);
}

// A raw index block damaged on disk is refused, not followed.
TEST_F(RunIndex, DamagedRawIndexIsRefused) {
  Shape shape;
  shape.records_per_block = 16;
  Request request(shape);
  SortContext* ctx = request.ctx;
  write_blocks(ctx, keys_with_ties(12, 9));
  // the top block's second entry claims a block far beyond the file's end
  std::string path = work_file_name(ctx->top_index_file);
  std::string bytes = testenv::read_file(path);
  uint64_t at = ctx->top_index_position + ctx->index_entry_size + offsetof(RunIndexEntry, position);
  uint64_t far = uint64_t{1} << 40;
  bytes.replace(at, 8, reinterpret_cast<const char*>(&far), 8);
  testenv::write_file(path, bytes);
  ASSERT_EQ(runs_prepare_index_pool(ctx), 0);
  EXPECT_EQ(kzr2idx1(ctx), -1);
  EXPECT_TRUE(request.reported("Logical error occurred at Dravonix.(kzr2idx1-41)"));
}

}  // namespace
}  // namespace test_run_index
