// The engine's data model at run time: the request context made the way
// the initialisers make it has its published part and common header at its
// own address (so the common library, the front ends and the engine see the
// same record), starts at zero behind the header, and the run index entry
// that goes to the work files has a fixed little-endian byte layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/pool.h"
#include "engine/context/run_index.h"
#include "engine/context/sort_context.h"

namespace test_model {
namespace {

// A context created as kzr5init creates it: the zero-filled block of
// pool_create, used as it stands (the header holds the pool link).
class PooledContext : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    memory_ = pool_create(nullptr, 64u << 20, sizeof(SortContext), 0, &status);
    ASSERT_NE(memory_, nullptr) << "pool_create status " << status;
    ctx_ = static_cast<SortContext*>(memory_);
  }
  void TearDown() override {
    if (memory_ != nullptr) pool_free(memory_, POOL_DESTROY);
  }
  void* memory_ = nullptr;
  SortContext* ctx_ = nullptr;
};

TEST_F(PooledContext, PublishedPartAndHeaderSitAtTheContextAddress) {
  SortContextPublished* published = ctx_;
  EXPECT_EQ(static_cast<void*>(published), memory_);
  EXPECT_EQ(static_cast<void*>(&ctx_->header), memory_);
  EXPECT_EQ(static_cast<void*>(ctx_), memory_);

  // The common library works on the context through its header.
  EXPECT_NE(pool_alloc(ctx_, POOL_REQUEST, 100), nullptr);
  EXPECT_GT(pool_used(ctx_), 0u);

  // A front end holds the context as DRVOREC.request_handle and writes the
  // cancel flag there; the engine reads it through its own context, and the
  // engine's counters and result code are what the front end reads.
  DRVOREC rec{};
  rec.request_handle = ctx_;
  EXPECT_EQ(static_cast<SortContext*>(rec.request_handle), ctx_);
  rec.request_handle->cancel_requested = 1;
  EXPECT_EQ(ctx_->cancel_requested, 1);
  ctx_->output_count = 12345;
  ctx_->header.result_code = 201;
  EXPECT_EQ(rec.request_handle->output_count, 12345u);
  EXPECT_EQ(rec.request_handle->header.result_code, 201);
}

// Zero is the starting value of every field: behind the header that
// pool_create fills in, every byte of a fresh context is 0, and the header
// keeps the pool link.
TEST_F(PooledContext, FreshContextIsZeroBehindItsHeader) {
  EXPECT_NE(ctx_->header.pool_control, nullptr);
  const size_t rest = sizeof(SortContext) - sizeof(CommonContextHeader);
  std::vector<uint8_t> zeros(rest, 0);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(ctx_) + sizeof(CommonContextHeader),
                        zeros.data(), rest),
            0);
  EXPECT_EQ(ctx_->attributes.record_form, 0);
  EXPECT_EQ(ctx_->put_record, nullptr);
}

// The plug-ins get &ctx->attributes; the extended set-up points its
// output-record-length word at the context's own field, so a length the
// plug-in side corrects is the engine's.
TEST_F(PooledContext, AttributesReachTheContextsOwnFields) {
  ctx_->attributes.output_record_length = &ctx_->output_record_length;
  ctx_->output_record_length = 80;
  PluginAttributes* attr = &ctx_->attributes;
  *attr->output_record_length += 2;
  EXPECT_EQ(ctx_->output_record_length, 82u);
}

// One run index entry as it lies in an index block on a work file.
TEST(RunIndexEntryLayout, BytesOnDiskAreFixedLittleEndian) {
  constexpr uint32_t kKeyLength = 4;
  alignas(8) uint8_t raw[sizeof(RunIndexEntry) + kKeyLength] = {};
  auto* entry = reinterpret_cast<RunIndexEntry*>(raw);
  entry->work_file = 3;
  entry->position = 0x0102030405060708ull;
  entry->kind = INDEX_DATA;
  entry->where = INDEX_ON_DISK;
  entry->count = 0x11223344;
  entry->disk_bytes = 0x00A0B0C0;
  const uint8_t key[kKeyLength] = {0xDE, 0xAD, 0xBE, 0xEF};
  std::memcpy(entry->key, key, kKeyLength);

  const uint8_t expected[] = {
      0x03, 0x00, 0x00, 0x00,  // work file number
      0x00, 0x00, 0x00, 0x00,  // reserved
      0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // position, low byte first
      'd',  'u',  0x00, 0x00,  // kind, where, reserved
      0x44, 0x33, 0x22, 0x11,  // record count
      0xC0, 0xB0, 0xA0, 0x00,  // bytes on disk
      0x00, 0x00, 0x00, 0x00,  // reserved
      0xDE, 0xAD, 0xBE, 0xEF,  // key image of the block's first record
  };
  ASSERT_EQ(sizeof(expected), sizeof(raw));
  EXPECT_EQ(std::memcmp(raw, expected, sizeof(expected)), 0);

  // An in-memory node carries the same bytes behind its three links, so an
  // entry moves between a block and the chain by one copy.
  EXPECT_EQ(offsetof(RunIndexNode, entry), 3 * sizeof(void*));
}

}  // namespace
}  // namespace test_model
