// Request pools: limits, the context block, chunk sizes and rounding, area
// mode and its ordering rule, release, and the usable-size query; the
// pools' own floor answering a status and reporting nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/capture_fd.h"
#include "common/msg.h"
#include "common/pool.h"
#include "dravonix/dvxcommon.h"
#include "support/testenv.h"

namespace test_pool {
namespace {

// The pool functions take the context as a void pointer and the helpers below cast it to
// CommonContextHeader, so the header must stay the first member. The user bytes behind it let the
// tests see whether the caller's part of the block is cleared.
struct TestContext {
  CommonContextHeader header;
  char user[200];  // the rest of a caller's context
};

// Bytes the context block takes from the limit: the context, rounded up to a multiple of 8, then
// POOL_CONTEXT_EXTRA bytes where the pool control sits. Nearly all expected counters below are
// built on it.
constexpr uint64_t kBlock = pool_context_block_size(sizeof(TestContext));
// 2^31 - 1 bytes, which is both the limit when nobody names one and the ceiling for larger
// requests. The given flag tells the two cases apart.
constexpr uint64_t kDefault = 2147483647;

// Every variable that steers the pools or the messages, unset for a test.
class CleanEnv {
 public:
  CleanEnv()
      : a_("DVDBG_MEMSIZE", nullptr), b_("DRAVO_MEMSIZE", nullptr), c_("DVDBG_MSGLEVEL", nullptr),
        d_("DRAVO_MSGLEVEL", nullptr), e_("DVDBG_MSGOUT", nullptr), f_("DRAVO_MSGOUT", nullptr),
        g_("DVDBG_MSGFILE", nullptr), h_("DRAVO_MSGFILE", nullptr), i_("DRAVO_EVENTLOG", nullptr),
        j_("LC_ALL", nullptr), k_("LC_MESSAGES", nullptr), l_("LANG", "C") {}

 private:
  // The variables are held by members, so they stay overridden as long as the CleanEnv object
  // lives. A test that needs one of them set declares its own ScopedEnv on top.
  testenv::ScopedEnv a_, b_, c_, d_, e_, f_, g_, h_, i_, j_, k_, l_;
};

PoolControl* control(void* ctx) { return static_cast<CommonContextHeader*>(ctx)->pool_control; }
// The heads are indexed from POOL_REQUEST, so kind must be one of the real pools; POOL_DESTROY or
// an unknown number would index outside the intended entries. The cast to PoolChunk holds for heap
// mode only, as area pools begin with an AreaPoolHeader.
PoolChunk* head(void* ctx, int kind) {
  return static_cast<PoolChunk*>(control(ctx)->pool_head[kind - POOL_REQUEST]);
}
uintptr_t addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

class PoolTest : public ::testing::Test {
 protected:
  // Creates a heap-mode context and keeps it in ctx_ for TearDown to destroy. Call it once per
  // test: a second call overwrites ctx_, and the first context would never be released. Limits set
  // through the environment must be in place before the call, because creation reads them.
  void* make(uint64_t size = 0) {
    int status = 0;
    ctx_ = pool_create(nullptr, size, sizeof(TestContext), 0, &status);
    EXPECT_NE(ctx_, nullptr) << "status " << status;
    return ctx_;
  }
  void TearDown() override {
    if (ctx_ != nullptr) pool_free(ctx_, POOL_DESTROY);
  }
  int result(void* ctx) { return static_cast<CommonContextHeader*>(ctx)->result_code; }

