// The input phase and run generation: kzr1main filling the sort area and
// switching to runs, replacement selection (kzr1rton, the tree builds and
// the drain) with the work-file layer replaced by a recorder of run blocks.
// The runs are also compared, record for record, with a plain model of the
// selection, so that every tie between equal keys goes the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/core/input_phase.h"
#include "engine/core/rungen/run_generation.h"
#include "engine/core/sort_test_support.h"
#include "engine/core/storage/storage_prep.h"
#include "engine/core/workfiles/run_index_raw.h"
#include "engine/core/workfiles/work_blocks.h"
#include "engine/core/workfiles/work_files.h"

namespace {

using sort_test::Request;

// --- the work-file layer, recorded -----------------------------------------

struct WrittenBlock {
  uint64_t run;                      // 0-based run the block belongs to
  std::vector<std::string> records;  // the records it carries, in order
};

struct Recorder {
  SortContext* ctx = nullptr;
  uint32_t per_block = 0;  // records a run block holds
  int prepare_calls = 0;
  bool refuse_blocks = false;
  std::vector<WrittenBlock> written;
  uint64_t run_of_next_write = UINT64_MAX;  // set by the end-of-input emulation
};
Recorder g_rec;

}  // namespace

int prepare_work(SortContext*) {
  g_rec.prepare_calls++;
  return 0;
}

RunBlockDescriptor* kzr0gbf1(SortContext* ctx) {
  if (g_rec.refuse_blocks) return nullptr;
  const uint64_t bytes = uint64_t{g_rec.per_block} * ctx->sort_record_length;
  auto* block = static_cast<RunBlockDescriptor*>(pool_alloc(ctx, POOL_REQUEST, sizeof(RunBlockDescriptor) + bytes));
  std::memset(block, 0, sizeof(*block));
  block->data_start = reinterpret_cast<uint8_t*>(block + 1);
  block->buffer_end = block->data_start + bytes;
  block->current = block->data_start;
  block->data_end = block->data_start;
  block->state = 'i';
  return block;
}

int write_run_block(SortContext* ctx, RunBlockDescriptor* block) {
  WrittenBlock w;
  if (g_rec.run_of_next_write != UINT64_MAX) {
    w.run = g_rec.run_of_next_write;
  } else {
    // A run that has just ended has been counted already; a block written
    // because it is full belongs to the run in progress.
    w.run = ctx->next_run_count == ctx->next_run_limit ? ctx->run_count - 1 : ctx->run_count;
  }
  for (uint32_t k = 0; k < block->record_count; k++)
    w.records.push_back(sort_test::record_of(ctx, block->data_start + uint64_t{k} * ctx->sort_record_length));
  g_rec.written.push_back(w);
  ctx->run_blocks_written++;
  return 0;
}

namespace {

// A sort area of n slots for 16-byte records with an 8-byte key, and a run
// block of `per_block` records.
struct RunArea {
  RunArea(Request& r, uint32_t n, uint32_t per_block) : ctx(r.ctx) {
    g_rec = Recorder{};
    g_rec.ctx = ctx;
    g_rec.per_block = per_block;
    sort_test::use_key_records(ctx, 16, 8);
    ctx->slot_count = n;
    ctx->records_per_work_block = per_block;
    ctx->run_geometry.records_per_block = per_block;
    ctx->next_run_limit = next_run_limit_for(n, per_block);
    ctx->slot_keys = static_cast<SortKeyEntry*>(pool_alloc(ctx, POOL_SORT_WORK, uint64_t{n} * sizeof(SortKeyEntry)));
    ctx->slot_pointers = reinterpret_cast<SortSlot**>(ctx->slot_keys);
    ctx->sort_area = static_cast<SortSlot*>(pool_alloc(ctx, POOL_SORT_WORK, uint64_t{n} * sort_slot_stride(ctx)));
    ctx->next_slot = ctx->sort_area;
    ctx->input_block_proc = kzr1main;
  }

