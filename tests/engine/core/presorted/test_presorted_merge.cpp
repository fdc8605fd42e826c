// The merge of pre-sorted inputs at the core: the run set-up's figures
// (kzr1mprg), the record chain's order, the merge steps and movers driven by
// a small test driver that hands each input to the merge in blocks of a few
// records and collects the delivered output blocks, the sequence check, and
// the survivors of equal keys under suppression with and without a
// first/last choice.
//
// Test records are fixed records; their first `key` bytes are the key. The
// test put routine writes the SortRecord as an ascending character key
// would (the key bytes reversed), below it the 8-byte sequence number when
// a first/last choice is given, and behind the image a copy of the record,
// which one copy entry of the key table restores on output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/context/request_codes.h"
#include "engine/core/presorted/presorted_internal.h"
#include "engine/core/presorted/presorted_merge.h"
#include "engine/core/sort_test_support.h"

namespace test_presorted_merge {
namespace {

using sort_test::Request;

constexpr uint64_t kDescriptor = sizeof(RunBlockDescriptor);
static_assert(kDescriptor == 160, "the figures below assume the 64-bit descriptor");

struct TestForm {
  uint32_t key = 0;
  bool sequence = false;
};
TestForm g_form;

int64_t put_keyed(SortContext* ctx, const uint8_t* record, uint8_t* destination) {
  ctx->record_sequence++;
  uint32_t low = 0;
  if (g_form.sequence) {
    std::memcpy(destination, &ctx->record_sequence, 8);
    low = 8;
  }
  for (uint32_t i = 0; i < g_form.key; ++i) destination[low + i] = record[g_form.key - 1 - i];
  std::memset(destination + low + g_form.key, 0, ctx->key_image_length - low - g_form.key);
  std::memcpy(destination + ctx->key_image_length, record, ctx->record_length);
  return ctx->record_length;
}

int32_t restore_copy(SortContext*, uint8_t* out, const uint8_t* image, uint32_t length, uint8_t, KeyExtra) {
  std::memcpy(out, image, length);
  return static_cast<int32_t>(length);
}

// A merge request of fixed records of `length` bytes with a `key`-byte key
// over `inputs` inputs; records pass through the caller on both sides
// unless `files` (then blocks are of the full size).
struct Merge {
  Merge(Request& r, uint32_t inputs, uint32_t length, uint32_t key, bool sequence = false) : ctx(r.ctx) {
    g_form.key = key;
    g_form.sequence = sequence;
    ctx->function = 'm';
    ctx->attributes.record_form = 'f';
    ctx->record_length = length;
    ctx->given_record_length = length;
    ctx->output_record_length = length;
    ctx->merge_input_count = inputs;
    ctx->key_image_length = ((sequence ? 8 : 0) + key + 3) & ~3u;
    ctx->sort_record_length = (ctx->key_image_length + length + 3) & ~3u;
    ctx->first_last_given = sequence ? 1 : 0;
    table = static_cast<KeyTable*>(pool_alloc(ctx, POOL_REQUEST, sizeof(KeyTable) + sizeof(KeyDescriptor)));
    std::memset(static_cast<void*>(table), 0, sizeof(KeyTable) + sizeof(KeyDescriptor));
    table->count = 1;
    table->entries[0].field_offset = 0;
    table->entries[0].image_offset = ctx->key_image_length;
    table->entries[0].length = length;
    table->entries[0].type = 236;
    table->entries[0].restore = restore_copy;
    ctx->key_table = table;
    ctx->keys_given = 1;
    ctx->input_by_caller = 1;
    ctx->output_by_caller = 1;
  }

  int setup() {
    if (kzr1mprg(ctx) != 0) return -1;
    ctx->put_record = put_keyed;  // the test form instead of the real fixed put routine
    return 0;
  }

  // Narrows the output block to `records` records, so that the merge has
  // to deliver it several times.
  void small_output(uint32_t records) {
    RunBlockDescriptor* out = ctx->output_block;
    out->buffer_end = out->data_start + uint64_t{records} * ctx->output_record_length;
  }