  // Declared before ctx_ and built before the test body runs, so pool_create never sees a memory
  // size from the developer's shell.
  CleanEnv env_;
  void* ctx_ = nullptr;
};

// --- limits ------------------------------------------------------------------

struct LimitCase {
  const char* dvdbg;   // DVDBG_MEMSIZE or nullptr
  const char* dravo;   // DRAVO_MEMSIZE or nullptr
  uint64_t size;       // the caller's memory size
  uint64_t limit;      // expected limit
  int given;           // expected limit-given flag
};

// The order is DVDBG_MEMSIZE, then the caller's size, then DRAVO_MEMSIZE, then the default. An
// option that is zero or malformed counts as absent and the next source decides. Options are in
// units of 1024 bytes, the caller's size in bytes: option 512 gives 524,288, while size 1000000
// stays 1,000,000.
TEST_F(PoolTest, HeapLimitComesFromOptionsAndCallerInOrder) {
  // The edge of the ceiling is 2097151, which gives 2,147,482,624 bytes and is kept; 2097152 would
  // give 2^31 and is cut to 2^31 - 1. A cut value still counts as given, unlike one that is
  // ignored.
  const LimitCase cases[] = {
      {nullptr, nullptr, 0, kDefault, 0},
      {nullptr, "0", 0, kDefault, 0},
      {nullptr, " 512", 0, kDefault, 0},            // DRAVO_MEMSIZE takes no blanks
      {nullptr, "512", 0, 524288, 1},
      {nullptr, "512x", 0, kDefault, 0},
      {nullptr, "3000000", 0, kDefault, 1},          // 2^31 - 1, but given
      {" 512", nullptr, 0, 524288, 1},
      {"\t 512", nullptr, 0, 524288, 1},
      {"512k", nullptr, 0, kDefault, 0},             // ignored: trailing character
      {"-512", nullptr, 0, kDefault, 0},
      {"+512", nullptr, 0, kDefault, 0},
      {"3000000", nullptr, 0, kDefault, 1},
      {"2097151", nullptr, 0, 2097151ull * 1024, 1},
      {"2097152", nullptr, 0, kDefault, 1},
      {"4294967295", nullptr, 0, kDefault, 1},
      {"4294967296", nullptr, 0, kDefault, 0},       // beyond 32 bits: counts as 0
      {"00000000000000000512", nullptr, 0, kDefault, 0},  // 20 characters: unset
      {"0000000000000000512", nullptr, 0, 524288, 1},     // 19 characters: still read
      {"                512", nullptr, 0, 524288, 1},     // 19 with leading blanks
      {nullptr, "0000000000000000512", 0, 524288, 1},
      {nullptr, "00000000000000000512", 0, kDefault, 0},
      {"0", nullptr, 1000000, 1000000, 1},
      {nullptr, nullptr, 1000000, 1000000, 1},
      {nullptr, "512", 1000000, 1000000, 1},         // the caller's size beats DRAVO_MEMSIZE
      {"512", nullptr, 1000000, 524288, 1},          // DVDBG_MEMSIZE beats the caller
      {"4096", nullptr, 1000000, 4194304, 1},        // ... even when larger
      {nullptr, nullptr, 3000000000ull, kDefault, 1},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(std::string("DVDBG=") + (c.dvdbg ? c.dvdbg : "-") + " DRAVO=" +
                 (c.dravo ? c.dravo : "-") + " size=" + std::to_string(c.size));
    testenv::ScopedEnv dv("DVDBG_MEMSIZE", c.dvdbg);
    testenv::ScopedEnv dr("DRAVO_MEMSIZE", c.dravo);
    int status = 0;
    // A local context, not ctx_, because each row needs a fresh one read under its own
    // environment; the row destroys it itself.
    void* ctx = pool_create(nullptr, c.size, sizeof(TestContext), 0, &status);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(pool_limit(ctx), c.limit);
    EXPECT_EQ(pool_limit_given(ctx), c.given);
    // The context block is charged against the limit at creation, so even a new context has less
    // than the full limit remaining.
    EXPECT_EQ(pool_remaining(ctx), static_cast<int64_t>(c.limit - kBlock));
    EXPECT_EQ(status, 0);
    pool_free(ctx, POOL_DESTROY);
  }
}

TEST_F(PoolTest, AreaLimitIsAreaSizeAlignedAndOnlyLoweredByDebugOption) {
  // Eight spare words give 1,000,064 bytes, so an area of 1,000,000 bytes that starts up to 6
  // bytes in still lies inside the vector, as does the 1,000,008-byte fill below.
  std::vector<uint64_t> storage(1000000 / 8 + 8, 0);
  auto* base = reinterpret_cast<uint8_t*>(storage.data());  // 8-aligned
  // The usable area starts at the next multiple of 8 and its length is rounded down to one.
  // DVDBG_MEMSIZE can only shrink it: 100 gives 102,400 bytes, but 2000 would give 2,048,000, more
  // than the caller supplied.
  struct AreaCase {
    int offset;          // bytes above a multiple of 8
    const char* dvdbg;
    const char* dravo;
    uint64_t limit;
  } cases[] = {
      {0, nullptr, nullptr, 1000000},
      {2, nullptr, nullptr, 999992},   // 6 skipped, then down to a multiple of 8
      {6, nullptr, nullptr, 999992},   // 2 above a multiple of 4: 2 skipped, 999,998 -> 999,992
      {0, "2000", nullptr, 1000000},   // larger than the area: the area holds
      {0, "100", nullptr, 102400},
      {0, nullptr, "100", 1000000},    // DRAVO_MEMSIZE is not read for an area
  };
  for (const AreaCase& c : cases) {
    SCOPED_TRACE(c.offset);
    testenv::ScopedEnv dv("DVDBG_MEMSIZE", c.dvdbg);
    testenv::ScopedEnv dr("DRAVO_MEMSIZE", c.dravo);
    std::memset(base, 0xAB, 1000008);
    int status = 0;
    void* ctx = pool_create(base + c.offset, 1000000, sizeof(TestContext), 0, &status);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(addr(ctx) % 8, 0u);
    EXPECT_LE(addr(ctx) - addr(base + c.offset), 7u);
    EXPECT_EQ(pool_limit(ctx), c.limit);
    EXPECT_EQ(pool_limit_given(ctx), 1);
    EXPECT_EQ(static_cast<CommonContextHeader*>(ctx)->heap, nullptr);
    // The whole area counts as held from the start, whereas a heap context begins with only its
    // context block and grows chunk by chunk.
    EXPECT_EQ(control(ctx)->held, c.limit);
    // The context block is cleared in the area.
    auto* bytes = static_cast<uint8_t*>(ctx);
    // First byte behind the header, last byte of the context block, then the first byte after it.
    // The last keeps the 0xAB fill, which shows that clearing stops at the block and the rest of
    // the area is left as the caller had it.
    EXPECT_EQ(bytes[sizeof(CommonContextHeader)], 0);
    EXPECT_EQ(bytes[kBlock - 1], 0);
    EXPECT_EQ(bytes[kBlock], 0xAB);
    EXPECT_EQ(pool_free(ctx, POOL_DESTROY), 0);
  }
}

// With an area, size 0 does not mean the default limit but an error, since the pools cannot know
// where the area ends. The smallest accepted area is exactly kBlock bytes: 8 fewer gives status
// 53, and the exact size succeeds though no room is left for blocks.
TEST_F(PoolTest, AreaWithoutSizeOrTooSmallIsRefused) {
  std::vector<uint64_t> storage(64);
  int status = 0;
  EXPECT_EQ(pool_create(storage.data(), 0, sizeof(TestContext), 0, &status), nullptr);
  EXPECT_EQ(status, 53);
  status = 0;
  EXPECT_EQ(pool_create(storage.data(), kBlock - 8, sizeof(TestContext), 0, &status), nullptr);
  EXPECT_EQ(status, 53);
  std::vector<uint64_t> exact(kBlock / 8);
  status = 0;
  EXPECT_NE(pool_create(exact.data(), kBlock, sizeof(TestContext), 0, &status), nullptr);
  EXPECT_EQ(status, 0);
}

// --- the context block -------------------------------------------------------

TEST_F(PoolTest, ContextBlockHoldsContextThenControl) {
  void* ctx = make();
  auto* header = static_cast<CommonContextHeader*>(ctx);
  // The control is found by counting back from the end of the block, so any padding needed for
  // alignment lies between the context and the control.
  EXPECT_EQ(addr(header->pool_control), addr(ctx) + kBlock - POOL_CONTEXT_EXTRA);
  EXPECT_EQ(addr(header->pool_control) % 8, 0u);
  EXPECT_EQ(header->message_control, nullptr);
  EXPECT_EQ(header->result_code, 0);
  // In heap mode heap is set and area_context is null; the area test above finds heap null
  // instead.
  EXPECT_NE(header->heap, nullptr);
  EXPECT_EQ(control(ctx)->context_block, ctx);
  EXPECT_EQ(control(ctx)->area_context, nullptr);
  EXPECT_EQ(pool_used(ctx), kBlock);
  EXPECT_EQ(control(ctx)->held, kBlock);
  const auto* user = reinterpret_cast<const uint8_t*>(static_cast<TestContext*>(ctx)->user);
  for (size_t i = 0; i < sizeof(TestContext::user); ++i) ASSERT_EQ(user[i], 0) << i;
  // An odd context size still puts the control on an 8-byte boundary.
  EXPECT_EQ(pool_context_block_size(sizeof(TestContext) + 1), kBlock + 8);
}

// --- heap mode allocation ----------------------------------------------------

TEST_F(PoolTest, ChunkIsOnePageWhileRequestPlusHeaderFitsIt) {
  void* ctx = make();
  // A chunk is the request rounded to 8, plus the 32-byte header, rounded up to whole 4096-byte
  // pages. So 4061 becomes 4064 + 32 = 4096, one page, while 4065 becomes 4072 + 32 = 4104 and
  // needs two.
  const struct {
    uint64_t size;
    uint64_t chunk;
  } cases[] = {{4064, 4096}, {4061, 4096}, {4065, 8192}, {8160, 8192}, {8161, 12288}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    uint64_t held = control(ctx)->held;
    ASSERT_NE(pool_alloc(ctx, POOL_TEMP, c.size), nullptr);
    EXPECT_EQ(control(ctx)->held - held, c.chunk);
    PoolChunk* chunk = head(ctx, POOL_TEMP);
    // The header is part of taken, so taken and free_bytes together make up the chunk at any
    // moment.
    EXPECT_EQ(chunk->taken + chunk->free_bytes, c.chunk);
    ASSERT_EQ(pool_free(ctx, POOL_TEMP), 0);
  }
}

TEST_F(PoolTest, TwoSmallRequestsShareOneChunk) {
  void* ctx = make();
  uint64_t used = pool_used(ctx);
  auto* a = static_cast<uint8_t*>(pool_alloc(ctx, POOL_REQUEST, 10));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(pool_used(ctx) - used, 48u);  // 16 + 32-byte chunk header
  EXPECT_EQ(control(ctx)->held, kBlock + 4096);
  auto* b = static_cast<uint8_t*>(pool_alloc(ctx, POOL_REQUEST, 10));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pool_used(ctx) - used, 64u);  // then 16
  EXPECT_EQ(b - a, 16);
  EXPECT_EQ(control(ctx)->held, kBlock + 4096);
  EXPECT_EQ(addr(a) - addr(head(ctx, POOL_REQUEST)), POOL_CHUNK_HEADER);
}

TEST_F(PoolTest, SizesAreRoundedToEightAndZeroGivesAValidBlock) {
  void* ctx = make();
  const struct {
    uint64_t size;
    uint64_t rounded;
  } cases[] = {{0, 0}, {1, 8}, {7, 8}, {8, 8}, {9, 16}, {100, 104}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    uint64_t used = pool_used(ctx);
    void* a = pool_alloc(ctx, POOL_REQUEST, c.size);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(addr(a) % 8, 0u);
    // The chunk header is charged once, by the first request, when used is still kBlock. All the
    // requests here come to 192 bytes after rounding, so they stay in that one chunk and later
    // rows pay for their blocks alone.
    EXPECT_EQ(pool_used(ctx) - used, c.rounded + (used == kBlock ? POOL_CHUNK_HEADER : 0));
    void* b = pool_alloc(ctx, POOL_REQUEST, 1);
    // The next block starts where the previous one ends. For size 0 the distance is 0: the pointer
    // is valid and not null, but it shares its address with the following block and must not be
    // written through.
    EXPECT_EQ(addr(b) - addr(a), c.rounded);
  }
}

TEST_F(PoolTest, HeapBlocksAreZeroFilled) {
  void* ctx = make();
  // None of these sizes fits the room left by the one before, so each gets a chunk of its own: one
  // page, two pages, and more than 3 MiB.
  for (uint64_t size : {24ull, 5000ull, 3ull << 20}) {
    auto* p = static_cast<uint8_t*>(pool_alloc(ctx, POOL_SORT_WORK, size));
    ASSERT_NE(p, nullptr);
    for (uint64_t i = 0; i < size; i += 97) ASSERT_EQ(p[i], 0) << size << " at " << i;
    std::memset(p, 0x5A, size);
  }
}

TEST_F(PoolTest, FirstFitSearchesFromTheNewestChunk) {
  void* ctx = make();
  // The sizes are chosen so that each step has one possible outcome: A has 4096 - 32 - 16 = 4048
  // bytes free, and the next request leaves 48. The 104 bytes after that no longer fit, which
  // forces chunk B to the front of the list.
  auto* a = static_cast<uint8_t*>(pool_alloc(ctx, POOL_REQUEST, 16));  // chunk A: 4048 free
  PoolChunk* chunk_a = head(ctx, POOL_REQUEST);
  ASSERT_NE(pool_alloc(ctx, POOL_REQUEST, 4000), nullptr);  // A keeps 48
  EXPECT_EQ(chunk_a->free_bytes, 48u);
  ASSERT_NE(pool_alloc(ctx, POOL_REQUEST, 100), nullptr);   // chunk B becomes the head
  PoolChunk* chunk_b = head(ctx, POOL_REQUEST);
  ASSERT_NE(chunk_b, chunk_a);
  EXPECT_EQ(chunk_b->next, chunk_a);
  EXPECT_EQ(chunk_b->free_bytes, 4096u - 32 - 104);
  // A's 48 bytes would be the closer fit for 40, but the search takes the first chunk with enough
  // room, not the best one. B then has 3960 - 40 = 3920 left, which the next request uses up
  // exactly.
  auto* c = static_cast<uint8_t*>(pool_alloc(ctx, POOL_REQUEST, 40));  // fits both: B first
  EXPECT_EQ(addr(c), addr(chunk_b) + 32 + 104);
  EXPECT_EQ(chunk_a->free_bytes, 48u);
  ASSERT_NE(pool_alloc(ctx, POOL_REQUEST, 3920), nullptr);  // fills B
  EXPECT_EQ(chunk_b->free_bytes, 0u);
  auto* e = static_cast<uint8_t*>(pool_alloc(ctx, POOL_REQUEST, 48));  // A's last 48
  EXPECT_EQ(e, a + 16 + 4000);
  EXPECT_EQ(chunk_a->free_bytes, 0u);
  EXPECT_EQ(head(ctx, POOL_REQUEST), chunk_b);  // no new chunk
}

TEST_F(PoolTest, LargeChunksAreHugePageAlignedMappings) {
  void* ctx = make();
  auto* p = static_cast<uint8_t*>(pool_alloc(ctx, POOL_SORT_WORK, 5u << 20));
  ASSERT_NE(p, nullptr);
  // The chunk, not the block, lies on the 2 MiB boundary, so the 32-byte header is taken off
  // before the check. The block itself is therefore never aligned to 2 MiB.
  EXPECT_EQ((addr(p) - POOL_CHUNK_HEADER) % (2u << 20), 0u);
  std::memset(p, 1, 5u << 20);
  // The header pushes 5 MiB just over a page boundary, so one extra page is held. Memory skipped
  // to reach the alignment is not counted.
  EXPECT_EQ(control(ctx)->held, kBlock + (5u << 20) + 4096);
  EXPECT_EQ(pool_free(ctx, POOL_SORT_WORK), 0);
  EXPECT_EQ(control(ctx)->held, kBlock);
}

TEST_F(PoolTest, ExhaustedLimitReportsMessage23AndChangesNothing) {
  testenv::ScopedEnv limit("DVDBG_MEMSIZE", "16");  // 16,384 bytes
  void* ctx = make();
  ASSERT_EQ(msg_init(ctx, nullptr, 2, 1, 0), 0);
  // Read after msg_init, which takes its control from the request pool; an earlier reading would
  // make the unchanged checks below fail.
  uint64_t used = pool_used(ctx);
  int64_t usable = pool_usable(ctx);
  testenv::CaptureFd err(2);
  EXPECT_EQ(pool_alloc(ctx, POOL_SORT_WORK, 16384), nullptr);
  EXPECT_EQ(err.text(), "An necessary Dravonix working area cannot be secured.\r\n");
  EXPECT_EQ(result(ctx), 52);
  EXPECT_EQ(pool_used(ctx), used);
  EXPECT_EQ(pool_usable(ctx), usable);
  EXPECT_EQ(head(ctx, POOL_SORT_WORK), nullptr);
  // Spare room of an existing chunk is handed out without a limit check.
  void* small = pool_alloc(ctx, POOL_REQUEST, 8);
  ASSERT_NE(small, nullptr);
  // The control's own remaining follows each allocation and always equals the limit less the used
  // bytes here. pool_remaining is a different figure that stays at its value from creation.
  EXPECT_EQ(control(ctx)->remaining, static_cast<int64_t>(16384 - pool_used(ctx)));
}

// A shortage leaves neither text nor result code, so a caller can retry with less, as the 64-byte
// request does. A wrong kind is a programming error and is reported by the quiet entry as well.
TEST_F(PoolTest, QuietAllocationLeavesAShortageToItsCallerButReportsAMisuse) {
  testenv::ScopedEnv limit("DVDBG_MEMSIZE", "16");  // 16,384 bytes
  void* ctx = make();
  ASSERT_EQ(msg_init(ctx, nullptr, 2, 1, 0), 0);
  uint64_t used = pool_used(ctx);
  testenv::CaptureFd err(2);
  EXPECT_EQ(pool_alloc_quiet(ctx, POOL_SORT_WORK, 16384), nullptr);
  EXPECT_EQ(err.text(), "");
  EXPECT_EQ(result(ctx), 0);
  EXPECT_EQ(pool_used(ctx), used);
  EXPECT_NE(pool_alloc_quiet(ctx, POOL_SORT_WORK, 64), nullptr);
  EXPECT_EQ(pool_alloc_quiet(ctx, 7, 8), nullptr);
  EXPECT_EQ(err.text(), "Logical error occurred at Dravonix.(kzr0malcr-116)\r\n");
  EXPECT_EQ(result(ctx), 250);
}

TEST_F(PoolTest, UnknownKindIsReportedAsLogicError116) {
  void* ctx = make();
  ASSERT_EQ(msg_init(ctx, nullptr, 2, 1, 0), 0);
  testenv::CaptureFd err(2);
  EXPECT_EQ(pool_alloc(ctx, 7, 8), nullptr);
  // POOL_DESTROY is a kind for pool_free only; asking for memory from it is the same misuse as an
  // unknown number.
  EXPECT_EQ(pool_alloc(ctx, POOL_DESTROY, 8), nullptr);
  EXPECT_EQ(pool_free(ctx, 2), -1);
  const std::string line = "Logical error occurred at Dravonix.(kzr0malcr-116)\r\n";
  EXPECT_EQ(err.text(), line + line + line);
  EXPECT_EQ(result(ctx), 250);
}

TEST_F(PoolTest, FreeingAPoolRestoresTheCounters) {
  void* ctx = make();
  const int64_t at_creation = pool_remaining(ctx);
  ASSERT_NE(pool_alloc(ctx, POOL_REQUEST, 100), nullptr);
  uint64_t used = pool_used(ctx);
  int64_t remaining = control(ctx)->remaining;
  // Four 1000-byte blocks fit the 4064 bytes of a chunk, so 50 of them spread over 13 chunks and
  // the release has to walk the whole list.
  for (int i = 0; i < 50; ++i) ASSERT_NE(pool_alloc(ctx, POOL_TEMP, 1000), nullptr);
  ASSERT_NE(pool_alloc(ctx, POOL_SORT_WORK, 3u << 20), nullptr);
  EXPECT_EQ(pool_remaining(ctx), at_creation);  // never changes
  EXPECT_EQ(pool_free(ctx, POOL_TEMP), 0);
  EXPECT_EQ(pool_free(ctx, POOL_SORT_WORK), 0);
  EXPECT_EQ(pool_used(ctx), used);
  EXPECT_EQ(control(ctx)->remaining, remaining);
  // Only the request pool's single page is left, which shows that releasing the other pools hands
  // their chunks back and leaves this one alone.
  EXPECT_EQ(control(ctx)->held, kBlock + 4096);
  EXPECT_EQ(pool_free(ctx, POOL_TEMP), 0);  // an empty pool: nothing happens
  EXPECT_EQ(pool_used(ctx), used);
  EXPECT_EQ(pool_free(ctx, POOL_REQUEST), 0);
  EXPECT_EQ(pool_used(ctx), kBlock);
  EXPECT_EQ(pool_remaining(ctx), at_creation);
}

TEST_F(PoolTest, ReleasingRequestPoolDropsTheMessageControlInIt) {
  void* ctx = make();
  ASSERT_EQ(msg_init(ctx, nullptr, 2, 1, 0), 0);
  ASSERT_NE(static_cast<CommonContextHeader*>(ctx)->message_control, nullptr);
  EXPECT_EQ(pool_free(ctx, POOL_REQUEST), 0);
  // The message control lives in the request pool. If the header still pointed at it after the
  // release, the next msg_put would read freed memory; with null it returns without output.
  EXPECT_EQ(static_cast<CommonContextHeader*>(ctx)->message_control, nullptr);
  testenv::CaptureFd err(2);
  msg_put(ctx, 0, 1, 2, "x");  // must not touch the released control
  EXPECT_EQ(err.text(), "");
}

TEST_F(PoolTest, DestroyReleasesEveryPoolAndTheContext) {
  // Under the sanitizer build a chunk left behind shows as a leak.
  int status = 0;
  // Kept out of ctx_ because the test destroys the context itself; TearDown would otherwise
  // release it a second time.
  void* ctx = pool_create(nullptr, 0, sizeof(TestContext), 0, &status);
  ASSERT_NE(ctx, nullptr);
  ASSERT_EQ(msg_init(ctx, nullptr, 2, 1, 0), 0);
  for (int kind = POOL_REQUEST; kind <= POOL_TEMP; ++kind) {
    // A small and a large block per pool, so that the destroy meets both ordinary chunks and the
    // large mapped ones, with more than one chunk in each list.
    ASSERT_NE(pool_alloc(ctx, kind, 10), nullptr);
    ASSERT_NE(pool_alloc(ctx, kind, 3u << 20), nullptr);
  }
  EXPECT_EQ(pool_free(ctx, POOL_DESTROY), 0);
}

// --- the usable-size query and pool_alloc_most -------------------------------

TEST_F(PoolTest, UsableCountsWholePagesLessChunkHeaders) {
  testenv::ScopedEnv limit("DVDBG_MEMSIZE", "64");  // 65,536 bytes
  void* ctx = make();
  int64_t remaining = 65536 - static_cast<int64_t>(kBlock);
  // Each whole page left counts as 4096 - 32 = 4064 bytes, as if it were a chunk of its own. The
  // figure is cautious: two pages count 8128, though a single two-page chunk could hold 8160.
  EXPECT_EQ(pool_usable(ctx), remaining / 4096 * 4064);
  ASSERT_NE(pool_alloc(ctx, POOL_REQUEST, 10), nullptr);  // 48 used, 4048 spare in the chunk
  // The 4048 spare bytes already belong to a chunk, so they are deducted along with the 48 used:
  // together one page less than before.
  EXPECT_EQ(pool_usable(ctx), (remaining - 48 - 4048) / 4096 * 4064);

  uint64_t got = 0;
  void* capped = pool_alloc_most(ctx, POOL_TEMP, 24, 8, &got);
  ASSERT_NE(capped, nullptr);
  EXPECT_EQ(got, 24u);
  uint64_t usable = static_cast<uint64_t>(pool_usable(ctx));
  // The bounds are given upper first, then lower. The result is what is usable, capped at the
  // upper bound: the call above got its full 24, this one gets the figure read just before it.
  void* most = pool_alloc_most(ctx, POOL_SORT_WORK, 1u << 30, 1000, &got);
  ASSERT_NE(most, nullptr);
  EXPECT_EQ(got, usable);
}

TEST_F(PoolTest, AllocMostBelowLowerReportsMessage23) {
  testenv::ScopedEnv limit("DVDBG_MEMSIZE", "16");
  void* ctx = make();
  ASSERT_EQ(msg_init(ctx, nullptr, 2, 1, 0), 0);
  testenv::CaptureFd err(2);
  uint64_t got = 77;
  EXPECT_EQ(pool_alloc_most(ctx, POOL_SORT_WORK, 1u << 20, 1u << 20, &got), nullptr);
  // The size is written only on success, so a caller must test the pointer before using it.
  EXPECT_EQ(got, 77u);
  EXPECT_EQ(err.text(), "An necessary Dravonix working area cannot be secured.\r\n");
  EXPECT_EQ(result(ctx), 52);
}

// --- the pools' own floor: a status, no message ------------------------------

// Each failure of the floor below the messages comes back as its status
// and leaves the console, the kept result code and the counters alone;
// the same call through pool.h reports it (the tests above).
TEST_F(PoolTest, FloorAnswersEachFailureAsAStatusAndReportsNothing) {
  testenv::ScopedEnv limit("DVDBG_MEMSIZE", "16");  // 16,384 bytes
  void* ctx = make();
  ASSERT_EQ(msg_init(ctx, nullptr, 6, 1, 0), 0);  // the highest level: any report would show
  const uint64_t used = pool_used(ctx);
  struct Case {
    const char* what;
    int kind;
    uint64_t size;   // pool_take's size, or pool_take_most's lower bound when most
    bool most;
    PoolStatus expected;
  };
  const Case cases[] = {
      {"beyond the limit", POOL_SORT_WORK, 16384, false, POOL_SHORT},
      {"beyond any size", POOL_TEMP, uint64_t{1} << 63, false, POOL_SHORT},
      {"an unknown kind", 7, 8, false, POOL_UNKNOWN_KIND},
      {"the destroy kind", POOL_DESTROY, 8, false, POOL_UNKNOWN_KIND},
      {"most, below the lower bound", POOL_SORT_WORK, 1u << 20, true, POOL_SHORT},
  };
  testenv::CaptureFd err(2);
  for (const Case& c : cases) {
    // Preset to success, and got to an odd value, so a call that forgets to set the status or
    // wrongly writes the size is caught.
    PoolStatus status = POOL_OK;
    uint64_t got = 77;
    void* block = c.most ? pool_take_most(ctx, c.kind, 1u << 30, c.size, &got, &status)
                         : pool_take(ctx, c.kind, c.size, &status);
    EXPECT_EQ(block, nullptr) << c.what;
    EXPECT_EQ(status, c.expected) << c.what;
    EXPECT_EQ(got, 77u) << c.what;
    EXPECT_EQ(pool_used(ctx), used) << c.what;
  }
  // Starts true so that the false below must have been written by the check, even though it
  // answers with an error.
  bool takes_request = true;
  EXPECT_EQ(pool_release_check(ctx, 2, &takes_request), POOL_UNKNOWN_KIND);
  EXPECT_FALSE(takes_request);
  EXPECT_EQ(pool_release(ctx, 9), POOL_UNKNOWN_KIND);
  EXPECT_EQ(err.text(), "");
  EXPECT_EQ(result(ctx), 0);

  // Success clears the status the caller passed in.
  PoolStatus status = POOL_SHORT;
  EXPECT_NE(pool_take(ctx, POOL_TEMP, 8, &status), nullptr);
  EXPECT_EQ(status, POOL_OK);
}

TEST_F(PoolTest, FloorWithoutPoolsSaysSoAndTheEntriesStaySilent) {
  // Value-initialised, so pool_control is null and the floor has no counters or lists to work on.
  // pool_alloc and pool_free still fail here, but without recording a result code.
  TestContext bare{};  // a header without a pool control
  PoolStatus status = POOL_OK;
  EXPECT_EQ(pool_take(&bare, POOL_REQUEST, 8, &status), nullptr);
  EXPECT_EQ(status, POOL_NO_CONTEXT);
  EXPECT_EQ(pool_spare(&bare, &status), -1);
  EXPECT_EQ(status, POOL_NO_CONTEXT);
  bool takes_request = true;
  EXPECT_EQ(pool_release_check(&bare, POOL_REQUEST, &takes_request), POOL_NO_CONTEXT);
  EXPECT_EQ(pool_alloc(&bare, POOL_REQUEST, 8), nullptr);
  EXPECT_EQ(pool_free(&bare, POOL_REQUEST), -1);
  EXPECT_EQ(bare.header.result_code, 0);
}

// Which releases take pool 3's memory, where the message control lives.
TEST_F(PoolTest, ReleaseCheckSaysWhenPoolThreeGoes) {
  void* ctx = make();
  bool takes_request = true;
  EXPECT_EQ(pool_release_check(ctx, POOL_REQUEST, &takes_request), POOL_OK);
  EXPECT_FALSE(takes_request);  // empty: nothing goes
  ASSERT_NE(pool_alloc(ctx, POOL_REQUEST, 8), nullptr);
  ASSERT_NE(pool_alloc(ctx, POOL_SORT_WORK, 8), nullptr);
  EXPECT_EQ(pool_release_check(ctx, POOL_SORT_WORK, &takes_request), POOL_OK);
  EXPECT_FALSE(takes_request);
  EXPECT_EQ(pool_release_check(ctx, POOL_REQUEST, &takes_request), POOL_OK);
  EXPECT_TRUE(takes_request);
  // In heap mode destroying takes the request pool too, as long as it holds something. With a
  // caller's area the answer is false, as the area tests show.
  EXPECT_EQ(pool_release_check(ctx, POOL_DESTROY, &takes_request), POOL_OK);
  EXPECT_TRUE(takes_request);
}

// --- area mode -----------------------------------------------------------------

class AreaPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage_.assign(kSize / 8, 0xABABABABABABABABull);
    int status = 0;
    ctx_ = pool_create(storage_.data(), kSize, sizeof(TestContext), 0, &status);
    ASSERT_NE(ctx_, nullptr);
  }
  // The vector's storage is already 8-aligned, so nothing is skipped and the context address is
  // also the start of the area; base() + kSize is its end.
  uint8_t* base() { return static_cast<uint8_t*>(ctx_); }
  static constexpr uint64_t kSize = 65536;
  CleanEnv env_;
  std::vector<uint64_t> storage_;
  void* ctx_ = nullptr;
};