  // Hands records to the input phase in blocks of `per_input_block`.
  void feed(const std::vector<std::string>& records, size_t per_input_block = 37) {
    for (size_t at = 0; at < records.size(); at += per_input_block) {
      size_t count = std::min(per_input_block, records.size() - at);
      std::string data;
      for (size_t k = 0; k < count; k++) data += records[at + k];
      RunBlockDescriptor block{};
      block.data_start = reinterpret_cast<uint8_t*>(data.data());
      block.current = block.data_start;
      block.data_end = block.data_start + data.size();
      block.buffer_end = block.data_end;
      block.record_count = static_cast<uint32_t>(count);
      RunBlockDescriptor* back = ctx->input_block_proc(ctx, &block);
      ASSERT_EQ(back->status, 0);
      ASSERT_EQ(back->record_count, 0u);
    }
  }

  // The end of run generation as the end of input does it: drain the run in
  // progress, then the next-run list as a last run.
  void finish() {
    ASSERT_EQ(ctx->runs_started, 1);
    const uint64_t current_run = ctx->run_count;
    ctx->run_count++;
    g_rec.run_of_next_write = current_run;
    ASSERT_EQ(drain_replacement_tree(ctx, uint64_t{ctx->slot_count} - 1 - ctx->next_run_count), 0);
    if (ctx->run_block->record_count != 0) {
      write_run_block(ctx, ctx->run_block);
      ctx->run_block = kzr0gbf1(ctx);
    }
    ctx->sort_area = ctx->next_run_list;
    g_rec.run_of_next_write = current_run + 1;
    if (ctx->next_run_count > 1) {
      ctx->run_count++;
      rebuild_tree_from_next_run(ctx);
      ASSERT_EQ(drain_replacement_tree(ctx, uint64_t{ctx->next_run_count} - 1), 0);
      write_run_block(ctx, ctx->run_block);
    } else if (ctx->next_run_count == 1) {
      ctx->run_count++;
      std::memcpy(ctx->run_block->current, ctx->next_run_list->record, ctx->sort_record_length);
      ctx->run_block->record_count = 1;
      write_run_block(ctx, ctx->run_block);
    }
  }

  // Runs as written: run number -> records in order.
  std::map<uint64_t, std::vector<std::string>> runs() const {
    std::map<uint64_t, std::vector<std::string>> out;
    for (const auto& b : g_rec.written) {
      EXPECT_FALSE(b.records.empty()) << "an empty run block was written";
      auto& run = out[b.run];
      run.insert(run.end(), b.records.begin(), b.records.end());
    }
    return out;
  }