  // Runs the merge: input k is given in blocks of at most `per_block`
  // records. Returns what the merge delivered, or "FAILED" when a step
  // answered -1.
  std::string run(const std::vector<std::string>& inputs, uint32_t per_block) {
    MergeControl* mc = ctx->merge_slots;
    std::vector<size_t> taken(inputs.size(), 0);
    std::string output;
    for (int guard = 0; guard < 100000; ++guard) {
      mc->input_block = nullptr;
      if (mc->input_wanted == 1) {
        const uint32_t k = mc->input_number;
        const std::string& data = inputs[k];
        if (taken[k] < data.size()) {
          RunBlockDescriptor* block = mc->refill_block != nullptr ? mc->refill_block : merge_take_free_block(ctx);
          EXPECT_NE(block, nullptr);
          if (block == nullptr) return "NO BLOCK";
          const size_t bytes = std::min<size_t>(data.size() - taken[k], uint64_t{per_block} * ctx->record_length);
          std::memcpy(block->data_start, data.data() + taken[k], bytes);
          taken[k] += bytes;
          block->current = block->data_start;
          block->data_end = block->data_start + bytes;
          block->record_count = static_cast<uint32_t>(bytes / ctx->record_length);
          mc->input_block = block;
        }
      }
      mc->output_given_back = mc->output_delivered;
      if (ctx->merge_step_proc(ctx) != 0) return "FAILED";
      RunBlockDescriptor* out = mc->output_delivered;
      if (out == nullptr) continue;
      if (out->record_count != 0) {
        output.append(reinterpret_cast<const char*>(out->data_start), out->data_end - out->data_start);
        deliveries++;
        continue;
      }
      EXPECT_EQ(mc->input_wanted, 0) << "an empty block while input is wanted";
      return output;
    }
    ADD_FAILURE() << "the merge did not end";
    return "LOOPED";
  }

