// Work-file pages made ahead (work_warm.h): once writes are slow, the
// helpers put cleared pages in the cache past a file's longest write, the
// file's size never drops below a byte written, and at the end the file
// is exactly what the writes made of it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/work_warm.h"
#include "platform/cores.h"
#include "platform/fileio.h"
#include "support/testenv.h"

namespace {

constexpr uint64_t kMiB = 1ull << 20;

class WorkWarmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cores_usable_override(8);
    fd_ = ::open(dir_.file("work").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override {
    work_warm_force(false);
    cores_usable_override(0);
    if (fd_ >= 0) ::close(fd_);
  }

  // One write of `n` MiB of `byte` ending at `end_mib`, as work_io.cpp
  // makes it, reported to have taken `ns_per_mib` per MiB.
  void write(WorkWarm* warm, uint64_t end_mib, uint64_t n, char byte, int64_t ns_per_mib = 0) {
    const std::vector<char> data(n * kMiB, byte);
    work_warm_before_write(warm, fd_, end_mib * kMiB);
    ASSERT_EQ(::pwrite(fd_, data.data(), data.size(), static_cast<off_t>((end_mib - n) * kMiB)),
              static_cast<ssize_t>(data.size()));
    work_warm_after_write(warm, data.size(), ns_per_mib * static_cast<int64_t>(n));
  }

  uint64_t size() const {
    struct stat st;
    return ::fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  }

  // The byte at each MiB's first place, from `from_mib` up to the end.
  std::string bytes_by_mib(uint64_t from_mib = 0) const {
    std::string out;
    for (uint64_t at = from_mib * kMiB; at < size(); at += kMiB) {
      char c = '?';
      if (::pread(fd_, &c, 1, static_cast<off_t>(at)) != 1) c = '!';
      out += c == 0 ? '0' : c;
    }
    return out;
  }

  // Pages of [from, from + n) in the page cache.
  uint64_t cached_pages(uint64_t from, uint64_t n) const {
    void* map = ::mmap(nullptr, n, PROT_READ, MAP_SHARED, fd_, static_cast<off_t>(from));
    if (map == MAP_FAILED) return 0;
    std::vector<unsigned char> in(n / 4096);
    uint64_t count = 0;
    if (::mincore(map, n, in.data()) == 0) {
      for (unsigned char c : in) count += c & 1;
    }
    ::munmap(map, n);
    return count;
  }

  testenv::TempDir dir_;
  int fd_ = -1;
};

TEST_F(WorkWarmTest, KeepsAheadOfTheWritesAndEndsWithTheFileTheyMade) {
  work_warm_force(true);
  WorkWarm* warm = work_warm_new();
  ASSERT_NE(warm, nullptr);
  for (uint64_t end = 1; end <= 40; ++end) {
    write(warm, end, 1, static_cast<char>('a' + end % 26));
    ASSERT_GE(size(), (end + 32) * kMiB) << "after the write ending at MiB " << end;
  }
  // The helpers clear the hole past the last write (this file system
  // permitting).
  if (file_prefetch(fd_, 0, kMiB)) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (cached_pages(40 * kMiB, 32 * kMiB) < 32 * kMiB / 4096 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(cached_pages(40 * kMiB, 32 * kMiB), 32 * kMiB / 4096);
  }
  work_warm_end(warm);
  EXPECT_EQ(size(), 40 * kMiB);
  EXPECT_EQ(bytes_by_mib(), "bcdefghijklmnopqrstuvwxyzabcdefghijklmno");
}

// Writes that go back into the file and jump past its end, in a file that
// had bytes before the record was made (the transfers end and start again
// within one request).
TEST_F(WorkWarmTest, NeverCutsAByteWrittenBeforeOrAfter) {
  const std::vector<char> before(10 * kMiB, 'A');
  ASSERT_EQ(::write(fd_, before.data(), before.size()), static_cast<ssize_t>(before.size()));
  work_warm_force(true);
  WorkWarm* warm = work_warm_new();
  ASSERT_NE(warm, nullptr);
  write(warm, 3, 1, 'b');    // inside the old bytes
  write(warm, 12, 1, 'c');   // past them
  write(warm, 11, 1, 'd');   // back again
  write(warm, 120, 2, 'e');  // far past the size grown ahead
  EXPECT_GE(size(), 152 * kMiB);
  write(warm, 5, 1, 'f');
  work_warm_end(warm);
  EXPECT_EQ(size(), 120 * kMiB);
  EXPECT_EQ(bytes_by_mib().substr(0, 12), "AAbAfAAAAAdc");
  EXPECT_EQ(bytes_by_mib(12), std::string(106, '0') + "ee");
}

// The record keeps ahead only once kJudgeBytes of writes were slower than
// 2 GiB/s, and only where processors are to spare.
TEST_F(WorkWarmTest, KeepsAheadOnlyOnceWritesAreSlow) {
  struct Case {
    const char* name;
    int64_t ns_per_mib;
    uint64_t slow_from_mib;  // 0: never grown
  };
  const Case cases[] = {
      {"fast: 0.1 ms per MiB", 100000, 0},
      {"just fast enough: 0.5 ms per MiB", 500000, 0},
      {"slow: 2 ms per MiB", 2000000, 33},  // judged after the 32nd MiB, grown before the 33rd
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::ftruncate(fd_, 0), 0);
    WorkWarm* warm = work_warm_new();
    ASSERT_NE(warm, nullptr);
    for (uint64_t end = 1; end <= 48; ++end) {
      write(warm, end, 1, 'x', c.ns_per_mib);
      const bool grown = size() > end * kMiB;
      ASSERT_EQ(grown, c.slow_from_mib != 0 && end >= c.slow_from_mib) << "after the write ending at MiB " << end;
    }
    work_warm_end(warm);
    EXPECT_EQ(size(), 48 * kMiB);
  }
  cores_usable_override(3);
  EXPECT_EQ(work_warm_new(), nullptr);
}

}  // namespace
