// The equal-key movers kzr3woot (merge phase, one record per call) and
// kzr3ioot (in-memory sort, one block per call): duplicate suppression,
// summation through the sum_records slot with its four answers, the
// first/last choice, the output order check, full blocks, and the text
// lines whose sums format_sums formats (once, with the room checked at the
// final length).
//
// Fixed records here are 6 bytes: a 2-byte key, a 2-byte little-endian
// value and a 2-byte tag. The SortRecord holds the key reversed as its
// image (above an 8-byte sequence key when a first/last choice is given)
// and the value and tag in copy entries; the test's restorers turn them
// back. Every case runs through both movers and with several block sizes,
// which must not change the output.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/context/sort_slot.h"
#include "engine/core/output/output_movers.h"
#include "engine/core/output_test_support.h"

namespace test_output_movers {
namespace {

using output_test::Block;
using output_test::Bytes;
using output_test::Request;

int32_t restore_reversed(SortContext*, uint8_t* out, const uint8_t* image, uint32_t length, uint8_t, KeyExtra) {
  for (uint32_t i = 0; i < length; ++i) out[i] = image[length - 1 - i];
  return static_cast<int32_t>(length);
}
int32_t restore_copy(SortContext*, uint8_t* out, const uint8_t* image, uint32_t length, uint8_t, KeyExtra) {
  std::memcpy(out, image, length);
  return static_cast<int32_t>(length);
}
int32_t restore_nothing(SortContext*, uint8_t*, const uint8_t*, uint32_t, uint8_t, KeyExtra) { return 0; }

// The summation stand-in: adds the values; answers from a script first.
struct SumScript {
  std::vector<int> answers;  // consumed front first; 0 afterwards
  int calls = 0;
  uint32_t value_offset = 0;
};
SumScript* g_sum = nullptr;

int fake_sum(SortContext* ctx, uint8_t* kept, uint8_t* other) {
  const int answer = g_sum->calls < static_cast<int>(g_sum->answers.size()) ? g_sum->answers[g_sum->calls] : 0;
  g_sum->calls += 1;
  if (answer != 0) return answer;
  uint16_t a, b;
  std::memcpy(&a, kept + g_sum->value_offset, 2);
  std::memcpy(&b, other + g_sum->value_offset, 2);
  a = static_cast<uint16_t>(a + b);
  std::memcpy(kept + g_sum->value_offset, &a, 2);
  if (ctx->first_last_given == 1) std::memcpy(other + g_sum->value_offset, &a, 2);
  return 0;
}

struct In {
  const char* key;  // 2 characters
  uint16_t value;
  const char* tag;  // 2 characters
  uint64_t sequence;
};

// A request with fixed 6-byte records, its key table and SortRecords.
class FixedRecords {
 public:
  FixedRecords(Request& rq, bool first_last) : ctx_(rq.ctx) {
    SortContext* ctx = rq.ctx;
    low_ = first_last ? 8 : 0;
    image_ = (low_ + 2 + 3) & ~3u;
    ctx->attributes.record_form = RECORD_FORM_FIXED;
    ctx->output_record_length = 6;
    ctx->first_last_given = first_last ? 1 : 0;
    ctx->key_image_length = image_;
    ctx->sort_record_length = (image_ + 4 + 3) & ~3u;
    KeyTable* table = rq.alloc<KeyTable>(sizeof(KeyTable) + 4 * sizeof(KeyDescriptor));
    uint32_t n = 0;
    if (first_last) table->entries[n++] = KeyDescriptor{0, 0, 8, 240, 0, 0, 0, {}, nullptr, nullptr, restore_nothing};
    table->entries[n++] = KeyDescriptor{0, low_, 2, 161, 0, 0x10, 0, {}, nullptr, nullptr, restore_reversed};
    table->entries[n++] = KeyDescriptor{2, image_, 2, 236, 0, 0, 0, {}, nullptr, nullptr, restore_copy};
    table->entries[n++] = KeyDescriptor{4, image_ + 2, 2, 236, 0, 0, 0, {}, nullptr, nullptr, restore_copy};
    table->count = n;
    ctx->key_table = table;
    ctx->held_record = rq.alloc<uint8_t>(ctx->sort_record_length);
    sum_.value_offset = image_;
  }