  SortContext* ctx;
  KeyTable* table = nullptr;
  int deliveries = 0;
};

TEST(MergeSetup, BlockSizesAndRoutines) {
  struct Row {
    const char* name;
    char form;
    uint32_t r, o;
    bool by_caller;
    uint64_t input, output;
    MoveRecordFn mover;
  };
  const Row rows[] = {
      {"fixed, whole records of 1 MiB", 'f', 100, 100, false, 1048500, 1048500, merge_move_fixed},
      {"fixed, output shorter", 'f', 100, 80, false, 1048500, 1048560, merge_move_fixed},
      {"fixed, a record above 1 MiB", 'f', 2000000, 2000000, false, 2000000, 2000000, merge_move_fixed},
      {"variable, all of the data", 'v', 100, 100, false, 1048576, 1048576, merge_move_variable},
      {"text, all of the data", 'r', 100, 100, false, 1048576, 1048576, merge_move_text},
      {"variable, one record a block both sides", 'v', 10, 12, true, 16, 16, merge_move_variable},
      {"fixed, one record a block both sides", 'f', 10, 10, true, 10, 10, merge_move_fixed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Request r;
    Merge m(r, 3, row.r, 4);
    SortContext* ctx = r.ctx;
    ctx->attributes.record_form = static_cast<uint8_t>(row.form);
    ctx->output_record_length = row.o;
    ctx->input_by_caller = ctx->output_by_caller = row.by_caller ? 1 : 0;
    ASSERT_EQ(kzr1mprg(ctx), 0) << r.messages();
    EXPECT_EQ(ctx->block_records, row.input);
    EXPECT_EQ(ctx->block_size, row.output);
    EXPECT_EQ(ctx->move_output_record, row.mover);
    EXPECT_EQ(ctx->merge_step_proc, kzr4mgpr);
    EXPECT_EQ(ctx->merge_fetch, merge_next_record);
    if (row.form == 'r') {
      EXPECT_EQ(ctx->text_block_limit, 1048576u - row.r);
    }
    // One output block and one block per input; the output block ends at
    // the output size, the input blocks at the input size.
    RunBlockDescriptor* out = ctx->output_block;
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(static_cast<uint64_t>(out->buffer_end - out->data_start), row.output);
    int free_blocks = 0;
    for (RunBlockDescriptor* b = ctx->free_blocks; b != nullptr; b = b->next, ++free_blocks)
      EXPECT_EQ(static_cast<uint64_t>(b->buffer_end - b->data_start), row.input);
    EXPECT_EQ(free_blocks, 3);
    const MergeControl* mc = ctx->merge_slots;
    EXPECT_EQ(mc->input_wanted, 1);
    EXPECT_EQ(mc->input_number, 0u);
    EXPECT_EQ(mc->output_delivered, out);
    EXPECT_EQ(mc->input_block, nullptr);
  }
}

TEST(MergeSetup, NodesAndTheCurrentRecordByEqualKeyMode) {
  struct Row {
    uint8_t mode;
    uint8_t check;
    uint8_t first_last;
    MoveRecordFn mover;
    bool zero_current;
  };
  const Row rows[] = {
      {SUMMODE_NONE, 0, 0, merge_move_fixed, true},
      {SUMMODE_NONE, 1, 0, kzr4outc, true},
      {SUMMODE_SUPPRESS, 0, 0, kzr4otcp, false},
      {SUMMODE_SUPPRESS, 0, FIRSTLAST_FIRST, kzr4otcp, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.mode) * 100 + row.check * 10 + (row.first_last != 0));
    Request r;
    Merge m(r, 4, 8, 4, row.first_last != 0);
    SortContext* ctx = r.ctx;
    ctx->summation_mode = row.mode;
    ctx->check_level_bit1 = row.check;
    ctx->first_last = row.first_last;
    ASSERT_EQ(kzr1mprg(ctx), 0) << r.messages();
    EXPECT_EQ(ctx->move_output_record, row.mover);
    int free_nodes = 0;
    for (MergeNode* n = ctx->merge_free; n != nullptr; n = n->next) ++free_nodes;
    // n + 1 nodes: without equal-key handling one is the (all-zero) current
    // record from the start.
    EXPECT_EQ(free_nodes, row.zero_current ? 4 : 5);
    if (row.zero_current) {
      ASSERT_NE(ctx->merge_current, nullptr);
      const std::vector<uint8_t> zeros(ctx->sort_record_length, 0);
      EXPECT_EQ(std::memcmp(ctx->merge_current->record, zeros.data(), zeros.size()), 0);
    } else {
      EXPECT_EQ(ctx->merge_current, nullptr);
    }
    EXPECT_EQ(ctx->merge_first_copy != nullptr, row.first_last == FIRSTLAST_FIRST);
    EXPECT_EQ(ctx->merge_chain_length, 0u);
  }
}

TEST(MergeSetup, RefusalsBeforeAnythingIsRead) {
  {
    // Blocks that cannot hold one record: the memory shared by 9 blocks is
    // below 300 MB each (the SortRecords keep only a short key, so the
    // nodes are small).
    Request r;
    Merge m(r, 8, 300000000, 4);
    r.ctx->sort_record_length = 16;
    r.ctx->input_by_caller = r.ctx->output_by_caller = 0;
    EXPECT_EQ(kzr1mprg(r.ctx), -1);
    EXPECT_EQ(r.ctx->header.result_code, 50);
    EXPECT_TRUE(r.reported("An necessary Dravonix working area cannot be secured.")) << r.messages();
  }
  {
    // An output group with features of its own needs a block of its own,
    // and none was reserved.
    Request r;
    Merge m(r, 2, 8, 4);
    SortContext* ctx = r.ctx;
    ctx->output_by_caller = 0;
    auto* group = r.alloc<FileGroup>(sizeof(FileGroup));
    auto* file = r.alloc<FileControlBlock>(sizeof(FileControlBlock));
    std::memset(static_cast<void*>(group), 0, sizeof(FileGroup));
    std::memset(static_cast<void*>(file), 0, sizeof(FileControlBlock));
    group->file = group->file_list = file;
    group->reconstruction_table = reinterpret_cast<ReconstructionTable*>(group);  // present, never read
    ctx->output_group = group;
    ctx->extra_output_count = 0;
    EXPECT_EQ(kzr1mprg(ctx), -1);
    EXPECT_EQ(ctx->header.result_code, 250);
    EXPECT_TRUE(r.reported("Logical error occurred at Dravonix.(kzr23prg-115)")) << r.messages();
  }
  {
    // The same group with its block reserved gets one of the full size;
    // a plain group writes the engine's output block.
    Request r;
    Merge m(r, 2, 8, 4);
    SortContext* ctx = r.ctx;
    ctx->output_by_caller = 0;
    auto* groups = r.alloc<FileGroup>(2 * sizeof(FileGroup));
    auto* files = r.alloc<FileControlBlock>(2 * sizeof(FileControlBlock));
    std::memset(static_cast<void*>(groups), 0, 2 * sizeof(FileGroup));
    std::memset(static_cast<void*>(files), 0, 2 * sizeof(FileControlBlock));
    groups[0].next = &groups[1];
    groups[0].file = &files[0];
    groups[1].file = &files[1];
    groups[1].selection_table = reinterpret_cast<SelectionTable*>(&groups[1]);  // present, never read
    ctx->output_group = groups;
    ctx->extra_output_count = 1;
    ASSERT_EQ(kzr1mprg(ctx), 0) << r.messages();
    EXPECT_EQ(files[0].io_block, ctx->output_block);
    ASSERT_NE(files[1].io_block, nullptr);
    EXPECT_NE(files[1].io_block, ctx->output_block);
    EXPECT_EQ(files[1].io_block->output_group, &groups[1]);
    EXPECT_EQ(static_cast<uint64_t>(files[1].io_block->buffer_end - files[1].io_block->data_start), 1048576u);
  }
}

TEST(MergeChain, HeadsComeInKeyThenInputOrder) {
  // The chain against a reference: equal keys by input number, and an
  // inserted record that ties with the head goes behind it when its input
  // number is higher.
  Request r;
  Merge m(r, 6, 4, 4);
  ASSERT_EQ(m.setup(), 0);
  SortContext* ctx = r.ctx;
  std::mt19937 random(7);
  std::vector<std::vector<uint8_t>> store(6, std::vector<uint8_t>(merge_node_stride(ctx)));
  auto node = [&](uint32_t input, uint8_t key) {
    auto* n = reinterpret_cast<MergeNode*>(store[input].data());
    n->input = input;
    std::memset(n->record, 0, ctx->sort_record_length);
    n->record[3] = key;  // the most significant image byte
    return n;
  };
  std::vector<std::pair<uint8_t, uint32_t>> live;
  for (uint32_t i = 0; i < 6; ++i) {
    const uint8_t key = static_cast<uint8_t>(random() % 3);
    merge_chain_insert(ctx, node(i, key));
    live.emplace_back(key, i);
  }
  for (int round = 0; round < 500; ++round) {
    std::sort(live.begin(), live.end());
    MergeNode* head = merge_chain_head(ctx);
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(head->record[3], live.front().first) << round;
    ASSERT_EQ(head->input, live.front().second) << round;
    merge_chain_take_head(ctx);
    const uint32_t input = head->input;
    live.erase(live.begin());
    if (round % 7 == 6) continue;  // that input ends
    if (live.size() < 2) break;
    const uint8_t key = static_cast<uint8_t>(head->record[3] + random() % 2);
    merge_chain_insert(ctx, node(input, key));
    live.emplace_back(key, input);
  }
  while (!live.empty()) {
    std::sort(live.begin(), live.end());
    MergeNode* head = merge_chain_head(ctx);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->input, live.front().second);
    merge_chain_take_head(ctx);
    live.erase(live.begin());
  }
  EXPECT_EQ(merge_chain_head(ctx), nullptr);
  EXPECT_EQ(ctx->merge_chain_length, 0u);
}

TEST(MergeSteps, MergesLikeAStableSortOfTheInputs) {
  // Random sorted inputs, given in blocks of 1 to 4 records, merged into
  // output blocks of 1 to 5 records: the output is every record in key
  // order, equal keys by input number, then by position in the input.
  std::mt19937 random(11);
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE(trial);
    const uint32_t n = 1 + random() % 5;
    std::vector<std::string> inputs(n);
    std::vector<std::tuple<char, uint32_t, uint32_t, std::string>> all;
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t count = random() % 9;  // some inputs are empty
      std::vector<char> keys;
      for (uint32_t i = 0; i < count; ++i) keys.push_back(static_cast<char>('a' + random() % 4));
      std::sort(keys.begin(), keys.end());
      for (uint32_t i = 0; i < count; ++i) {
        const std::string record = std::string(1, keys[i]) + static_cast<char>('0' + k) + static_cast<char>('0' + i / 10) +
                                   static_cast<char>('0' + i % 10);
        inputs[k] += record;
        all.emplace_back(keys[i], k, i, record);
      }
    }
    std::sort(all.begin(), all.end());
    std::string expected;
    for (const auto& entry : all) expected += std::get<3>(entry);

