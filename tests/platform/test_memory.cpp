// Bringing pages in ahead of use (memory.h, mem_populate_write): the pages
// of the range come in from the one that holds its start, nothing outside
// them, and no byte changes. The chunks themselves are tested through the
// pools that use them.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "platform/memory.h"

namespace test_memory {
namespace {

constexpr uint64_t kPages = 8;

// A fresh anonymous mapping of kPages small pages (no huge pages, so that
// each page comes in on its own).
struct Mapping {
  uint8_t* base = nullptr;
  explicit Mapping(int protection = PROT_READ | PROT_WRITE) {
    void* p = mmap(nullptr, kPages * MEM_PAGE, protection, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    madvise(p, kPages * MEM_PAGE, MADV_NOHUGEPAGE);
    base = static_cast<uint8_t*>(p);
  }
  ~Mapping() {
    if (base != nullptr) munmap(base, kPages * MEM_PAGE);
  }
  // Which pages are resident, one flag a page.
  std::vector<bool> resident() const {
    std::vector<unsigned char> map(kPages);
    std::vector<bool> in(kPages, false);
    if (mincore(base, kPages * MEM_PAGE, map.data()) != 0) return in;
    for (uint64_t i = 0; i < kPages; ++i) in[i] = (map[i] & 1) != 0;
    return in;
  }
};

// Whether the kernel can populate pages for writing at all (asked of one
// whole page directly, so that a fault of the code under test never reads
// as a missing call).
bool kernel_populates() {
#ifdef MADV_POPULATE_WRITE
  Mapping m;
  return m.base != nullptr && madvise(m.base, MEM_PAGE, MADV_POPULATE_WRITE) == 0;
#else
  return false;
#endif
}

TEST(MemPopulateWrite, BringsInThePagesOfTheRangeFromThePageOfItsStart) {
  ASSERT_EQ(static_cast<uint64_t>(sysconf(_SC_PAGESIZE)), MEM_PAGE);
  if (!kernel_populates()) GTEST_SKIP() << "the kernel cannot populate pages for writing";
  const struct {
    uint64_t offset;
    uint64_t bytes;
    uint64_t first_page;  // pages first_page .. last_page come in
    uint64_t last_page;
  } cases[] = {
      {MEM_PAGE + 100, 2 * MEM_PAGE, 1, 3},  // starts inside page 1, ends inside page 3
      {2 * MEM_PAGE, MEM_PAGE, 2, 2},        // exactly one page
      {5 * MEM_PAGE - 1, 2, 4, 5},           // two bytes across a page boundary
  };
  for (const auto& c : cases) {
    Mapping m;
    ASSERT_NE(m.base, nullptr);
    ASSERT_TRUE(mem_populate_write(m.base + c.offset, c.bytes)) << "offset " << c.offset;
    const std::vector<bool> in = m.resident();
    for (uint64_t page = 0; page < kPages; ++page) {
      EXPECT_EQ(in[page], page >= c.first_page && page <= c.last_page) << "page " << page << ", offset " << c.offset;
    }
  }
}

TEST(MemPopulateWrite, KeepsEveryByteAndTakesAnEmptyRange) {
  if (!kernel_populates()) GTEST_SKIP() << "the kernel cannot populate pages for writing";
  Mapping m;
  ASSERT_NE(m.base, nullptr);
  for (uint64_t i = 0; i < 3 * MEM_PAGE; ++i) m.base[i] = static_cast<uint8_t>(i * 7 + 1);
  ASSERT_TRUE(mem_populate_write(m.base + 10, 5 * MEM_PAGE));
  for (uint64_t i = 0; i < 3 * MEM_PAGE; ++i) ASSERT_EQ(m.base[i], static_cast<uint8_t>(i * 7 + 1)) << "byte " << i;
  for (uint64_t i = 3 * MEM_PAGE; i < kPages * MEM_PAGE; ++i) ASSERT_EQ(m.base[i], 0) << "byte " << i;
  EXPECT_TRUE(mem_populate_write(m.base + 10, 0));
  EXPECT_TRUE(mem_populate_write(nullptr, 0));
}

TEST(MemPopulateWrite, MemoryThatCannotBeWrittenIsRefused) {
  Mapping m(PROT_READ);
  ASSERT_NE(m.base, nullptr);
  EXPECT_FALSE(mem_populate_write(m.base, MEM_PAGE));
}

}  // namespace
}  // namespace test_memory
