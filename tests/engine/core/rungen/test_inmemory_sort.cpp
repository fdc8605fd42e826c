// The in-memory sort of the slots (kzr2qsrt): order, the small cases, equal
// images, cancel and the partition-stack guard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/core/input_phase.h"
#include "engine/core/rungen/inmemory_sort.h"
#include "engine/core/rungen/key_prefix.h"
#include "engine/core/sort_test_support.h"
#include "engine/core/storage/storage_prep.h"
#include "engine/keys/key_compare.h"
#include "platform/msgpump.h"
#include "platform/test_seam.h"

namespace test_inmemory_sort {
namespace {

using sort_test::Request;
using Image = std::vector<uint8_t>;

// A sort area of slots whose SortRecords are an image followed by a 4-byte
// record number, chained in slot order as the end of input leaves them.
struct Area {
  explicit Area(Request& r, uint32_t kil, const std::vector<Image>& images, bool tracked) : ctx(r.ctx) {
    ctx->key_image_length = kil;
    ctx->sort_record_length = kil + 8;
    const uint64_t n = images.size();
    const uint64_t stride = sort_slot_stride(ctx);
    ctx->slot_count = static_cast<uint32_t>(n);
    ctx->slot_keys = static_cast<SortKeyEntry*>(pool_alloc(ctx, POOL_SORT_WORK, (n + 1) * sizeof(SortKeyEntry)));
    ctx->slot_pointers = reinterpret_cast<SortSlot**>(ctx->slot_keys);
    ctx->sort_area = static_cast<SortSlot*>(pool_alloc(ctx, POOL_SORT_WORK, (n + 1) * stride));
    ctx->partition_stack = static_cast<QuicksortFrame*>(pool_alloc(ctx, POOL_SORT_WORK, 32 * sizeof(QuicksortFrame)));
    ctx->partition_stack_end = ctx->partition_stack + 32;
    std::memset(ctx->key_top_diff, 0, sizeof(ctx->key_top_diff));
    ctx->key_top_tracked = 0;
    const KeyTopShape shape = key_top_shape(kil);
    auto* base = reinterpret_cast<uint8_t*>(ctx->sort_area);
    for (uint64_t i = 0; i < n; i++) {
      auto* slot = reinterpret_cast<SortSlot*>(base + i * stride);
      std::memcpy(slot->record, images[i].data(), kil);
      uint32_t id = static_cast<uint32_t>(i);
      std::memcpy(slot->record + kil, &id, 4);
      slot->link.next = i + 1 < n ? reinterpret_cast<SortSlot*>(base + (i + 1) * stride) : nullptr;
      if (tracked) key_top_track(ctx, slot->record, shape);
    }
  }
  uint32_t id_at(uint64_t k) const {
    uint32_t id;
    std::memcpy(&id, ctx->slot_pointers[k]->record + ctx->key_image_length, 4);
    return id;
  }
  SortContext* ctx;
};

// The ids in the order a stable sort by image gives.
std::vector<uint32_t> reference_order(const std::vector<Image>& images, uint32_t kil) {
  std::vector<uint32_t> ids(images.size());
  for (uint32_t i = 0; i < ids.size(); i++) ids[i] = i;
  std::stable_sort(ids.begin(), ids.end(), [&](uint32_t a, uint32_t b) {
    return compare_key_images(images[a].data(), images[b].data(), kil) < 0;
  });
  return ids;
}

// Sorted by image, every record once.
void expect_sorted(const Area& area, const std::vector<Image>& images, uint32_t kil) {
  const uint64_t n = images.size();
  std::vector<uint32_t> seen;
  for (uint64_t k = 0; k < n; k++) {
    seen.push_back(area.id_at(k));
    if (k > 0) {
      ASSERT_LE(compare_key_images(images[area.id_at(k - 1)].data(), images[area.id_at(k)].data(), kil), 0)
          << "out of order at " << k;
    }
  }
  std::sort(seen.begin(), seen.end());
  for (uint64_t k = 0; k < n; k++) ASSERT_EQ(seen[k], k);
}

Image image_of_key(const std::string& key, uint32_t kil) {
  Image im(kil, 0);
  for (size_t i = 0; i < key.size(); i++) im[key.size() - 1 - i] = static_cast<uint8_t>(key[i]);
  return im;
}

const char kBase62[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

std::vector<Image> make_images(const std::string& kind, uint64_t n, uint32_t kil, uint32_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<Image> out;
  for (uint64_t i = 0; i < n; i++) {
    Image im(kil, 0);
    if (kind == "random") {
      for (auto& b : im) b = static_cast<uint8_t>(rng());
    } else if (kind == "padded10") {  // a 10-byte key "000000wxyz" in a 12-byte image
      uint64_t v = rng() % 14000000;
      std::string key(10, '0');
      for (int d = 9; d >= 6; d--) {
        key[d] = kBase62[v % 62];
        v /= 62;
      }
      im = image_of_key(key, kil);
    } else if (kind == "few") {  // many equal images
      im[kil - 1] = static_cast<uint8_t>(rng() % 3);
      im[0] = static_cast<uint8_t>(rng() % 2);
    } else if (kind == "twolevel") {  // few values at the top, the rest decided far below the window
      im[kil - 1] = static_cast<uint8_t>(rng() % 3);
      im[3] = static_cast<uint8_t>(rng() % 200);
    } else if (kind == "equal") {
      std::fill(im.begin(), im.end(), 0x5A);
    } else if (kind == "deep") {  // constant top, variation only in the lowest bytes
      std::fill(im.begin(), im.end(), 0x33);
      for (uint32_t b = 0; b < 3 && b < kil; b++) im[b] = static_cast<uint8_t>(rng() % 7);
    } else if (kind == "nested") {  // groups of about 200 at the top, then 96 constant bytes, then random ones
      const uint32_t group = static_cast<uint32_t>(rng() % 700);
      std::fill(im.begin(), im.end(), 0x44);
      im[kil - 1] = static_cast<uint8_t>(group >> 8);
      im[kil - 2] = static_cast<uint8_t>(group);
      for (uint32_t b = 0; b < 4 && b < kil; b++) im[b] = static_cast<uint8_t>(rng());
    } else if (kind == "ascending") {
      uint64_t v = i;
      std::memcpy(im.data() + kil - 4, &v, 4);
    } else if (kind == "descending") {
      uint64_t v = n - i;
      std::memcpy(im.data(), &v, std::min<uint32_t>(kil, 8));
    }
    out.push_back(im);
  }
  return out;
}

struct Case {
  const char* kind;
  uint64_t n;
  uint32_t kil;
};

class SortTable : public ::testing::TestWithParam<Case> {};

TEST_P(SortTable, SortsByImageTrackedOrNot) {
  const Case c = GetParam();
  const auto images = make_images(c.kind, c.n, c.kil, static_cast<uint32_t>(c.n * 31 + c.kil));
  for (bool tracked : {true, false}) {
    Request r;
    Area area(r, c.kil, images, tracked);
    ASSERT_EQ(kzr2qsrt(r.ctx, c.n), 0);
    EXPECT_EQ(r.ctx->run_count, 1u);
    expect_sorted(area, images, c.kil);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, SortTable,
    ::testing::Values(Case{"random", 3, 8}, Case{"random", 9, 12}, Case{"random", 10, 12}, Case{"random", 100, 4},
                      Case{"random", 1000, 16}, Case{"random", 1023, 12}, Case{"random", 1024, 12},
                      Case{"random", 20000, 4}, Case{"random", 20000, 12}, Case{"random", 20000, 40},
                      Case{"padded10", 50000, 12}, Case{"few", 5000, 8}, Case{"few", 500, 12},
                      Case{"few", 60000, 8}, Case{"twolevel", 12000, 16}, Case{"twolevel", 100000, 24},
                      Case{"equal", 3000, 12}, Case{"equal", 50, 12}, Case{"deep", 30000, 48},
                      Case{"deep", 30000, 8}, Case{"ascending", 5000, 12}, Case{"descending", 5000, 12},
                      Case{"descending", 700, 8}),
    [](const ::testing::TestParamInfo<Case>& info) {
      return std::string(info.param.kind) + "_" + std::to_string(info.param.n) + "_images_of_" +
             std::to_string(info.param.kil);
    });

TEST(InMemorySort, NoRecordsCountsNoRun) {
  Request r;
  Area area(r, 8, {}, true);
  EXPECT_EQ(kzr2qsrt(r.ctx, 0), 0);
  EXPECT_EQ(r.ctx->run_count, 0u);
}

TEST(InMemorySort, OneAndTwoRecords) {
  Request r1;
  Area one(r1, 8, {Image{9, 0, 0, 0, 0, 0, 0, 0}}, true);
  EXPECT_EQ(kzr2qsrt(r1.ctx, 1), 0);
  EXPECT_EQ(r1.ctx->run_count, 1u);
  EXPECT_EQ(one.id_at(0), 0u);

  // Two records: exchanged only when the first is higher; the image's last
  // byte is the most significant.
  const Image low{0xFF, 0, 0, 0, 0, 0, 0, 1};
  const Image high{0x00, 0, 0, 0, 0, 0, 0, 2};
  Request r2;
  Area two(r2, 8, {high, low}, true);
  EXPECT_EQ(kzr2qsrt(r2.ctx, 2), 0);
  EXPECT_EQ(two.id_at(0), 1u);
  EXPECT_EQ(two.id_at(1), 0u);
  Request r3;
  Area same(r3, 8, {low, low}, true);
  EXPECT_EQ(kzr2qsrt(r3.ctx, 2), 0);
  EXPECT_EQ(same.id_at(0), 0u);
  EXPECT_EQ(same.id_at(1), 1u);
}

TEST(InMemorySort, UpToNineRecordsKeepInputOrderOfEqualImages) {
  // Nine records sort by insertion only: equal images never pass each other.
  std::vector<Image> images;
  for (int i = 0; i < 9; i++) images.push_back(image_of_key(std::string(1, "bab cab ab"[i]), 4));
  Request r;
  Area area(r, 4, images, true);
  ASSERT_EQ(kzr2qsrt(r.ctx, 9), 0);
  const auto expected = reference_order(images, 4);
  for (uint64_t k = 0; k < 9; k++) EXPECT_EQ(area.id_at(k), expected[k]) << k;
}

TEST(InMemorySort, NineAndTenRecordsGiveTheSameOrder) {
  auto images = make_images("random", 10, 8, 7);
  Request r9;
  std::vector<Image> nine(images.begin(), images.begin() + 9);
  Area a9(r9, 8, nine, true);
  ASSERT_EQ(kzr2qsrt(r9.ctx, 9), 0);
  Request r10;
  Area a10(r10, 8, images, true);
  ASSERT_EQ(kzr2qsrt(r10.ctx, 10), 0);
  std::vector<uint32_t> order9;
  for (int k = 0; k < 9; k++) order9.push_back(a9.id_at(k));
  std::vector<uint32_t> order10;
  for (int k = 0; k < 10; k++) {
    if (a10.id_at(k) != 9) order10.push_back(a10.id_at(k));
  }
  EXPECT_EQ(order9, order10);
}

SortContext* g_cancel_ctx = nullptr;
int g_pumps = 0;
int cancelling_pump(void*) {
  g_pumps++;
  g_cancel_ctx->cancel_requested = 1;
  return 1;
}
int idle_pump(void*) {
  g_pumps++;
  g_cancel_ctx->cancel_requested = 1;  // set, but no message was dispatched
  return 0;
}

TEST(InMemorySort, CancelAtTheNextPartitionStep) {
  struct Run {
    uint64_t n;
    int (*pump)(void*);
    int expected;
  };
  for (const Run& run : {Run{10, cancelling_pump, -1}, Run{5000, cancelling_pump, -1}, Run{9, cancelling_pump, 0},
                         Run{200, idle_pump, 0}}) {
    auto images = make_images("random", run.n, 12, 3);
    Request r;
    Area area(r, 12, images, true);
    g_cancel_ctx = r.ctx;
    g_pumps = 0;
    msgpump_set(run.pump, nullptr);
    EXPECT_EQ(kzr2qsrt(r.ctx, run.n), run.expected) << run.n;
    msgpump_set(nullptr, nullptr);
    if (run.n <= 9) {
      EXPECT_EQ(g_pumps, 0);
    }
    if (run.expected == 0) expect_sorted(area, images, 12);
  }
}

// Processors the engine sees for the guard's life.
class Budget {
 public:
  explicit Budget(uint32_t n) { test_seam_set(TEST_KNOB_THREAD_BUDGET, n); }
  ~Budget() { test_seam_set(TEST_KNOB_THREAD_BUDGET, 0); }
};

// The ids in the order kzr2qsrt leaves them with `cores` processors.
std::vector<uint32_t> sorted_ids(const std::vector<Image>& images, uint32_t kil, uint32_t cores) {
  Budget budget(cores);
  Request r;
  Area area(r, kil, images, true);
  r.ctx->slots_in_order = 1;
  EXPECT_EQ(kzr2qsrt(r.ctx, images.size()), 0);
  std::vector<uint32_t> ids;
  for (uint64_t k = 0; k < images.size(); k++) ids.push_back(area.id_at(k));
  return ids;
}

// A sort large enough to be divided among helpers orders the array exactly
// as one processor does, equal images included, whatever the helpers'
// timing: the same groups are sorted by the same routine. ("nested": each
// group a helper takes goes through the least-significant-first sort once
// for every 8 of its constant bytes, the deepest the splits nest, on a
// helper's small stack.)
TEST(InMemorySort, DividedAmongHelpersLeavesTheArrayOfOneProcessor) {
  const Case cases[] = {{"random", 200000, 12}, {"padded10", 300000, 12}, {"few", 150000, 8},
                        {"twolevel", 150000, 16}, {"equal", 70000, 12}, {"descending", 100000, 12},
                        {"nested", 140000, 112}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto images = make_images(c.kind, c.n, c.kil, 77);
    const std::vector<uint32_t> alone = sorted_ids(images, c.kil, 1);
    for (uint32_t cores : {2u, 4u, 16u}) {
      SCOPED_TRACE(std::to_string(cores) + " processors");
      EXPECT_EQ(sorted_ids(images, c.kil, cores), alone);
    }
  }
}

TEST(InMemorySort, ACancelEndsADividedSort) {
  Budget budget(8);
  const auto images = make_images("random", 200000, 12, 9);
  Request r;
  Area area(r, 12, images, true);
  g_cancel_ctx = r.ctx;
  g_pumps = 0;
  msgpump_set(cancelling_pump, nullptr);
  EXPECT_EQ(kzr2qsrt(r.ctx, images.size()), -1);
  msgpump_set(nullptr, nullptr);
  EXPECT_GT(g_pumps, 0);
  EXPECT_FALSE(r.reported("Logical error"));
}

TEST(InMemorySort, FullPartitionStackIsALogicError) {
  auto images = make_images("random", 100, 12, 5);
  Request r;
  Area area(r, 12, images, true);
  r.ctx->partition_stack_end = r.ctx->partition_stack + 2;  // room for the sentinel and nothing else
  EXPECT_EQ(kzr2qsrt(r.ctx, 100), -1);
  EXPECT_TRUE(r.reported("Logical error occurred at Dravonix.(kzr2qsrt-33)"));
  EXPECT_EQ(r.ctx->header.result_code, 250);
}

TEST(InMemorySort, PrefixWindowSkipsConstantTopBytes) {
  // "000000wxyz" in a 12-byte image: bytes 4..11 never vary, so the window
  // is bytes 0..7 and its prefixes tell the keys apart.
  const auto images = make_images("padded10", 2000, 12, 11);
  Request r;
  Area area(r, 12, images, true);
  ASSERT_EQ(kzr2qsrt(r.ctx, 2000), 0);
  EXPECT_EQ(r.ctx->prefix_offset, 0);
  expect_sorted(area, images, 12);
}

// The end of input leaves the chain in slot order implicit
// (slots_in_order): the link words are never read, whether or not the
// input phase tracked the images, and the flag is cleared.
TEST(InMemorySort, ImplicitChainReadsNoLinkWords) {
  for (bool tracked : {true, false}) {
    SCOPED_TRACE(tracked ? "tracked" : "not tracked");
    const auto images = make_images("random", 5000, 12, 23);
    Request r;
    Area area(r, 12, images, tracked);
    const uint64_t stride = sort_slot_stride(r.ctx);
    auto* base = reinterpret_cast<uint8_t*>(r.ctx->sort_area);
    for (uint64_t i = 0; i < images.size(); i++) {
      reinterpret_cast<SortSlot*>(base + i * stride)->link.next = nullptr;  // a chain that ends at once
    }
    r.ctx->slots_in_order = 1;
    ASSERT_EQ(kzr2qsrt(r.ctx, images.size()), 0);
    EXPECT_EQ(r.ctx->slots_in_order, 0);
    expect_sorted(area, images, 12);
  }
}

}  // namespace
}  // namespace test_inmemory_sort