    Request r;
    Merge m(r, n, 4, 1);
    ASSERT_EQ(m.setup(), 0);
    m.small_output(1 + random() % 5);
    EXPECT_EQ(m.run(inputs, 1 + random() % 4), expected) << r.messages();
    EXPECT_EQ(r.ctx->record_sequence, all.size());
  }
}

TEST(MergeSteps, AllInputsEmptyEndAtOnce) {
  Request r;
  Merge m(r, 3, 4, 4);
  ASSERT_EQ(m.setup(), 0);
  EXPECT_EQ(m.run({"", "", ""}, 2), "");
  EXPECT_EQ(m.deliveries, 0);
}

TEST(MergeSteps, AnInputThatGoesDownStopsTheMerge) {
  // Input 1 gives key 5 after key 7: message 40, result 114; the records
  // merged before it are in the delivered blocks.
  Request r;
  Merge m(r, 2, 2, 1);
  ASSERT_EQ(m.setup(), 0);
  m.small_output(1);
  EXPECT_EQ(m.run({"1a2a8a9a", "3b7b5b"}, 8), "FAILED");
  EXPECT_EQ(r.ctx->header.result_code, 114);
  EXPECT_TRUE(r.reported("The string was not sorted.")) << r.messages();
  EXPECT_GE(m.deliveries, 3);  // 1a 2a 3b went out one block at a time
}

