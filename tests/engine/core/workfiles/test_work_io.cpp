// Work-file transfers on the executor (work_io.h): what a caller sees of a
// queued transfer is what it saw when the transfer was done in place.
//   - A write that fails fails its block with one message; the writes
//     queued after it are not done and their blocks fail without a
//     message of their own, as a caller that stopped at the first failure
//     would have left them.
//   - A data block read for the merge comes back expanded by the helper,
//     the same bytes kzr0rcmp gives; a damaged one is left as read, for
//     kzr0rcmp to refuse with its message.
//   - Run blocks are compressed by the helper just before their write and
//     read back to the same records.
//   - A read leaves the file as it was (its size and its allocated blocks):
//     a block the merge writes back into a place it consumed reads back
//     whole.
//   - Transfers run one at a time, in the order queued, and a read that
//     fails makes the reads queued after it count as not done.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/context/sort_context.h"
#include "engine/core/runs_test_support.h"
#include "engine/core/workfiles/run_compress.h"
#include "engine/core/workfiles/run_index_raw.h"
#include "engine/core/workfiles/runs_internal.h"
#include "engine/core/workfiles/work_blocks.h"
#include "engine/core/workfiles/work_files.h"
#include "engine/core/workfiles/work_io.h"
#include "platform/fileio.h"
#include "support/work_file_name.h"

namespace test_work_io {
namespace {

using runs_test::Request;
using runs_test::Shape;

// Writes to one descriptor carry `room` bytes in all, then fail with EIO.
struct FailingWrites {
  static inline int fd = -1;
  static inline uint64_t room = 0;
  static ssize_t pwrite(int to, const void* buf, size_t n, off_t at) {
    if (to != fd) return file_ops_system()->pwrite(to, buf, n, at);
    if (room == 0) {
      errno = EIO;
      return -1;
    }
    const size_t part = n < room ? n : static_cast<size_t>(room);
    room -= part;
    return file_ops_system()->pwrite(to, buf, part, at);
  }
};

class WorkIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FailingWrites::fd = -1;
    ops_ = *file_ops_system();
    ops_.pwrite = FailingWrites::pwrite;
    previous_ = file_ops_install(&ops_);
  }
  void TearDown() override { file_ops_install(previous_); }
  FileOps ops_{};
  const FileOps* previous_ = nullptr;
};

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(WorkIoTest, AFailedWriteStopsTheWritesQueuedAfterIt) {
  Shape shape;
  shape.records_per_block = 8;  // blocks of 128 bytes
  Request request(shape);
  SortContext* ctx = request.ctx;
  ctx->work_block_count = 6;
  ASSERT_EQ(prepare_work(ctx), 0);
  WorkFileEntry* file = ctx->work_file_ring;
  FailingWrites::fd = file->fd;
  FailingWrites::room = 128 + 100;  // the first block, then 100 bytes of the second

  std::vector<RunBlockDescriptor*> blocks;
  for (int i = 0; i < 4; ++i) {
    RunBlockDescriptor* block = kzr0gbuf(ctx);
    ASSERT_NE(block, nullptr);
    std::memset(block->data_start, 'a' + i, 128);
    block->byte_count = 128;
    ASSERT_EQ(runs_place_and_queue(ctx, block), 0);  // queued: nothing known yet
    blocks.push_back(block);
  }
  take_completed_block(ctx, TAKE_COMPLETED_ALL, nullptr);
  EXPECT_EQ(blocks[0]->status, 0);
  EXPECT_EQ(blocks[1]->status, -1);
  EXPECT_EQ(blocks[2]->status, -1);
  EXPECT_EQ(blocks[3]->status, -1);
  const std::string written = std::string("Error occurred during the file (") + file->path + ") writing.";
  EXPECT_EQ(count_of(request.messages(), written), 1u) << request.messages();
  EXPECT_EQ(ctx->header.result_code, 224);
  EXPECT_EQ(file->writes, 2u);  // the block written and the one that failed
  EXPECT_EQ(std::filesystem::file_size(work_file_name(file)), 228u);
  work_io_end(ctx);
}

// A block of n 16-byte records (8-byte key, then a payload whose second
// half is constant, so that the block compresses).
std::vector<uint8_t> sample_block(uint32_t n) {
  std::vector<uint8_t> bytes;
  for (uint32_t i = 0; i < n; ++i) {
    auto rec = runs_test::record(16, 1000 + i, i % 3);
    std::memset(rec.data() + 12, 0x44, 4);
    bytes.insert(bytes.end(), rec.begin(), rec.end());
  }
  return bytes;
}