  SortContext* ctx;
};

// 16-byte records: an 8-byte key, then the input position.
std::string record(uint64_t key, uint64_t position) {
  std::string r(16, '\0');
  for (int i = 0; i < 8; i++) r[i] = static_cast<char>(key >> (8 * (7 - i)));
  std::memcpy(r.data() + 8, &position, 8);
  return r;
}
std::string key_of(const std::string& r) { return r.substr(0, 8); }
uint64_t position_of(const std::string& r) {
  uint64_t p;
  std::memcpy(&p, r.data() + 8, 8);
  return p;
}

std::vector<std::string> make_input(const std::string& kind, uint64_t count, uint32_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<std::string> out;
  for (uint64_t i = 0; i < count; i++) {
    uint64_t key = 0;
    if (kind == "random") key = rng() % 1000000;
    if (kind == "ascending") key = i;
    if (kind == "descending") key = count - i;
    if (kind == "fewkeys") key = rng() % 5;
    out.push_back(record(key, i));
  }
  return out;
}

// Every run ascends, and the runs together hold exactly the input.
void expect_valid_runs(const std::map<uint64_t, std::vector<std::string>>& runs,
                       const std::vector<std::string>& input) {
  std::vector<std::string> all;
  for (const auto& [number, records] : runs) {
    for (size_t k = 1; k < records.size(); k++)
      ASSERT_LE(key_of(records[k - 1]), key_of(records[k])) << "run " << number << " at " << k;
    all.insert(all.end(), records.begin(), records.end());
  }
  std::vector<std::string> expected = input;
  std::sort(all.begin(), all.end());
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(all, expected);
}

TEST(RunGeneration, RandomInputGivesRunsOfAboutTwiceTheSlots) {
  for (uint32_t n : {200u, 201u}) {
    Request r;
    RunArea s(r, n, 10);
    const auto input = make_input("random", 20000, n);
    s.feed(input);
    s.finish();
    const auto runs = s.runs();
    expect_valid_runs(runs, input);
    // Every run but the last two (drained at the end) is about 2n long.
    ASSERT_GE(runs.size(), 4u);
    uint64_t total = 0;
    uint64_t counted = 0;
    for (const auto& [number, records] : runs) {
      if (number + 2 >= runs.size()) continue;
      total += records.size();
      counted++;
    }
    const double average = static_cast<double>(total) / static_cast<double>(counted);
    EXPECT_GT(average, 1.6 * n) << n;
    EXPECT_LT(average, 2.4 * n) << n;
    EXPECT_EQ(r.ctx->run_count, runs.size());
    EXPECT_EQ(g_rec.prepare_calls, 1);
  }
}

TEST(RunGeneration, AscendingInputIsOneRun) {
  Request r;
  RunArea s(r, 64, 8);
  const auto input = make_input("ascending", 5000, 1);
  s.feed(input);
  EXPECT_EQ(r.ctx->next_run_count, 0u);
  s.finish();
  const auto runs = s.runs();
  EXPECT_EQ(runs.size(), 1u);
  expect_valid_runs(runs, input);
}

TEST(RunGeneration, DescendingInputEndsEachRunAtTheLimit) {
  Request r;
  RunArea s(r, 50, 10);
  const uint32_t limit = r.ctx->next_run_limit;
  EXPECT_EQ(limit, 50u - (11u - 2u));
  const auto input = make_input("descending", 3000, 1);
  s.feed(input);
  s.finish();
  const auto runs = s.runs();
  expect_valid_runs(runs, input);
  for (const auto& [number, records] : runs) {
    if (number + 2 >= runs.size()) continue;
    EXPECT_EQ(records.size(), limit) << "run " << number;
  }
}

TEST(RunGeneration, EqualKeysGoStraightIntoTheRunInInputOrder) {
  // The area is filled with one key; every later record with that key is
  // equal to the record written last and follows it in input order.
  Request r;
  RunArea s(r, 16, 4);
  std::vector<std::string> input;
  for (uint64_t i = 0; i < 300; i++) input.push_back(record(7, i));
  s.feed(input);
  s.finish();
  const auto runs = s.runs();
  ASSERT_EQ(runs.size(), 1u);
  const auto& run = runs.begin()->second;
  // After the first winner, records 16.. come in input order.
  std::vector<uint64_t> later;
  for (const auto& rec : run) {
    if (position_of(rec) >= 16) later.push_back(position_of(rec));
  }
  ASSERT_EQ(later.size(), 300u - 16u);
  EXPECT_TRUE(std::is_sorted(later.begin(), later.end()));
  EXPECT_EQ(position_of(run[1]), 16u);
}

TEST(RunGeneration, ABlockFullWhenTheRunEndsIsWrittenOnce) {
  Request r;
  RunArea s(r, 20, 5);
  r.ctx->next_run_limit = 5;  // each run of the descending input fills one block exactly
  const auto input = make_input("descending", 400, 1);
  s.feed(input);
  s.finish();
  const auto runs = s.runs();  // also checks that no empty block was written
  expect_valid_runs(runs, input);
  for (const auto& b : g_rec.written) {
    if (b.run + 2 >= runs.size()) continue;
    EXPECT_EQ(b.records.size(), 5u);
  }
}

TEST(RunGeneration, FewKeysAndBothTreeShapes) {
  for (uint32_t n : {7u, 8u, 2u, 3u}) {
    Request r;
    RunArea s(r, n, 3);
    const auto input = make_input("fewkeys", 500, n);
    s.feed(input);
    s.finish();
    expect_valid_runs(s.runs(), input);
  }
}

TEST(RunGeneration, TreeLeavesCoverTheUpperHalf) {
  for (uint32_t n : {9u, 10u}) {
    Request r;
    RunArea s(r, n, 4);
    // Exactly n records: the area is full, nothing is switched yet.
    auto input = make_input("random", n, 3);
    s.feed(input, n);
    EXPECT_EQ(r.ctx->runs_started, 0);
    EXPECT_EQ(g_rec.prepare_calls, 0);
    EXPECT_EQ(r.ctx->slots_used, n);
    // One record more starts run generation at that record.
    s.feed({record(500000, n)});
    EXPECT_EQ(r.ctx->runs_started, 1);
    EXPECT_EQ(g_rec.prepare_calls, 1);
    EXPECT_EQ(r.ctx->input_block_proc, &kzr1rton);

    // Rebuild over the whole area and look at the tree.
    r.ctx->run_block = kzr0gbf1(r.ctx);
    build_replacement_tree(r.ctx);
    std::vector<bool> leaf_used(n, false);
    std::string lowest;
    for (uint32_t k = 0; k < n; k++) {
      ASSERT_NE(r.ctx->slot_keys[k].slot, nullptr) << "node " << k;
      auto* slot = reinterpret_cast<SortSlot*>(reinterpret_cast<uint8_t*>(r.ctx->sort_area) + k * sort_slot_stride(r.ctx));
      ASSERT_GE(slot->link.leaf, n / 2);
      ASSERT_LT(slot->link.leaf, n);
      leaf_used[slot->link.leaf] = true;
      std::string key = key_of(sort_test::record_of(r.ctx, slot->record));
      if (lowest.empty() || key < lowest) lowest = key;
    }
    for (uint32_t k = n / 2; k < n; k++) EXPECT_TRUE(leaf_used[k]) << "leaf " << k;
    EXPECT_EQ(key_of(sort_test::record_of(r.ctx, r.ctx->slot_keys[0].slot->record)), lowest);
    EXPECT_EQ(r.ctx->run_block->record_count, 1u);
  }
}

// --- the replacement selection, done the plain way --------------------------
//
// A plain model over (key, input position) records: the tree of losers as a
// node array of slot numbers, the link words as leaf numbers, the next-run
// list as a list whose front is its head. Its runs must equal the engine's
// record for record, so every tie goes the same way (which of two equal
// records climbs, where an equal record joins the run).
class SelectionModel {
 public:
  SelectionModel(uint32_t n, uint32_t limit) : n_(n), limit_(limit), node_(n, kEmpty), leaf_(n, 0), rec_(n) {}