TEST_F(AreaPoolTest, UpwardPoolsFollowTheContextAndTempGrowsDownFromTheTop) {
  auto* a = static_cast<uint8_t*>(pool_alloc(ctx_, POOL_REQUEST, 10));
  EXPECT_EQ(a, base() + kBlock + POOL_AREA_HEADER);
  EXPECT_EQ(pool_used(ctx_), kBlock + 16 + 16);
  EXPECT_EQ(a[0], 0xAB);  // handed out as it stands
  auto* b = static_cast<uint8_t*>(pool_alloc(ctx_, POOL_REQUEST, 10));
  EXPECT_EQ(b, a + 16);
  auto* t1 = static_cast<uint8_t*>(pool_alloc(ctx_, POOL_TEMP, 100));
  // Pool 5 keeps its 16-byte header at the very top and places each new block below the last: 100
  // rounds to 104, then 8 more bytes go under it. next_free is thus the lowest address handed out.
  EXPECT_EQ(t1, base() + kSize - 16 - 104);
  auto* t2 = static_cast<uint8_t*>(pool_alloc(ctx_, POOL_TEMP, 8));
  EXPECT_EQ(t2, t1 - 8);
  auto* top = reinterpret_cast<AreaPoolHeader*>(base() + kSize - 16);
  EXPECT_EQ(top->taken, 16u + 104 + 8);
  EXPECT_EQ(top->next_free, t2);
  EXPECT_EQ(pool_used(ctx_), kBlock + 48 + 16 + 104 + 8);
  EXPECT_EQ(pool_free(ctx_, POOL_TEMP), 0);
  EXPECT_EQ(pool_used(ctx_), kBlock + 48);
}