// Writes `records` as a run block (compressed just before its write) and
// takes it back; the block, or null (the failure recorded).
RunBlockDescriptor* write_run(SortContext* ctx, const std::vector<uint8_t>& records, uint32_t count) {
  RunBlockDescriptor* run = kzr0gbf1(ctx);
  EXPECT_NE(run, nullptr);
  if (run == nullptr) return nullptr;
  std::memcpy(run->data_start, records.data(), records.size());
  run->record_count = count;
  EXPECT_EQ(write_run_block(ctx, run), 0);
  take_completed_block(ctx, TAKE_COMPLETED_GIVEN, run);
  EXPECT_EQ(run->status, 0);
  return run->status == 0 ? run : nullptr;
}

TEST_F(WorkIoTest, DataBlocksComeBackExpandedByTheHelper) {
  Shape shape;
  shape.records_per_block = 32;
  Request request(shape);
  SortContext* ctx = request.ctx;
  ASSERT_EQ(prepare_work(ctx), 0);
  const std::vector<uint8_t> original = sample_block(32);

  // A run block, compressed by the helper just before its write.
  RunBlockDescriptor* run = write_run(ctx, original, 32);
  ASSERT_NE(run, nullptr);
  const uint32_t bytes = run->byte_count;
  EXPECT_LT(bytes, original.size());

  // Read back as the merge reads a data block: expanded on arrival.
  RunBlockDescriptor* reader = kzr0gbuf(ctx);
  ASSERT_NE(reader, nullptr);
  reader->work_file = run->work_file;
  reader->position = run->position;
  reader->byte_count = bytes;
  reader->state = BLOCK_READ;
  ASSERT_EQ(read_data_block_queued(ctx, reader), 0);
  take_completed_block(ctx, TAKE_COMPLETED_GIVEN, reader);
  ASSERT_EQ(reader->status, 0);
  EXPECT_FALSE(work_io_take_expanded(ctx, reader, bytes + 16));  // another byte count: not this read
  ASSERT_EQ(read_data_block_queued(ctx, reader), 0);
  take_completed_block(ctx, TAKE_COMPLETED_GIVEN, reader);
  EXPECT_TRUE(work_io_take_expanded(ctx, reader, bytes));
  EXPECT_FALSE(work_io_take_expanded(ctx, reader, bytes));  // once
  EXPECT_EQ(std::vector<uint8_t>(reader->data_start, reader->data_start + original.size()), original);

  // The same bytes with record 1's marks damaged: left as read, and
  // kzr0rcmp refuses them.
  std::string on_disk = testenv::read_file(work_file_name(run->work_file));
  for (uint32_t i = 16; i < 32; ++i) on_disk[run->position + i] = 0x11;
  testenv::write_file(work_file_name(run->work_file), on_disk);
  ASSERT_EQ(read_data_block_queued(ctx, reader), 0);
  take_completed_block(ctx, TAKE_COMPLETED_GIVEN, reader);
  ASSERT_EQ(reader->status, 0);
  EXPECT_FALSE(work_io_take_expanded(ctx, reader, bytes));
  EXPECT_EQ(std::memcmp(reader->data_start, on_disk.data() + run->position, bytes), 0);
  EXPECT_EQ(kzr0rcmp(ctx, reader->data_start, bytes), -1);
  EXPECT_TRUE(request.reported("Logical error occurred at Dravonix.(kzr0rcmp-164)"));
  work_io_end(ctx);
}