TEST(MergeMovers, SurvivorsOfEqualKeys) {
  // Key = first byte; the second byte names the input, the third the
  // record within it.
  struct Row {
    const char* name;
    uint8_t first_last;
    std::vector<std::string> inputs;
    std::string expected;
    uint64_t suppressed;
  };
  const Row rows[] = {
      {"three inputs, one equal key each: the last in chain order", 0, {"K00", "K10", "K20"}, "K20", 2},
      {"groups within and across inputs", 0, {"A00A01B02", "A10C11", "B20"}, "A10B20C11", 3},
      {"first/last 161: the earliest record of each group", FIRSTLAST_FIRST, {"K00", "K10", "K20"}, "K00", 2},
      // B20 was fetched (numbered) before B02: it is the group's earliest.
      {"161 within and across inputs", FIRSTLAST_FIRST, {"A00A01B02", "A10C11", "B20"}, "A00B20C11", 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Request r;
    Merge m(r, static_cast<uint32_t>(row.inputs.size()), 3, 1, row.first_last != 0);
    SortContext* ctx = r.ctx;
    ctx->summation_mode = SUMMODE_SUPPRESS;
    ctx->suppress_on = 1;
    ctx->first_last = row.first_last;
    ASSERT_EQ(m.setup(), 0);
    m.small_output(2);
    EXPECT_EQ(m.run(row.inputs, 2), row.expected) << r.messages();
    EXPECT_EQ(ctx->suppressed_by_suppress, row.suppressed);
  }
}

TEST(MergeMovers, OrderCheckPassesEqualAndRisingKeys) {
  Request r;
  Merge m(r, 2, 2, 1);
  r.ctx->check_level_bit1 = 1;
  ASSERT_EQ(m.setup(), 0);
  EXPECT_EQ(r.ctx->move_output_record, kzr4outc);
  m.small_output(3);
  EXPECT_EQ(m.run({"a0b0b0", "a1c1"}, 1), "a0a1b0b0c1") << r.messages();
}

}  // namespace
}  // namespace test_presorted_merge