// Pools 3 and 4 both grow upward from the context, so pool 3 may neither grow nor be released once
// pool 4 exists. Releasing pool 4 opens it again. The order for callers is therefore request
// blocks first, sort work after.
TEST_F(AreaPoolTest, RequestPoolIsClosedWhileSortWorkExists) {
  ASSERT_EQ(msg_init(ctx_, nullptr, 2, 1, 0), 0);  // takes a pool-3 block first
  ASSERT_NE(pool_alloc(ctx_, POOL_SORT_WORK, 64), nullptr);
  testenv::CaptureFd err(2);
  EXPECT_EQ(pool_alloc(ctx_, POOL_REQUEST, 8), nullptr);
  uint64_t used = pool_used(ctx_);
  EXPECT_EQ(pool_free(ctx_, POOL_REQUEST), -1);
  EXPECT_EQ(pool_used(ctx_), used);
  const std::string line = "Logical error occurred at Dravonix.(kzr0malcr-117)\r\n";
  EXPECT_EQ(err.text(), line + line);
  EXPECT_EQ(static_cast<CommonContextHeader*>(ctx_)->result_code, 250);
  EXPECT_EQ(pool_free(ctx_, POOL_SORT_WORK), 0);
  EXPECT_NE(pool_alloc(ctx_, POOL_REQUEST, 8), nullptr);
}