// Reads queued together, as the merge asks for its blocks ahead, are made
// one after the other while the ones before are expanded, and each comes
// back whole and expanded; rounds apart let the lane's runners leave and
// come back between them.
TEST_F(WorkIoTest, ReadsQueuedTogetherComeBackExpandedEachRound) {
  Shape shape;
  shape.records_per_block = 32;
  Request request(shape);
  SortContext* ctx = request.ctx;
  ctx->work_block_count = 16;
  ASSERT_EQ(prepare_work(ctx), 0);
  constexpr int kBlocks = 6;
  std::vector<std::vector<uint8_t>> originals;
  std::vector<RunBlockDescriptor> places;
  for (int i = 0; i < kBlocks; ++i) {
    std::vector<uint8_t> original = sample_block(32);
    original[0] = static_cast<uint8_t>('a' + i);  // each block its own first byte
    RunBlockDescriptor* run = write_run(ctx, original, 32);
    ASSERT_NE(run, nullptr);
    places.push_back(*run);
    originals.push_back(std::move(original));
  }
  std::vector<RunBlockDescriptor*> readers;
  for (int i = 0; i < kBlocks; ++i) {
    RunBlockDescriptor* reader = kzr0gbuf(ctx);
    ASSERT_NE(reader, nullptr);
    readers.push_back(reader);
  }
  auto reads = [&] {
    std::vector<WorkFileEntry*> files;
    uint64_t n = 0;
    for (const RunBlockDescriptor& place : places) {
      if (std::find(files.begin(), files.end(), place.work_file) != files.end()) continue;
      files.push_back(place.work_file);
      n += place.work_file->reads;
    }
    return n;
  };
  const uint64_t reads_before = reads();
  constexpr int kRounds = 40;
  for (int round = 0; round < kRounds; ++round) {
    for (int i = 0; i < kBlocks; ++i) {
      const RunBlockDescriptor& from = places[(i + round) % kBlocks];
      readers[i]->work_file = from.work_file;
      readers[i]->position = from.position;
      readers[i]->byte_count = from.byte_count;
      readers[i]->state = BLOCK_READ;
      ASSERT_EQ(read_data_block_queued(ctx, readers[i]), 0);
    }
    take_completed_block(ctx, TAKE_COMPLETED_ALL, nullptr);
    for (int i = 0; i < kBlocks; ++i) {
      const int from = (i + round) % kBlocks;
      ASSERT_EQ(readers[i]->status, 0) << "round " << round << ", read " << i;
      ASSERT_TRUE(work_io_take_expanded(ctx, readers[i], places[from].byte_count)) << "round " << round << ", read " << i;
      ASSERT_EQ(std::memcmp(readers[i]->data_start, originals[from].data(), originals[from].size()), 0)
          << "round " << round << ", read " << i;
    }
    if (round % 4 == 3) std::this_thread::sleep_for(std::chrono::microseconds(200));  // runners leave
  }
  EXPECT_EQ(reads() - reads_before, static_cast<uint64_t>(kBlocks * kRounds));
  work_io_end(ctx);
}

// A request whose work files hold blocks of `records` sample records,
// uncompressed, with `buffers` work buffers, its work prepared.
struct PlainWork {
  static Shape shape_of(uint32_t records) {
    Shape shape;
    shape.records_per_block = records;
    return shape;
  }
  PlainWork(uint32_t records, uint32_t buffers) : request(shape_of(records)), ctx(request.ctx) {
    ctx->compress_off = 1;
    ctx->work_block_count = buffers;
    prepared = prepare_work(ctx) == 0;
  }
  Request request;
  SortContext* ctx;
  bool prepared = false;
};

// Writes each block of bytes at the end of the work files, one after the
// other; the blocks written.
std::vector<RunBlockDescriptor*> write_blocks(SortContext* ctx, const std::vector<std::vector<uint8_t>>& contents) {
  std::vector<RunBlockDescriptor*> written;
  for (const std::vector<uint8_t>& bytes : contents) {
    RunBlockDescriptor* block = kzr0gbuf(ctx);
    EXPECT_NE(block, nullptr);
    if (block == nullptr) break;
    std::memcpy(block->data_start, bytes.data(), bytes.size());
    block->byte_count = static_cast<uint32_t>(bytes.size());
    EXPECT_EQ(runs_place_and_queue(ctx, block), 0);
    take_completed_block(ctx, TAKE_COMPLETED_GIVEN, block);
    EXPECT_EQ(block->status, 0);
    written.push_back(block);
  }
  return written;
}

// Reads the block `from` describes into `reader` as the merge reads a data
// block; the bytes read.
std::vector<uint8_t> read_block(SortContext* ctx, RunBlockDescriptor* reader, const RunBlockDescriptor* from) {
  reader->work_file = from->work_file;
  reader->position = from->position;
  reader->byte_count = from->byte_count;
  reader->state = BLOCK_READ;
  EXPECT_EQ(read_data_block_queued(ctx, reader), 0);
  take_completed_block(ctx, TAKE_COMPLETED_GIVEN, reader);
  EXPECT_EQ(reader->status, 0);
  return std::vector<uint8_t>(reader->data_start, reader->data_start + from->byte_count);
}

