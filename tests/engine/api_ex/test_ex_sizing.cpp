// Memory and work-file sizing of an extended request (size_sort_memory)
// against figures worked out by hand. Each case builds a request context
// with input groups whose files have the stated sizes (as the plug-ins'
// status queries would have recorded them) and compares the work memory,
// the record estimate and the open-file count.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "common/msg.h"
#include "common/pool.h"
#include "engine/api/extended/memory_sizing.h"
#include "engine/api/setup_harness.h"
#include "engine/context/sort_context.h"

namespace test_ex_sizing {
namespace {

using setup_test::Environment;

constexpr uint64_t kMiB = 1024ull * 1024;
constexpr uint64_t kGiB = 1024ull * kMiB;

// Owns a pool-created request context together with the group, file, status and size records that
// a test links into it. Those records stay outside the pool, in the fixture's deques, so the
// fixture has to outlive every use of the context. The default limit of 0 is what the "no limit"
// case passes; a nonzero limit goes straight to pool_create.
class Sizing {
 public:
  explicit Sizing(uint64_t limit = 0) {
    int status = 0;
    ctx_ = static_cast<SortContext*>(pool_create(nullptr, limit, sizeof(SortContext), 0, &status));
    if (ctx_ != nullptr) msg_init(ctx_, nullptr, 2, 1, 0);
    // Fixed form is the baseline for every case; the text test overrides it before sizing.
    if (ctx_ != nullptr) ctx_->attributes.record_form = RECORD_FORM_FIXED;
  }
  ~Sizing() {
    if (ctx_ != nullptr) pool_free(ctx_, POOL_DESTROY);
  }
  // A copy would hold the same context pointer and destroy the pool a second time.
  Sizing(const Sizing&) = delete;
  Sizing& operator=(const Sizing&) = delete;

  // A group of files of these sizes; type code 16 is the native plug-in.
  FileGroup& group(uint32_t record_length, const std::vector<uint64_t>& sizes, uint8_t type_code = 16) {
    statuses_.emplace_back();
    statuses_.back().type_code = type_code;
    groups_.emplace_back();
    FileGroup& g = groups_.back();
    g.status = &statuses_.back();
    g.info.record_length = record_length;
    g.info.given_record_length = record_length;
    FileControlBlock* previous = nullptr;
    // Files are chained in the order given, the first hanging from the group and each later one
    // from its predecessor. An empty list leaves the group without a file.
    for (uint64_t size : sizes) {
      stats_.emplace_back();
      stats_.back().file_size = size;
      files_.emplace_back();
      FileControlBlock& f = files_.back();
      f.stat_record = &stats_.back();
      f.group = &g;
      if (previous != nullptr) previous->next = &f; else g.file = &f;
      previous = &f;
    }
    // Walks to the null link at the end, so repeated calls append groups in call order instead of
    // replacing the first.
    FileGroup** tail = &ctx_->input_groups;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = &g;
    return g;
  }

  SortContext* ctx() { return ctx_; }
  // Read after size_sort_memory has run, so the expectations use the pool's usage at that point,
  // not the usage before the call.
  uint64_t free_allowance() { return pool_limit(ctx_) - pool_used(ctx_); }
  uint64_t used() { return pool_used(ctx_); }