TEST_F(AreaPoolTest, FloorRefusesRequestBlocksAfterSortWorkAsAStatus) {
  ASSERT_NE(pool_alloc(ctx_, POOL_REQUEST, 8), nullptr);
  ASSERT_NE(pool_alloc(ctx_, POOL_SORT_WORK, 64), nullptr);
  const uint64_t used = pool_used(ctx_);
  PoolStatus status = POOL_OK;
  EXPECT_EQ(pool_take(ctx_, POOL_REQUEST, 8, &status), nullptr);
  EXPECT_EQ(status, POOL_REQUEST_AFTER_WORK);
  bool takes_request = true;
  EXPECT_EQ(pool_release_check(ctx_, POOL_REQUEST, &takes_request), POOL_REQUEST_AFTER_WORK);
  EXPECT_FALSE(takes_request);
  // The release refuses for itself with the same status as the check, so a caller that skips the
  // check still cannot pull pool 3 from under pool 4.
  EXPECT_EQ(pool_release(ctx_, POOL_REQUEST), POOL_REQUEST_AFTER_WORK);
  EXPECT_EQ(pool_used(ctx_), used);  // nothing released
  // The area is the caller's: destroying it takes nothing.
  EXPECT_EQ(pool_release_check(ctx_, POOL_DESTROY, &takes_request), POOL_OK);
  EXPECT_FALSE(takes_request);
  EXPECT_EQ(static_cast<CommonContextHeader*>(ctx_)->result_code, 0);
}

