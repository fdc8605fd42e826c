// Fuzz target: the work-file block decompressor kzr0rcmp, which restores a
// block read back from a work file in place. A damaged or foreign work
// file hands it any bytes: it must refuse what it cannot restore (message
// 43) and never touch a byte outside the block.
//
// Two properties in one target:
//   - any bytes as a block read with any byte count: the answer is the
//     count itself (a whole block), 0 (restored) or -1 (refused), and the
//     guard bytes behind the block's capacity are intact;
//   - the same bytes as a full block of records: compress_block and then
//     kzr0rcmp on the bytes it says to write give the block back byte for
//     byte, whatever the rest of the buffer holds.
//
// Input: five control bytes, then the block's bytes.
//   byte 0: records per work block (1 .. 64)
//   byte 1: sort record length in bytes (4 .. 128, a multiple of 4 as
//           every sort record is: the columns are 16-bit cells)
//   bytes 2-3: the compression mark (little endian)
//   byte 4: bits 0-6 how many bytes short of the whole block the read
//           count is, in records (bit 7: and a few bytes more, so the
//           count is no whole number of records)
//
// Links: dvx_engine
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/msg.h"
#include "common/pool.h"
#include "engine/context/sort_context.h"
#include "engine/core/workfiles/run_compress.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_environment();
  return 0;
}

namespace {

constexpr size_t kGuard = 32;
constexpr uint8_t kGuardByte = 0x5A;

bool guard_intact(const std::vector<uint8_t>& buffer, size_t capacity) {
  for (size_t i = capacity; i < buffer.size(); ++i) {
    if (buffer[i] != kGuardByte) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  fuzz::Controls controls(data, size);
  const uint32_t records = controls.byte() % 64 + 1;
  const uint32_t length = (controls.byte() % 32 + 1) * 4;
  const uint16_t mark = static_cast<uint16_t>(controls.word16());
  const uint8_t shortfall = controls.byte();

  int status = 0;
  auto* ctx = static_cast<SortContext*>(pool_create(nullptr, 0, sizeof(SortContext), 0, &status));
  FUZZ_CHECK(ctx != nullptr);
  // Messages (43 for a refused block) go nowhere: level 0 prints nothing.
  FUZZ_CHECK(msg_init(ctx, nullptr, 0, 1, 0) == 0);
  ctx->run_geometry.records_per_block = records;
  ctx->sort_record_length = length;
  ctx->compress_mark = mark;

  const size_t whole = static_cast<size_t>(records) * length;
  std::vector<uint8_t> block(whole + kGuard, kGuardByte);
  const size_t given = controls.rest_size() < whole ? controls.rest_size() : whole;
  std::memcpy(block.data(), controls.rest(), given);
  std::memset(block.data() + given, 0, whole - given);

  // 1. Any bytes, any read count.
  uint64_t bytes_read = whole;
  const uint64_t short_records = shortfall & 0x7F;
  bytes_read = short_records * length < whole ? whole - short_records * length : 0;
  if ((shortfall & 0x80) != 0 && bytes_read > 0) bytes_read -= 1;
  std::vector<uint8_t> damaged = block;
  const int64_t answer = kzr0rcmp(ctx, damaged.data(), bytes_read);
  FUZZ_CHECK(answer == -1 || answer == 0 || answer == static_cast<int64_t>(whole));
  if (answer == static_cast<int64_t>(whole)) FUZZ_CHECK(bytes_read == whole);
  FUZZ_CHECK(guard_intact(damaged, whole));

  // 2. Round trip of a full block.
  std::vector<uint8_t> original(block.begin(), block.begin() + static_cast<long>(whole));
  const uint64_t to_write = compress_block(ctx, block.data(), whole);
  FUZZ_CHECK(to_write <= whole && to_write % length == 0);
  FUZZ_CHECK(guard_intact(block, whole));
  // Only to_write bytes reach the work file: the rest of the buffer is stale.
  std::memset(block.data() + to_write, 0xC3, whole - to_write);
  const int64_t restored = kzr0rcmp(ctx, block.data(), to_write);
  FUZZ_CHECK(restored >= 0);
  FUZZ_CHECK(std::memcmp(block.data(), original.data(), whole) == 0);
  FUZZ_CHECK(guard_intact(block, whole));

  msg_close(ctx);
  pool_free(ctx, POOL_DESTROY);
  return 0;
}