  std::vector<uint8_t> record(const In& in) const {
    std::vector<uint8_t> r(ctx_->sort_record_length, 0);
    if (low_ != 0) std::memcpy(r.data(), &in.sequence, 8);
    r[low_] = static_cast<uint8_t>(in.key[1]);
    r[low_ + 1] = static_cast<uint8_t>(in.key[0]);
    std::memcpy(r.data() + image_, &in.value, 2);
    std::memcpy(r.data() + image_ + 2, in.tag, 2);
    return r;
  }

  // Output records as "key:value:tag" joined by blanks.
  static std::string decode(const Bytes& out) {
    std::string text;
    for (size_t at = 0; at + 6 <= out.size(); at += 6) {
      uint16_t value;
      std::memcpy(&value, out.data() + at + 2, 2);
      if (!text.empty()) text += ' ';
      text += out.substr(at, 2) + ":" + std::to_string(value) + ":" + out.substr(at + 4, 2);
    }
    return text;
  }

  SumScript sum_;

 private:
  SortContext* ctx_;
  uint32_t low_ = 0;
  uint32_t image_ = 0;
};

// The merge side: one record per kzr3woot call, blocks of `capacity`
// bytes written away whenever the mover answers 1, then the final flush.
// Returns the bytes of all blocks, or "FAILED" after a -1.
Bytes run_woot(SortContext* ctx, std::vector<std::vector<uint8_t>> records, size_t capacity) {
  Block block(capacity);
  Bytes out;
  auto write_away = [&] {
    EXPECT_EQ(block.desc.data_end, block.desc.current);
    out += block.written();
    block.empty();
  };
  for (auto& r : records) {
    for (int tries = 0;; ++tries) {
      if (tries > 3) return "LOOP";
      const int answer = kzr3woot(ctx, &block.desc, r.data());
      if (answer < 0) return "FAILED";
      if (answer == 0) break;
      write_away();
    }
  }
  ctx->output_ended = 1;
  for (int tries = 0; ctx->record_held == 1; ++tries) {
    if (tries > 3) return "LOOP";
    const int answer = kzr3woot(ctx, &block.desc, nullptr);
    if (answer < 0) return "FAILED";
    if (answer == 1) write_away();
  }
  out += block.written();
  EXPECT_TRUE(block.guard_intact());
  return out;
}

// The in-memory side: the records as sorted slots, kzr3ioot called until
// the block after the end comes back empty.
Bytes run_ioot(SortContext* ctx, const std::vector<std::vector<uint8_t>>& records, size_t capacity) {
  std::vector<std::vector<uint8_t>> slots;
  std::vector<SortSlot*> pointers;
  for (const auto& r : records) {
    slots.emplace_back(sizeof(SortSlot) + r.size());
    std::memcpy(slots.back().data() + sizeof(SortSlot), r.data(), r.size());
  }
  for (auto& s : slots) pointers.push_back(reinterpret_cast<SortSlot*>(s.data()));
  ctx->slot_pointers = pointers.data();
  ctx->record_sequence = records.size();
  Bytes out;
  for (int calls = 0; calls < 100; ++calls) {
    Block block(capacity);
    kzr3ioot(ctx, &block.desc);
    if (block.desc.status == -1) return "FAILED";
    EXPECT_EQ(block.desc.current, block.desc.data_end);
    EXPECT_TRUE(block.guard_intact());
    out += block.data();
    if (block.desc.record_count == 0 && ctx->output_ended == 1 && block.desc.data_end == block.desc.data_start)
      return out;
  }
  return "LOOP";
}

enum class Mover { kWoot, kIoot };

struct EqualKeyCase {
  const char* name;
  uint8_t mode;                // summation_mode
  uint8_t first_last;          // 0 none, 161, 162
  uint8_t order_check;         // check_level_bit1
  std::vector<In> records;     // in output order
  std::vector<int> sum_answers;
  const char* expected;
  uint64_t suppressed;         // suppressed_by_suppress
  uint64_t summed;             // suppressed_by_sum
  uint8_t mode_after;
};

const std::vector<EqualKeyCase>& equal_key_cases() {
  static const std::vector<EqualKeyCase> cases = {
      {"suppress_keeps_first_arrival", 2, 0, 0,
       {{"AA", 1, "t1", 1}, {"AA", 2, "t2", 2}, {"AA", 3, "t3", 3}, {"BB", 4, "t4", 4}},
       {}, "AA:1:t1 BB:4:t4", 2, 0, 2},
      {"suppress_last_162", 2, 162, 0,
       {{"AA", 2, "t2", 2}, {"AA", 1, "t1", 1}, {"AA", 3, "t3", 3}, {"BB", 4, "t4", 4}},
       {}, "AA:3:t3 BB:4:t4", 2, 0, 2},
      {"suppress_first_161", 2, 161, 1,
       {{"AA", 2, "t2", 2}, {"AA", 3, "t3", 3}, {"AA", 1, "t1", 1}, {"BB", 4, "t4", 4}},
       {}, "AA:1:t1 BB:4:t4", 2, 0, 2},
      {"suppress_groups", 2, 0, 1,
       {{"AA", 1, "ta", 1}, {"BB", 2, "tb", 2}, {"BB", 3, "tc", 3}, {"CC", 4, "td", 4}, {"CC", 5, "te", 5}},
       {}, "AA:1:ta BB:2:tb CC:4:td", 2, 0, 2},
      {"sum_first_161_carries_sums", 1, 161, 0,
       {{"AA", 2, "t2", 2}, {"AA", 1, "t1", 1}, {"AA", 3, "t3", 3}, {"BB", 10, "t4", 4}},
       {}, "AA:6:t1 BB:10:t4", 0, 2, 1},
      {"sum_last_162_carries_sums", 1, 162, 0,
       {{"AA", 2, "t2", 2}, {"AA", 1, "t1", 1}, {"AA", 3, "t3", 3}, {"BB", 10, "t4", 4}},
       {}, "AA:6:t3 BB:10:t4", 0, 2, 1},
      {"sum_plain", 1, 0, 0,
       {{"AA", 1, "t1", 1}, {"AA", 2, "t2", 2}, {"AA", 3, "t3", 3}, {"BB", 10, "t4", 4}},
       {}, "AA:6:t1 BB:10:t4", 0, 2, 1},
      {"sum_overflow_continues_with_later", 1, 0, 0,
       {{"AA", 1, "t1", 1}, {"AA", 2, "t2", 2}, {"AA", 3, "t3", 3}},
       {2, 0}, "AA:1:t1 AA:5:t2", 0, 1, 1},
      {"sum_stop_writes_everything", 1, 0, 0,
       {{"AA", 1, "t1", 1}, {"AA", 2, "t2", 2}, {"AA", 3, "t3", 3}, {"BB", 4, "t4", 4}, {"BB", 5, "t5", 5}},
       {1}, "AA:1:t1 AA:2:t2 AA:3:t3 BB:4:t4 BB:5:t5", 0, 0, 0},
      {"sum_stop_after_one_fold_order_check", 1, 0, 1,
       {{"AA", 1, "t1", 1}, {"AA", 2, "t2", 2}, {"AA", 3, "t3", 3}, {"AA", 4, "t4", 4}},
       {0, 1}, "AA:3:t1 AA:3:t3 AA:4:t4", 0, 1, 0},
      {"order_check_keeps_equal_keys", 0, 0, 1,
       {{"AA", 1, "t1", 1}, {"AA", 2, "t2", 2}, {"BB", 3, "t3", 3}},
       {}, "AA:1:t1 AA:2:t2 BB:3:t3", 0, 0, 0},
  };
  return cases;
}

class MoversEqualKeys : public ::testing::TestWithParam<std::tuple<size_t, Mover, size_t>> {};

TEST_P(MoversEqualKeys, OutputAndCounts) {
  const auto& [index, mover, capacity] = GetParam();
  const EqualKeyCase& c = equal_key_cases()[index];
  SCOPED_TRACE(c.name);
  Request rq;
  FixedRecords fx(rq, c.first_last != 0);
  SortContext* ctx = rq.ctx;
  ctx->summation_mode = c.mode;
  ctx->first_last = c.first_last;
  ctx->check_level_bit1 = c.order_check;
  fx.sum_.answers = c.sum_answers;
  g_sum = &fx.sum_;
  ctx->sum_records = fake_sum;

  std::vector<std::vector<uint8_t>> records;
  for (const In& in : c.records) records.push_back(fx.record(in));
  const Bytes out = mover == Mover::kWoot ? run_woot(ctx, records, capacity) : run_ioot(ctx, records, capacity);
  EXPECT_EQ(FixedRecords::decode(out), c.expected) << "capacity " << capacity;
  EXPECT_EQ(ctx->suppressed_by_suppress, c.suppressed);
  EXPECT_EQ(ctx->suppressed_by_sum, c.summed);
  EXPECT_EQ(ctx->summation_mode, c.mode_after);
  EXPECT_EQ(ctx->header.result_code, 0);
  g_sum = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Cases, MoversEqualKeys,
                         ::testing::Combine(::testing::Range<size_t>(0, equal_key_cases().size()),
                                            ::testing::Values(Mover::kWoot, Mover::kIoot),
                                            ::testing::Values<size_t>(6, 13, 4096)),
                         [](const ::testing::TestParamInfo<MoversEqualKeys::ParamType>& info) {
                           return std::string(equal_key_cases()[std::get<0>(info.param)].name) +
                                  (std::get<1>(info.param) == Mover::kWoot ? "_woot_" : "_ioot_") +
                                  std::to_string(std::get<2>(info.param));
                         });

// An order fault stops both movers with message 43 and result 250.
TEST(MoversOrderCheck, LowerKeyAfterHigherFails) {
  for (Mover mover : {Mover::kWoot, Mover::kIoot}) {
    Request rq;
    FixedRecords fx(rq, false);
    rq.ctx->check_level_bit1 = 1;
    std::vector<std::vector<uint8_t>> records = {fx.record({"BB", 1, "t1", 1}), fx.record({"AA", 2, "t2", 2})};
    const Bytes out = mover == Mover::kWoot ? run_woot(rq.ctx, records, 64) : run_ioot(rq.ctx, records, 64);
    EXPECT_EQ(out, "FAILED");
    EXPECT_EQ(rq.ctx->header.result_code, 250);
    EXPECT_TRUE(rq.reported(mover == Mover::kWoot ? "Logical error occurred at Dravonix.(kzr3woot-90)"
                                                  : "Logical error occurred at Dravonix.(kzr3ioot-90)"));
  }
}

// kzr3ioot reports the failure in the block: status -1, positions at the
// last complete record, output_position at the record that failed.
TEST(MoversOrderCheck, IootFailureLeavesTheBlockAtTheLastRecord) {
  Request rq;
  FixedRecords fx(rq, false);
  SortContext* ctx = rq.ctx;
  ctx->check_level_bit1 = 1;
  std::vector<std::vector<uint8_t>> records = {fx.record({"AA", 1, "t1", 1}), fx.record({"BB", 2, "t2", 2}),
                                               fx.record({"AB", 3, "t3", 3})};
  std::vector<std::vector<uint8_t>> slots;
  std::vector<SortSlot*> pointers;
  for (auto& r : records) {
    slots.emplace_back(sizeof(SortSlot) + r.size());
    std::memcpy(slots.back().data() + sizeof(SortSlot), r.data(), r.size());
  }
  for (auto& s : slots) pointers.push_back(reinterpret_cast<SortSlot*>(s.data()));
  ctx->slot_pointers = pointers.data();
  ctx->record_sequence = 3;
  Block block(64);
  kzr3ioot(ctx, &block.desc);
  EXPECT_EQ(block.desc.status, -1);
  EXPECT_EQ(block.desc.record_count, 1u);
  EXPECT_EQ(FixedRecords::decode(block.data()), "AA:1:t1");
  EXPECT_EQ(ctx->output_position, 2u);
}

// A block without room for the held record: 1 before any comparison or
// summation; the same call after the block was written goes on normally.
TEST(MoversFullBlock, WootAnswersOneBeforeComparing) {
  Request rq;
  FixedRecords fx(rq, false);
  SortContext* ctx = rq.ctx;
  ctx->summation_mode = 1;
  g_sum = &fx.sum_;
  ctx->sum_records = fake_sum;
  auto a = fx.record({"AA", 1, "t1", 1});
  auto b = fx.record({"AA", 2, "t2", 2});
  Block block(5);  // less than one record
  ASSERT_EQ(kzr3woot(ctx, &block.desc, a.data()), 0);  // held
  EXPECT_EQ(kzr3woot(ctx, &block.desc, b.data()), 1);
  EXPECT_EQ(fx.sum_.calls, 0);
  EXPECT_EQ(block.desc.data_end, block.desc.current);
  Block bigger(64);
  EXPECT_EQ(kzr3woot(ctx, &bigger.desc, b.data()), 0);
  EXPECT_EQ(fx.sum_.calls, 1);
  EXPECT_EQ(ctx->suppressed_by_sum, 1u);
  g_sum = nullptr;
}

// The final flush with a full block answers 1 and succeeds next time.
TEST(MoversFullBlock, FinalFlushRetries) {
  Request rq;
  FixedRecords fx(rq, false);
  SortContext* ctx = rq.ctx;
  ctx->summation_mode = 2;
  auto a = fx.record({"AA", 1, "t1", 1});
  Block block(6);
  ASSERT_EQ(kzr3woot(ctx, &block.desc, a.data()), 0);
  block.desc.current = block.desc.buffer_end - 3;  // someone filled the block
  ctx->output_ended = 1;
  EXPECT_EQ(kzr3woot(ctx, &block.desc, nullptr), 1);
  EXPECT_EQ(ctx->record_held, 1);
  block.empty();
  EXPECT_EQ(kzr3woot(ctx, &block.desc, nullptr), 0);
  EXPECT_EQ(ctx->record_held, 0);
  EXPECT_EQ(FixedRecords::decode(block.written()), "AA:1:t1");
}

// An empty in-memory sort ends at once; the end messages come on the next
// call.
TEST(MoversInMemory, EmptySortAndEndMessages) {
  Request rq;
  FixedRecords fx(rq, false);
  SortContext* ctx = rq.ctx;
  ctx->summation_mode = 2;
  ctx->suppress_on = 1;
  ctx->sum_on = 1;
  ctx->record_sequence = 0;
  Block block(64);
  kzr3ioot(ctx, &block.desc);
  EXPECT_EQ(block.desc.record_count, 0u);
  EXPECT_EQ(block.desc.status, 0);
  EXPECT_EQ(ctx->output_ended, 1);
  EXPECT_FALSE(rq.reported("Number of suppress records"));
  ctx->suppressed_by_suppress = 5000000000ULL;
  kzr3ioot(ctx, &block.desc);
  EXPECT_EQ(block.desc.data_end, block.desc.data_start);
  EXPECT_TRUE(rq.reported("Number of suppress records for SUPPRESS is 5000000000."));
  EXPECT_TRUE(rq.reported("Number of suppress records for SUM is 0."));
}

// Summation is another module's: an empty slot is refused, never called.
TEST(MoversEmptySlots, SummationWithoutRoutineIsRefused) {
  for (Mover mover : {Mover::kWoot, Mover::kIoot}) {
    Request rq;
    FixedRecords fx(rq, false);
    rq.ctx->summation_mode = 1;
    std::vector<std::vector<uint8_t>> records = {fx.record({"AA", 1, "t1", 1}), fx.record({"AA", 2, "t2", 2})};
    const Bytes out = mover == Mover::kWoot ? run_woot(rq.ctx, records, 64) : run_ioot(rq.ctx, records, 64);
    EXPECT_EQ(out, "FAILED");
    EXPECT_EQ(rq.ctx->header.result_code, 62);
    EXPECT_TRUE(rq.reported("Non-support function is specified."));
  }
}

TEST(MoversEmptySlots, PlainOutputNeedsNoSlots) {
  Request rq;
  FixedRecords fx(rq, false);
  std::vector<std::vector<uint8_t>> records = {fx.record({"AA", 1, "t1", 1}), fx.record({"AA", 2, "t2", 2})};
  EXPECT_EQ(FixedRecords::decode(run_woot(rq.ctx, records, 64)), "AA:1:t1 AA:2:t2");
}

// A failing restorer fails the mover; nothing is counted for the record.
int32_t restore_fails(SortContext*, uint8_t*, const uint8_t*, uint32_t, uint8_t, KeyExtra) { return -1; }

TEST(MoversRestore, FailureEndsBothMovers) {
  for (Mover mover : {Mover::kWoot, Mover::kIoot}) {
    Request rq;
    FixedRecords fx(rq, false);
    rq.ctx->summation_mode = 2;
    rq.ctx->key_table->entries[1].restore = restore_fails;
    std::vector<std::vector<uint8_t>> records = {fx.record({"AA", 1, "t1", 1}), fx.record({"BB", 2, "t2", 2})};
    const Bytes out = mover == Mover::kWoot ? run_woot(rq.ctx, records, 64) : run_ioot(rq.ctx, records, 64);
    EXPECT_EQ(out, "FAILED");
  }
}

// ---- The rebuild of one record by form ----

// Variable records: the copy entry carries the length word and the data;
// each record occupies 4 + its length word bytes, unpadded.
TEST(MoversRebuild, VariableRecordsAreUnpadded) {
  Request rq;
  SortContext* ctx = rq.ctx;
  ctx->attributes.record_form = RECORD_FORM_VARIABLE;
  ctx->output_record_length = 8;
  ctx->key_image_length = 4;
  ctx->line_offset = 4;
  ctx->sort_record_length = 16;
  ctx->check_level_bit1 = 1;
  KeyTable* table = rq.alloc<KeyTable>(sizeof(KeyTable) + 2 * sizeof(KeyDescriptor));
  table->count = 2;
  table->entries[0] = KeyDescriptor{4, 3, 1, 161, 0, 0x10, 0, {}, nullptr, nullptr, restore_copy};
  table->entries[1] = KeyDescriptor{0, 4, 12, 236, 0, 0, 0, {}, nullptr, nullptr, restore_copy};
  ctx->key_table = table;
  ctx->held_record = rq.alloc<uint8_t>(16);
  auto record = [](const std::string& data) {
    std::vector<uint8_t> r(16, 0);
    r[3] = static_cast<uint8_t>(data[0]);
    const uint32_t length = static_cast<uint32_t>(data.size());
    std::memcpy(r.data() + 4, &length, 4);
    std::memcpy(r.data() + 8, data.data(), data.size());
    return r;
  };
  const Bytes expected = output_test::raw({3, 0, 0, 0}) + "abc" + output_test::raw({2, 0, 0, 0}) + "de";
  for (Mover mover : {Mover::kWoot, Mover::kIoot}) {
    ctx->record_held = 0;
    ctx->output_ended = 0;
    ctx->output_position = 0;
    std::vector<std::vector<uint8_t>> records = {record("abc"), record("de")};
    const Bytes out = mover == Mover::kWoot ? run_woot(ctx, records, 64) : run_ioot(ctx, records, 64);
    EXPECT_EQ(out, expected);
  }
}

// Text with the whole line as the key: the first KeyDescriptor's restorer
// gives the line back from the image, then the separator follows.
int32_t restore_whole_line(SortContext* ctx, uint8_t* out, const uint8_t* image, uint32_t length, uint8_t, KeyExtra) {
  for (uint32_t i = 0; i < length; ++i) out[i] = image[ctx->key_image_length - 1 - i];
  return static_cast<int32_t>(length);
}

TEST(MoversRebuild, WholeLineKey) {
  Request rq;
  SortContext* ctx = rq.ctx;
  static uint8_t separator[] = {'\r', '\n', 0};
  ctx->attributes.record_form = RECORD_FORM_TEXT;
  ctx->attributes.separator = separator;
  ctx->attributes.separator_length = 2;
  ctx->whole_record_key = 1;
  ctx->output_record_length = 8;
  ctx->key_image_length = 8;
  ctx->line_length_offset = 8;
  ctx->sort_record_length = 12;
  KeyTable* table = rq.alloc<KeyTable>(sizeof(KeyTable) + sizeof(KeyDescriptor));
  table->count = 1;
  table->entries[0] = KeyDescriptor{0, 0, 8, 161, 0, 0x10, 0, {}, nullptr, nullptr, restore_whole_line};
  ctx->key_table = table;
  auto record = [](const std::string& line) {
    std::vector<uint8_t> r(12, 0);
    for (size_t i = 0; i < line.size(); ++i) r[7 - i] = static_cast<uint8_t>(line[i]);
    const uint32_t length = static_cast<uint32_t>(line.size());
    std::memcpy(r.data() + 8, &length, 4);
    return r;
  };
  std::vector<std::vector<uint8_t>> records = {record("abc"), record("bcdefgh")};
  EXPECT_EQ(run_woot(ctx, records, 64), "abc\r\nbcdefgh\r\n");
}

// ---- Text lines with formatted sums ----

// Text SortRecord: 4-byte image (the first character), the line at 4, its
// length in the last 4 bytes.
constexpr uint32_t kLineArea = 16;

struct FormatScript {
  int calls = 0;
  int answer = 0;        // what format_sums answers
  std::string grow = "!!";  // appended to the line when it answers 0 or 1
};
FormatScript* g_format = nullptr;

int fake_format(SortContext* ctx, uint8_t* record) {
  g_format->calls += 1;
  uint32_t length;
  std::memcpy(&length, record + ctx->line_length_offset, 4);
  std::memcpy(record + ctx->line_offset + length, g_format->grow.data(), g_format->grow.size());
  length += static_cast<uint32_t>(g_format->grow.size());
  std::memcpy(record + ctx->line_length_offset, &length, 4);
  return g_format->answer;
}

int sum_nothing(SortContext*, uint8_t*, uint8_t*) { return 0; }

class TextRecords {
 public:
  explicit TextRecords(Request& rq) : ctx_(rq.ctx) {
    SortContext* ctx = rq.ctx;
    ctx->attributes.record_form = RECORD_FORM_TEXT;
    static uint8_t separator[] = {'\n', 0};
    ctx->attributes.separator = separator;
    ctx->attributes.separator_length = 1;
    ctx->output_record_length = kLineArea;
    ctx->key_image_length = 4;
    ctx->line_offset = 4;
    ctx->line_length_offset = 4 + kLineArea;
    ctx->sort_record_length = 4 + kLineArea + 4;
    KeyTable* table = rq.alloc<KeyTable>(sizeof(KeyTable) + sizeof(KeyDescriptor));
    table->count = 1;
    table->entries[0] = KeyDescriptor{0, 0, 1, 161, 0, 0x10, 0, {}, nullptr, nullptr, nullptr};
    ctx->key_table = table;
    ctx->held_record = rq.alloc<uint8_t>(ctx->sort_record_length);
    ctx->summation_mode = 1;
    ctx->sum_format_given = 1;
    ctx->sum_records = sum_nothing;
    ctx->format_sums = fake_format;
  }
  std::vector<uint8_t> record(const std::string& line) const {
    std::vector<uint8_t> r(ctx_->sort_record_length, 0);
    r[3] = static_cast<uint8_t>(line[0]);
    std::memcpy(r.data() + 4, line.data(), line.size());
    const uint32_t length = static_cast<uint32_t>(line.size());
    std::memcpy(r.data() + ctx_->line_length_offset, &length, 4);
    return r;
  }