 private:
  SortContext* ctx_ = nullptr;
  // Deques, not vectors: emplace_back at the end leaves references to existing elements valid, and
  // the groups, files and context all keep raw pointers into these containers.
  std::deque<PluginStatusBlock> statuses_;
  std::deque<FileGroup> groups_;
  std::deque<FileStatRecord> stats_;
  std::deque<FileControlBlock> files_;
};

TEST(ExSizing, NativeFixedInputOf100MiB) {
  Environment env;
  Sizing s;
  ASSERT_NE(s.ctx(), nullptr);
  s.group(100, {100 * kMiB});
  // Equal to the record length, so the scaling factor is one and the plain figure shows.
  s.ctx()->sort_record_length = 100;
  ASSERT_EQ(size_sort_memory(s.ctx()), 0);
  // 100 MiB / 50 = 2 MiB; the automatic count stays on, so no 8 MiB floor.
  EXPECT_EQ(s.ctx()->work_memory_size, std::min<uint64_t>(2 * kMiB + s.used(), s.free_allowance()));
  EXPECT_EQ(s.ctx()->input_size_total, 100 * kMiB / 100);
  EXPECT_EQ(s.ctx()->work_open_max, 0u);
}

TEST(ExSizing, TextInputHasTheEightMiBFloor) {
  Environment env;
  Sizing s;
  s.ctx()->attributes.record_form = RECORD_FORM_TEXT;
  s.group(100, {100 * kMiB});
  ASSERT_EQ(size_sort_memory(s.ctx()), 0);
  // 100 MiB / 50 gives only 2 MiB, which the floor lifts to 8 MiB before the pool's usage is
  // added.
  EXPECT_EQ(s.ctx()->work_memory_size, std::min<uint64_t>(8 * kMiB + s.used(), s.free_allowance()));
  EXPECT_EQ(s.ctx()->input_size_total, 0u);  // the estimate goes with the automatic count
}

TEST(ExSizing, OpenFileCountForVeryLargeInputs) {
  struct Case {
    const char* name;
    std::vector<uint64_t> sizes;
    uint32_t preset;    // DRAVO_TMPOPENMAX already read
    uint32_t expected;  // work_open_max
  };
  // The count is one and a half times the input divided by 2 GiB, rounded down: 45 / 2 gives 22.
  // In the last row the sizes add up to 3 * 2^62, which still fits 64 bits, but half as much again
  // would be 1.125 * 2^64, so the result must stop at the 32-bit maximum.
  const Case cases[] = {
      {"30 GiB: 45 GiB / 2 GiB", {20 * kGiB, 10 * kGiB}, 0, 22},
      {"26 GiB: 39 GiB is below 40 GiB", {26 * kGiB}, 0, 0},
      {"the option's value stays", {20 * kGiB, 10 * kGiB}, 7, 7},
      {"a total near 2^63 saturates", {1ull << 62, 1ull << 62, 1ull << 62}, 0, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Environment env;
    Sizing s;
    s.ctx()->work_open_max = c.preset;
    s.group(1024, c.sizes);
    ASSERT_EQ(size_sort_memory(s.ctx()), 0);
    EXPECT_EQ(s.ctx()->work_open_max, c.expected);
    uint64_t records = 0;
    // Divided file by file, as partial records in separate files do not add up to a whole one.
    for (uint64_t size : c.sizes) records += size / 1024;
    EXPECT_EQ(s.ctx()->input_size_total, records);
  }
}

TEST(ExSizing, MemoryFromLargeInputs) {
  Environment env;
  Sizing s;
  s.group(1024, {20 * kGiB, 10 * kGiB});
  ASSERT_EQ(size_sort_memory(s.ctx()), 0);
  // 20 GiB / 50 + 10 GiB / 50, file by file.
  const uint64_t m = 21474836480ull / 50 + 10737418240ull / 50;
  // Each quotient is rounded down first: 429496729 + 214748364. Dividing the 30 GiB total once
  // would give 644245094, so this figure tells the two methods apart.
  EXPECT_EQ(m, 644245093u);
  EXPECT_EQ(s.ctx()->work_memory_size, std::min(m + s.used(), s.free_allowance()));

  // Past 2^31 - 1 the sum becomes the free allowance.
  Sizing big;
  // 200 GiB / 50 is 4 GiB, past the signed 32-bit range.
  big.group(1024, {200 * kGiB});
  ASSERT_EQ(size_sort_memory(big.ctx()), 0);
  EXPECT_EQ(big.ctx()->work_memory_size, big.free_allowance());
}

TEST(ExSizing, WithoutSizingFromTheInputs) {
  Environment env;
  {
    SCOPED_TRACE("standard input, no limit");
    Sizing s;
    s.group(100, {100 * kMiB});
    s.ctx()->input_from_stdin = 1;
    ASSERT_EQ(size_sort_memory(s.ctx()), 0);
    // The 100 MiB file in the group is ignored, and the pool's usage is not added to the 8 MiB
    // here.
    EXPECT_EQ(s.ctx()->work_memory_size, 8 * kMiB);
    EXPECT_EQ(s.ctx()->input_size_total, 0u);
  }
  {
    SCOPED_TRACE("records put by the caller, explicit limit");
    Sizing s(64 * kMiB);
    s.ctx()->input_by_caller = 1;
    s.ctx()->record_length = 100;
    ASSERT_EQ(size_sort_memory(s.ctx()), 0);
    EXPECT_EQ(s.ctx()->work_memory_size, s.free_allowance());
  }
  {
    SCOPED_TRACE("a group on another file system switches the count off");
    Sizing s;
    // Same size as the native case, but type code 18 loses the record estimate and brings the 8
    // MiB floor back.
    s.group(100, {100 * kMiB}, 18);
    ASSERT_EQ(size_sort_memory(s.ctx()), 0);
    EXPECT_EQ(s.ctx()->input_size_total, 0u);
    EXPECT_EQ(s.ctx()->work_memory_size, std::min<uint64_t>(8 * kMiB + s.used(), s.free_allowance()));
  }
}

TEST(ExSizing, LongSortRecordsScaleTheMemory) {
  Environment env;
  Sizing s;
  s.group(100, {100 * kMiB});
  s.ctx()->sort_record_length = 350;  // 3.5 times the record: 3 times the memory
  ASSERT_EQ(size_sort_memory(s.ctx()), 0);
  // The ratio is cut to a whole number, 350 / 100 = 3, and multiplies the pool's usage as well as
  // the 2 MiB.
  EXPECT_EQ(s.ctx()->work_memory_size, std::min<uint64_t>(3 * (2 * kMiB + s.used()), s.free_allowance()));
}

TEST(ExSizing, GroupWithoutRecordLength) {
  Environment env;
  {
    SCOPED_TRACE("the rebuilt length stands in");
    Sizing s;
    FileGroup& g = s.group(0, {100 * kMiB});
    // This length serves both as divisor for the estimate and as base of the scaling: 100 / 50
    // doubles the memory.
    g.info.given_record_length = 50;
    s.ctx()->sort_record_length = 100;
    ASSERT_EQ(size_sort_memory(s.ctx()), 0);
    EXPECT_EQ(s.ctx()->input_size_total, 100 * kMiB / 50);
    EXPECT_EQ(s.ctx()->work_memory_size, std::min<uint64_t>(2 * (2 * kMiB + s.used()), s.free_allowance()));
  }
  {
    SCOPED_TRACE("no length at all: no estimate, no scaling, no division by zero");
    Sizing s;
    FileGroup& g = s.group(0, {100 * kMiB});
    g.info.given_record_length = 0;
    s.ctx()->sort_record_length = 100;
    ASSERT_EQ(size_sort_memory(s.ctx()), 0);
    EXPECT_EQ(s.ctx()->input_size_total, 0u);
    // A zero estimate alone does not bring in the 8 MiB floor: the 2 MiB from the file size
    // stands, unlike in the text case.
    EXPECT_EQ(s.ctx()->work_memory_size, std::min<uint64_t>(2 * kMiB + s.used(), s.free_allowance()));
  }
}

TEST(ExSizing, RecordEstimateOverflowIsRefused) {
  Environment env;
  Sizing s;
  // With one-byte records the estimate equals the byte count. Two files reach 2^64 - 2, which
  // still fits; the third takes the sum past 64 bits.
  s.group(1, {0x7FFFFFFFFFFFFFFFull, 0x7FFFFFFFFFFFFFFFull, 0x7FFFFFFFFFFFFFFFull});
  EXPECT_EQ(size_sort_memory(s.ctx()), -1);
  EXPECT_EQ(s.ctx()->header.result_code, 237);
}

}  // namespace
}  // namespace test_ex_sizing