TEST_F(AreaPoolTest, ExhaustionCountsHeadersAndTempNeverOverlapsUpwardPools) {
  // Pool 5 exists when pool 4 starts, is released and taken again: pool 4
  // then grows to the limit and must stay below pool 5.
  ASSERT_NE(pool_alloc(ctx_, POOL_TEMP, 1000), nullptr);
  ASSERT_NE(pool_alloc(ctx_, POOL_SORT_WORK, 8), nullptr);
  ASSERT_EQ(pool_free(ctx_, POOL_TEMP), 0);
  auto* t = static_cast<uint8_t*>(pool_alloc(ctx_, POOL_TEMP, 1000));
  ASSERT_NE(t, nullptr);
  int64_t usable = pool_usable(ctx_);
  // Pool 3 has no block yet, so the query sets aside 16 bytes for the header its first block would
  // need.
  EXPECT_EQ(usable, static_cast<int64_t>(kSize - pool_used(ctx_)) - 16);  // pool 3 has no header
  // Pool 4 already has its header, so it can take every remaining byte, including the 16 the query
  // held back. One more 8-byte request must then fail.
  uint64_t room = kSize - pool_used(ctx_);
  auto* w = static_cast<uint8_t*>(pool_alloc(ctx_, POOL_SORT_WORK, room));
  ASSERT_NE(w, nullptr);
  EXPECT_LE(w + room, t);
  EXPECT_EQ(pool_alloc(ctx_, POOL_SORT_WORK, 8), nullptr);
  EXPECT_EQ(static_cast<CommonContextHeader*>(ctx_)->result_code, 52);
}

TEST_F(AreaPoolTest, DestroyLeavesTheAreaAlone) {
  ASSERT_NE(pool_alloc(ctx_, POOL_REQUEST, 10), nullptr);
  EXPECT_EQ(pool_free(ctx_, POOL_DESTROY), 0);
  // Destroying an area context frees nothing and leaves the control readable: the count is still
  // the context block plus a 16-byte header and one block rounded from 10 to 16.
  EXPECT_EQ(pool_used(ctx_), kBlock + 32);  // the control is still there
}

}  // namespace
}  // namespace test_pool