  std::vector<std::vector<std::string>> run(const std::vector<std::string>& input) {
    size_t at = 0;
    for (uint32_t s = 0; s < n_ && at < input.size(); ++s) rec_[s] = input[at++];
    if (at < input.size()) {
      std::vector<uint32_t> all(n_);
      for (uint32_t s = 0; s < n_; ++s) all[s] = s;
      build(all);
    }
    for (; at < input.size(); ++at) take(input[at]);
    // End of input: drain the run in progress, then the next-run list.
    drain(n_ - 1 - static_cast<uint32_t>(waiting_.size()));
    if (!waiting_.empty()) {
      std::vector<uint32_t> list(waiting_.begin(), waiting_.end());
      waiting_.clear();
      runs_.emplace_back();
      build(list);
      drain(static_cast<uint32_t>(list.size()) - 1);
    }
    return runs_;
  }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;

  bool higher(uint32_t a, uint32_t b) const { return key_of(rec_[a]) > key_of(rec_[b]); }
  void write(uint32_t slot) { runs_.back().push_back(rec_[slot]); }

  void build(const std::vector<uint32_t>& slots) {
    const uint32_t n = static_cast<uint32_t>(slots.size());
    for (uint32_t k = 0; k < n / 2; ++k) node_[k] = kEmpty;
    size_t i = 0;
    uint32_t leaf = n / 2;
    if (n % 2 == 1) {
      leaf_[slots[0]] = leaf;
      node_[leaf++] = slots[i++];
    }
    for (; i < n; i += 2, ++leaf) {
      uint32_t s = slots[i];
      uint32_t t = slots[i + 1];
      leaf_[s] = leaf_[t] = leaf;
      uint32_t climber = higher(s, t) ? t : s;
      node_[leaf] = higher(s, t) ? s : t;
      for (uint32_t k = leaf / 2;; k /= 2) {
        if (node_[k] == kEmpty) {
          node_[k] = climber;
          break;
        }
        if (higher(climber, node_[k])) std::swap(climber, node_[k]);
      }
    }
    if (runs_.empty()) runs_.emplace_back();
    write(node_[0]);
  }