// The file's size and the 512-byte blocks it holds on its device.
std::pair<off_t, blkcnt_t> size_and_allocation(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return {st.st_size, st.st_blocks};
}

// The merge reads each block once and may write a block back into a place
// it consumed: the reads change nothing of the file, and the block written
// back reads back whole.
TEST_F(WorkIoTest, AReadLeavesTheFileAsItWas) {
  PlainWork work(256, 6);  // blocks of 4 KB: whole file-system blocks
  ASSERT_TRUE(work.prepared);
  SortContext* ctx = work.ctx;
  const std::vector<uint8_t> first = sample_block(256);
  std::vector<uint8_t> second = first;
  std::reverse(second.begin(), second.end());
  const std::vector<RunBlockDescriptor*> written = write_blocks(ctx, {first, second});
  ASSERT_EQ(written.size(), 2u);
  const std::string path = work_file_name(written[0]->work_file);
  const auto before = size_and_allocation(path);
  RunBlockDescriptor* reader = kzr0gbuf(ctx);
  ASSERT_NE(reader, nullptr);

  EXPECT_EQ(read_block(ctx, reader, written[1]), second);
  EXPECT_EQ(read_block(ctx, reader, written[0]), first);
  EXPECT_EQ(size_and_allocation(path), before);
  const std::string on_disk = testenv::read_file(path);
  EXPECT_EQ(on_disk.compare(written[0]->position, first.size(), std::string(first.begin(), first.end())), 0);

  // The merge writes a block back into the place it consumed.
  RunBlockDescriptor* back = written[1];
  std::memcpy(back->data_start, first.data(), first.size());
  ASSERT_EQ(write_block_queued(ctx, back), 0);
  take_completed_block(ctx, TAKE_COMPLETED_GIVEN, back);
  ASSERT_EQ(back->status, 0);
  EXPECT_EQ(read_block(ctx, reader, back), first);
  EXPECT_EQ(size_and_allocation(path), before);
  work_io_end(ctx);
}

// Reads of one descriptor fail with EIO at one position; every transfer
// notes whether it ran beside another, and takes a little time so that
// transfers queued together would meet.
struct WatchedTransfers {
  static inline int fd = -1;
  static inline off_t failing_read = -1;
  static inline std::atomic<int> running{0};
  static inline std::atomic<int> clashes{0};
  static void enter(bool /*write*/) {
    if (running.fetch_add(1) != 0) ++clashes;
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  static void leave(bool /*write*/) { running.fetch_sub(1); }
  static ssize_t pwrite(int to, const void* buf, size_t n, off_t at) {
    if (to != fd) return file_ops_system()->pwrite(to, buf, n, at);
    enter(true);
    const ssize_t done = file_ops_system()->pwrite(to, buf, n, at);
    leave(true);
    return done;
  }
  static ssize_t pread(int from, void* buf, size_t n, off_t at) {
    if (from != fd) return file_ops_system()->pread(from, buf, n, at);
    enter(false);
    ssize_t done;
    if (at == failing_read) {
      // slow to fail, so that the reads queued after it are done meanwhile
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      errno = EIO;
      done = -1;
    } else {
      done = file_ops_system()->pread(from, buf, n, at);
    }
    leave(false);
    return done;
  }
};

class OverlapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WatchedTransfers::fd = -1;
    WatchedTransfers::failing_read = -1;
    WatchedTransfers::clashes = 0;
    ops_ = *file_ops_system();
    ops_.pwrite = WatchedTransfers::pwrite;
    ops_.pread = WatchedTransfers::pread;
    previous_ = file_ops_install(&ops_);
  }
  void TearDown() override { file_ops_install(previous_); }

  static Shape blocks_of_8() {
    Shape shape;
    shape.records_per_block = 8;  // blocks of 128 bytes
    return shape;
  }
  // Work files without compression, their transfers watched.
  void prepare() {
    ctx->compress_off = 1;
    ctx->work_block_count = 8;
    ASSERT_EQ(prepare_work(ctx), 0);
    WatchedTransfers::fd = ctx->work_file_ring->fd;
  }

  FileOps ops_{};
  const FileOps* previous_ = nullptr;
  Request request{blocks_of_8()};
  SortContext* ctx = request.ctx;
};

