// Work-file transfers on the helper thread (work_io.h): what a caller sees
// of a queued transfer is what it saw when the transfer was done in place.
//   - A write that fails fails its block with one message; the writes
//     queued after it are not done and their blocks fail without a
//     message of their own, as a caller that stopped at the first failure
//     would have left them.
//   - A data block read for the merge comes back expanded by the helper,
//     the same bytes kzr0rcmp gives; a damaged one is left as read, for
//     kzr0rcmp to refuse with its message.
//   - Run blocks are compressed by the helper just before their write and
//     read back to the same records.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/context/sort_context.h"
#include "engine/core/run_compress.h"
#include "engine/core/runs_internal.h"
#include "engine/core/work_blocks.h"
#include "engine/core/work_files.h"
#include "engine/core/work_io.h"
#include "platform/fileio.h"
#include "runs_test_support.h"
#include "support/work_file_name.h"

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

TEST_F(WorkIoTest, DataBlocksComeBackExpandedByTheHelper) {
  Shape shape;
  shape.records_per_block = 32;
  Request request(shape);
  SortContext* ctx = request.ctx;
  ASSERT_EQ(prepare_work(ctx), 0);
  const std::vector<uint8_t> original = sample_block(32);

  // A run block, compressed by the helper just before its write.
  RunBlockDescriptor* run = kzr0gbf1(ctx);
  ASSERT_NE(run, nullptr);
  std::memcpy(run->data_start, original.data(), original.size());
  run->record_count = 32;
  ASSERT_EQ(write_run_block(ctx, run), 0);
  const uint32_t bytes = run->byte_count;
  EXPECT_LT(bytes, original.size());
  take_completed_block(ctx, TAKE_COMPLETED_GIVEN, run);
  ASSERT_EQ(run->status, 0);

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

}  // namespace
