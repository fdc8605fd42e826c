// Faulting in the sort area ahead of the input phase (area_prefault.h):
// the helpers bring pages in without writing a byte of them, and never
// more than a window ahead of the slots the input phase has filled, so a
// sort never holds memory it does not use.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/context/sort_context.h"
#include "engine/core/helpers/executor.h"
#include "engine/core/storage/area_prefault.h"
#include "engine/core/storage/storage_prep.h"
#include "platform/memory.h"

namespace test_area_prefault {
namespace {

// Pages of [p, p + bytes) that are resident.
uint64_t resident_pages(const uint8_t* p, uint64_t bytes) {
  const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> map((bytes + page - 1) / page);
  if (mincore(const_cast<uint8_t*>(p), bytes, map.data()) != 0) return ~0ull;
  uint64_t n = 0;
  for (unsigned char c : map) n += c & 1;
  return n;
}

// Waits (up to a few seconds) until `done` holds.
template <typename Done>
bool eventually(Done done) {
  for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return done();
}

// A context whose sort area holds 1 GB of 128-byte slots, from fresh
// untouched memory as the pool gives it.
struct Area {
  SortContext ctx{};
  uint64_t area_bytes = 0;
  uint64_t entry_bytes = 0;
  Area() {
    ctx.sort_record_length = 120;  // 8-byte link word + 120 = 128-byte slots
    const uint64_t stride = sort_slot_stride(&ctx);
    ctx.slot_count = static_cast<uint32_t>((1ull << 30) / stride);
    area_bytes = uint64_t{ctx.slot_count} * stride;
    entry_bytes = uint64_t{ctx.slot_count} * sizeof(SortKeyEntry);
    ctx.sort_area = static_cast<SortSlot*>(mem_chunk_get(area_bytes));
    ctx.slot_keys = static_cast<SortKeyEntry*>(mem_chunk_get(entry_bytes));
  }
  ~Area() {
    area_prefault_end(&ctx);
    exec_end(&ctx);
    mem_chunk_put(ctx.sort_area, area_bytes);
    mem_chunk_put(ctx.slot_keys, entry_bytes);
  }
  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(ctx.sort_area); }
};

TEST(AreaPrefault, StaysAWindowAheadOfTheFilledSlotsAndWritesNothing) {
  Area a;
  ASSERT_NE(a.ctx.sort_area, nullptr);
  ASSERT_NE(a.ctx.slot_keys, nullptr);
  const uint64_t stride = sort_slot_stride(&a.ctx);
  constexpr uint64_t kMB = 1ull << 20;

  // The input phase fills the first 16 MB of slots, then publishes.
  std::memset(a.bytes(), 0x5A, 16 * kMB);
  a.ctx.slots_used = static_cast<uint32_t>(16 * kMB / stride);
  area_prefault_start(&a.ctx);
  ASSERT_NE(a.ctx.area_prefault, nullptr);
  area_prefault_progress(&a.ctx);

  // The pages ahead come in: up to 64 MB beyond the filled slots, with a
  // 2 MB step of slack, and no further.
  const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  EXPECT_TRUE(eventually([&] { return resident_pages(a.bytes() + 16 * kMB, 64 * kMB) == 64 * kMB / page; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(resident_pages(a.bytes() + 84 * kMB, 512 * kMB), 0u);
  // The entries likewise, 16 bytes per slot.
  const uint64_t entries_ahead = (16 + 64) * kMB / stride * sizeof(SortKeyEntry);
  EXPECT_EQ(resident_pages(reinterpret_cast<uint8_t*>(a.ctx.slot_keys) + entries_ahead + 4 * kMB, 32 * kMB), 0u);

  // Nothing was written: the filled bytes are as the input phase left
  // them, the populated ones still zero.
  for (uint64_t i = 0; i < 16 * kMB; i += 4093) ASSERT_EQ(a.bytes()[i], 0x5A) << i;
  for (uint64_t i = 16 * kMB; i < 80 * kMB; i += 4093) ASSERT_EQ(a.bytes()[i], 0) << i;

  // More slots filled: the fault-in follows.
  a.ctx.slots_used = static_cast<uint32_t>(200 * kMB / stride);
  area_prefault_progress(&a.ctx);
  EXPECT_TRUE(eventually([&] { return resident_pages(a.bytes() + 200 * kMB, 64 * kMB) == 64 * kMB / page; }));

  area_prefault_end(&a.ctx);
  EXPECT_EQ(a.ctx.area_prefault, nullptr);
  area_prefault_end(&a.ctx);  // again: nothing
}

TEST(AreaPrefault, NothingForASmallArea) {
  SortContext ctx{};
  ctx.sort_record_length = 120;
  ctx.slot_count = 1000;
  std::vector<uint8_t> area(1000 * 128);
  std::vector<SortKeyEntry> entries(1000);
  ctx.sort_area = reinterpret_cast<SortSlot*>(area.data());
  ctx.slot_keys = entries.data();
  area_prefault_start(&ctx);
  EXPECT_EQ(ctx.area_prefault, nullptr);
}

}  // namespace
}  // namespace test_area_prefault