// Writes `count` blocks of 128 bytes ('a', 'b', ...) and waits for them.
std::vector<RunBlockDescriptor*> written_blocks(SortContext* ctx, int count) {
  std::vector<RunBlockDescriptor*> blocks;
  for (int i = 0; i < count; ++i) {
    RunBlockDescriptor* block = kzr0gbuf(ctx);
    if (block == nullptr) break;
    std::memset(block->data_start, 'a' + i, 128);
    block->byte_count = 128;
    if (runs_place_and_queue(ctx, block) != 0) break;
    blocks.push_back(block);
  }
  take_completed_block(ctx, TAKE_COMPLETED_ALL, nullptr);
  return blocks;
}

// Queues the read of `from`'s place into `into`.
int queue_read_of(SortContext* ctx, RunBlockDescriptor* into, const RunBlockDescriptor* from) {
  into->work_file = from->work_file;
  into->position = from->position;
  into->byte_count = 128;
  into->state = BLOCK_READ;
  return read_data_block_queued(ctx, into);
}

TEST_F(OverlapTest, ReadsAfterAFailedReadCountAsNotDone) {
  ASSERT_NO_FATAL_FAILURE(prepare());
  WorkFileEntry* file = ctx->work_file_ring;
  std::vector<RunBlockDescriptor*> blocks = written_blocks(ctx, 4);
  ASSERT_EQ(blocks.size(), 4u);
  for (RunBlockDescriptor* block : blocks) ASSERT_EQ(block->status, 0);
  const uint64_t writes = file->writes;

  // Read the four back, each into the buffer of the next; the second read
  // fails.
  WatchedTransfers::failing_read = static_cast<off_t>(blocks[1]->position);
  std::vector<RunBlockDescriptor> from;
  for (RunBlockDescriptor* block : blocks) from.push_back(*block);
  std::vector<RunBlockDescriptor*> into = {blocks[1], blocks[2], blocks[3], blocks[0]};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(queue_read_of(ctx, into[i], &from[i]), 0);
  take_completed_block(ctx, TAKE_COMPLETED_ALL, nullptr);

  EXPECT_EQ(into[0]->status, 0);
  EXPECT_EQ(into[0]->data_start[0], 'a');
  EXPECT_EQ(into[1]->status, -1);
  EXPECT_EQ(into[2]->status, -1);  // done or not, it counts as not done
  EXPECT_EQ(into[3]->status, -1);
  const std::string read_error = std::string("Error occurred during the file (") + file->path + ") reading.";
  EXPECT_EQ(count_of(request.messages(), read_error), 1u) << request.messages();
  EXPECT_EQ(file->reads, 2u);  // the block read and the one that failed
  EXPECT_EQ(file->writes, writes);
  work_io_end(ctx);
}

TEST_F(OverlapTest, TransfersRunOneAtATime) {
  ASSERT_NO_FATAL_FAILURE(prepare());
  std::vector<RunBlockDescriptor*> blocks = written_blocks(ctx, 3);
  ASSERT_EQ(blocks.size(), 3u);
  std::vector<RunBlockDescriptor> places;
  for (RunBlockDescriptor* block : blocks) places.push_back(*block);
  std::vector<RunBlockDescriptor*> readers;
  for (int i = 0; i < 4; ++i) {
    RunBlockDescriptor* reader = kzr0gbuf(ctx);
    ASSERT_NE(reader, nullptr);
    readers.push_back(reader);
  }

  // Rounds of reads with a write among them, waited for together, as the
  // merge mixes its reads with the writes of blocks it gives back.
  for (int round = 0; round < 6; ++round) {
    ASSERT_EQ(queue_read_of(ctx, readers[0], &places[0]), 0);
    ASSERT_EQ(queue_read_of(ctx, readers[1], &places[1]), 0);
    std::memset(blocks[2]->data_start, 'x', 128);
    blocks[2]->byte_count = 128;
    blocks[2]->state = BLOCK_WRITE;
    ASSERT_EQ(write_block_queued(ctx, blocks[2]), 0);
    ASSERT_EQ(queue_read_of(ctx, readers[2], &places[0]), 0);
    ASSERT_EQ(queue_read_of(ctx, readers[3], &places[1]), 0);
    take_completed_block(ctx, TAKE_COMPLETED_ALL, nullptr);
    for (RunBlockDescriptor* reader : readers) EXPECT_EQ(reader->status, 0);
    EXPECT_EQ(blocks[2]->status, 0);
  }
  EXPECT_EQ(WatchedTransfers::clashes.load(), 0);
  EXPECT_EQ(readers[3]->data_start[0], 'b');
  work_io_end(ctx);
}

}  // namespace
}  // namespace test_work_io