  uint32_t first_filled(uint32_t k) const {
    while (k >= 1 && node_[k] == kEmpty) k /= 2;
    return k;
  }

  void replay(uint32_t k, uint32_t candidate) {
    for (k = first_filled(k); k >= 1; k = first_filled(k / 2)) {
      if (higher(candidate, node_[k])) std::swap(candidate, node_[k]);
    }
    node_[0] = candidate;
  }

  // The winner leaves the tree: the first filled node from its leaf up
  // gives its record, which replays from that node's parent.
  bool refill(uint32_t winner) {
    uint32_t k = first_filled(leaf_[winner]);
    if (k == 0) return false;
    uint32_t candidate = node_[k];
    node_[k] = kEmpty;
    replay(k / 2, candidate);
    return true;
  }

  void take(const std::string& record) {
    const uint32_t slot = node_[0];
    const std::string last = runs_.back().back();
    rec_[slot] = record;
    if (key_of(record) == key_of(last)) return write(slot);
    if (key_of(record) > key_of(last)) {
      replay(leaf_[slot], slot);
      return write(node_[0]);
    }
    waiting_.push_front(slot);
    node_[0] = kEmpty;
    if (waiting_.size() < limit_) {
      ASSERT_TRUE(refill(slot));
      return write(node_[0]);
    }
    waiting_.clear();
    runs_.emplace_back();
    std::vector<uint32_t> all(n_);
    for (uint32_t s = 0; s < n_; ++s) all[s] = s;
    build(all);
  }

  void drain(uint32_t m) {
    for (uint32_t i = 0; i < m; ++i) {
      ASSERT_TRUE(refill(node_[0]));
      write(node_[0]);
    }
  }