 private:
  SortContext* ctx_;
};

// The held line grows when it is formatted: the room is checked at the
// grown length (a 4-byte block has room for "a1\n" but not "a1!!\n"), the
// block is never overrun, and every line is formatted exactly once.
TEST(MoversFormattedSums, RoomAtFinalLengthAndFormattedOnce) {
  for (Mover mover : {Mover::kWoot, Mover::kIoot}) {
    for (size_t capacity : {4u, 5u, 9u, 64u}) {
      SCOPED_TRACE(capacity);
      Request rq;
      TextRecords tx(rq);
      FormatScript script;
      g_format = &script;
      std::vector<std::vector<uint8_t>> records = {tx.record("a1"), tx.record("b1")};
      Bytes out;
      if (mover == Mover::kWoot) {
        // Blocks of `capacity` first, 64 bytes once a block stays empty.
        Block block(capacity);
        Block spare(64);
        Block* use = &block;
        for (auto& r : records) {
          for (int tries = 0; tries < 4; ++tries) {
            const int answer = kzr3woot(rq.ctx, &use->desc, r.data());
            ASSERT_GE(answer, 0);
            if (answer == 0) break;
            out += use->written();
            if (use->desc.current == use->desc.data_start) use = &spare;
            use->empty();
          }
        }
        rq.ctx->output_ended = 1;
        for (int tries = 0; tries < 4 && rq.ctx->record_held == 1; ++tries) {
          if (kzr3woot(rq.ctx, &use->desc, nullptr) == 1) {
            out += use->written();
            if (use->desc.current == use->desc.data_start) use = &spare;
            use->empty();
          }
        }
        out += use->written();
        EXPECT_TRUE(block.guard_intact());
      } else {
        out = run_ioot(rq.ctx, records, capacity);
        if (capacity < 5) {
          // A block that can never take a grown line delivers nothing; the
          // caller's next, larger block goes on.
          EXPECT_EQ(out, "LOOP");
          continue;
        }
      }
      EXPECT_EQ(out, "a1!!\nb1!!\n");
      EXPECT_EQ(script.calls, 2);
      g_format = nullptr;
    }
  }
}

// kzr3ioot with a block too small for the grown line: nothing is placed,
// the line stays formatted, and the next block writes it without a second
// formatting or comparison.
TEST(MoversFormattedSums, IootKeepsTheFinishedLineAcrossCalls) {
  Request rq;
  TextRecords tx(rq);
  FormatScript script;
  g_format = &script;
  std::vector<std::vector<uint8_t>> records = {tx.record("a1"), tx.record("b1")};
  std::vector<std::vector<uint8_t>> slots;
  std::vector<SortSlot*> pointers;
  for (auto& r : records) {
    slots.emplace_back(sizeof(SortSlot) + r.size());
    std::memcpy(slots.back().data() + sizeof(SortSlot), r.data(), r.size());
  }
  for (auto& s : slots) pointers.push_back(reinterpret_cast<SortSlot*>(s.data()));
  rq.ctx->slot_pointers = pointers.data();
  rq.ctx->record_sequence = 2;
  Block small(4);
  kzr3ioot(rq.ctx, &small.desc);
  EXPECT_EQ(small.desc.status, 0);
  EXPECT_EQ(small.desc.record_count, 0u);
  EXPECT_TRUE(small.guard_intact());
  EXPECT_EQ(script.calls, 1);
  Block big(64);
  kzr3ioot(rq.ctx, &big.desc);
  EXPECT_EQ(big.data(), "a1!!\nb1!!\n");
  EXPECT_EQ(script.calls, 2);
  g_format = nullptr;
}

// format_sums stopping summation: the stopped line is formatted once and
// later lines not at all, also when the room runs out in between.
TEST(MoversFormattedSums, StopByFormattingFormatsOnce) {
  for (size_t capacity : {5u, 64u}) {
    Request rq;
    TextRecords tx(rq);
    FormatScript script;
    script.answer = 1;
    g_format = &script;
    std::vector<std::vector<uint8_t>> records = {tx.record("a1"), tx.record("b1"), tx.record("c1")};
    EXPECT_EQ(run_ioot(rq.ctx, records, capacity), "a1!!\nb1\nc1\n");
    EXPECT_EQ(script.calls, 1);
    EXPECT_EQ(rq.ctx->summation_mode, 0);
    g_format = nullptr;
  }
}

// Summation stopping on equal keys: the held line has not been formatted
// yet; it is formatted once as it is written, the others not.
int sum_stops(SortContext*, uint8_t*, uint8_t*) { return 1; }

TEST(MoversFormattedSums, StopBySummationFormatsTheHeldLineOnce) {
  for (Mover mover : {Mover::kWoot, Mover::kIoot}) {
    for (size_t capacity : {5u, 64u}) {
      Request rq;
      TextRecords tx(rq);
      rq.ctx->sum_records = sum_stops;
      FormatScript script;
      g_format = &script;
      std::vector<std::vector<uint8_t>> records = {tx.record("a1"), tx.record("a2"), tx.record("b1")};
      const Bytes out = mover == Mover::kWoot ? run_woot(rq.ctx, records, capacity) : run_ioot(rq.ctx, records, capacity);
      EXPECT_EQ(out, "a1!!\na2\nb1\n");
      EXPECT_EQ(script.calls, 1);
      g_format = nullptr;
    }
  }
}

TEST(MoversFormattedSums, MissingFormatRoutineIsRefused) {
  Request rq;
  TextRecords tx(rq);
  rq.ctx->format_sums = nullptr;
  std::vector<std::vector<uint8_t>> records = {tx.record("a1")};
  EXPECT_EQ(run_woot(rq.ctx, records, 64), "FAILED");
  EXPECT_EQ(rq.ctx->header.result_code, 62);
}

}  // namespace
}  // namespace test_output_movers