  uint32_t n_;
  uint32_t limit_;
  std::vector<uint32_t> node_;  // node -> slot
  std::vector<uint32_t> leaf_;  // slot -> leaf node (link word)
  std::vector<std::string> rec_;
  std::list<uint32_t> waiting_;
  std::vector<std::vector<std::string>> runs_;
};

TEST(RunGeneration, RunsEqualThePlainSelectionTieForTie) {
  struct Case {
    const char* input;
    uint32_t n;
    uint32_t per_block;
    uint64_t count;
  };
  const Case cases[] = {
      {"fewkeys", 7, 3, 600},  {"fewkeys", 8, 4, 600},     {"fewkeys", 33, 5, 3000},
      {"random", 16, 4, 2000}, {"descending", 9, 3, 400}, {"fewkeys", 2, 2, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " n=" + std::to_string(c.n));
    Request r;
    RunArea s(r, c.n, c.per_block);
    const auto input = make_input(c.input, c.count, c.n);
    SelectionModel model(c.n, r.ctx->next_run_limit);
    const auto expected = model.run(input);
    if (HasFatalFailure()) return;
    s.feed(input);
    s.finish();
    const auto runs = s.runs();
    ASSERT_EQ(runs.size(), expected.size());
    size_t i = 0;
    for (const auto& [number, records] : runs) {
      EXPECT_EQ(records, expected[i]) << "run " << number;
      ++i;
    }
    // Every run begins in a block of its own, and only its last block is short.
    for (size_t b = 0; b + 1 < g_rec.written.size(); ++b) {
      if (g_rec.written[b].run == g_rec.written[b + 1].run) {
        EXPECT_EQ(g_rec.written[b].records.size(), c.per_block) << "block " << b;
      }
    }
  }
}

TEST(RunGeneration, DrainReportsMissingRecords) {
  Request r;
  RunArea s(r, 8, 4);
  s.feed(make_input("random", 9, 5));
  // 8 records in the tree, one written: 7 can still come, 3 more are missing.
  EXPECT_EQ(drain_replacement_tree(r.ctx, 10), 3);
}

TEST(RunGeneration, NoFreshBlockFailsTheInputBlock) {
  Request r;
  RunArea s(r, 8, 2);
  auto input = make_input("random", 8, 5);
  s.feed(input, 8);
  g_rec.refuse_blocks = true;
  std::string data = record(1, 100);
  RunBlockDescriptor block{};
  block.data_start = reinterpret_cast<uint8_t*>(data.data());
  block.current = block.data_start;
  block.data_end = block.data_start + data.size();
  block.record_count = 1;
  EXPECT_EQ(r.ctx->input_block_proc(r.ctx, &block)->status, -1);
}

// --- input-side selection in front of the slots ------------------------------

std::vector<uint64_t> g_numbers;
int64_t drop_odd_keys(SortContext*, const uint8_t* rec, const SelectionTable*, uint32_t, uint64_t number) {
  g_numbers.push_back(number);
  return (rec[7] & 1) != 0 ? 16 : 0;
}

TEST(InputPhase, SelectionDropsAndCountsIncludingATrailingDrop) {
  Request r;
  RunArea s(r, 100, 4);
  r.ctx->select_on = 1;
  r.ctx->select_input = drop_odd_keys;
  FileControlBlock file{};
  std::string data;
  for (uint64_t k : {2, 3, 4, 5, 7, 9}) data += record(k, k);
  RunBlockDescriptor block{};
  block.data_start = reinterpret_cast<uint8_t*>(data.data());
  block.current = block.data_start;
  block.data_end = block.data_start + data.size();
  block.record_count = 6;
  block.input_file = &file;
  RunBlockDescriptor* back = kzr1main(r.ctx, &block);
  EXPECT_EQ(back->status, 0);
  EXPECT_EQ(back->record_count, 0u);
  EXPECT_EQ(back->current, back->data_end);
  EXPECT_EQ(r.ctx->slots_used, 2u);
  EXPECT_EQ(r.ctx->dropped_by_select, 4u);
  EXPECT_EQ(file.record_counter, 6u);
  EXPECT_EQ(g_numbers, (std::vector<uint64_t>{1, 2, 3, 4, 5, 6}));  // numbered before every call
}

int64_t failing_put(SortContext*, const uint8_t*, uint8_t*) { return -1; }

TEST(InputPhase, AFailedPutKeepsTheSlotPosition) {
  Request r;
  RunArea s(r, 10, 4);
  s.feed(make_input("random", 3, 1), 3);
  r.ctx->put_record = failing_put;
  std::string data = record(1, 1);
  RunBlockDescriptor block{};
  block.data_start = reinterpret_cast<uint8_t*>(data.data());
  block.current = block.data_start;
  block.data_end = block.data_start + data.size();
  block.record_count = 1;
  EXPECT_EQ(kzr1main(r.ctx, &block)->status, -1);
  EXPECT_EQ(r.ctx->slots_used, 3u);
  EXPECT_EQ(block.current, block.data_start);
}

}  // namespace
