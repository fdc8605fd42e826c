// The blocks the set-up builds for file groups: a group with its file
// records in one block, chained and tied to the group, and an indexed
// output's description copied from either caller layout into the engine's
// (the two layouts name the creation method and the further bits
// differently, so a swapped or dropped field shows here).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/pool.h"
#include "engine/api/setup/group_setup.h"
#include "engine/context/sort_context.h"

namespace test_setup_groups {
namespace {

class GroupSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    memory_ = pool_create(nullptr, 0, sizeof(SortContext), 0, &status);
    ASSERT_NE(memory_, nullptr);
    ctx_ = static_cast<SortContext*>(memory_);
  }
  void TearDown() override { pool_free(memory_, POOL_DESTROY); }

  // Zeroed, 8-byte aligned room for a caller's record with a counted tail.
  template <typename T>
  T* room(size_t bytes) {
    storage_.emplace_back((bytes + 7) / 8, 0);
    return reinterpret_cast<T*>(storage_.back().data());
  }

  void* memory_ = nullptr;
  SortContext* ctx_ = nullptr;
  std::vector<std::vector<uint64_t>> storage_;
};

TEST_F(GroupSetup, FileRecordsAreChainedInOrderAndTiedToTheGroup) {
  for (uint32_t files : {0u, 1u, 3u}) {
    SCOPED_TRACE(files);
    FileGroup* group = new_file_group(ctx_, files);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->next, nullptr);
    EXPECT_EQ(group->file_list, nullptr);
    auto* first = reinterpret_cast<FileControlBlock*>(reinterpret_cast<uint8_t*>(group) + sizeof(FileGroup));
    EXPECT_EQ(group->file, files > 0 ? first : nullptr);
    uint32_t seen = 0;
    for (FileControlBlock* fcb = group->file; fcb != nullptr && seen <= files; fcb = fcb->next, ++seen) {
      EXPECT_EQ(fcb, first + seen);
      EXPECT_EQ(fcb->group, group);
      EXPECT_EQ(fcb->path, nullptr);
      EXPECT_EQ(fcb->open_mode, 0);
    }
    EXPECT_EQ(seen, files);
  }
}

// Two segments with every copied field distinct, so that a field taken
// from the wrong member or the wrong segment shows.
struct Segment {
  uint32_t position;
  uint32_t length;
  uint8_t type;
  uint8_t order;
  uint8_t method;
  uint8_t further;
};
const Segment kSegments[] = {
    {3, 4, 161, 0x10, 0x10 | 0x40, 0x01},
    {11, 2, 194, 0x20, 0x20 | 0x02, 0x06},
};

void expect_copied(const IndexKeyDescription* d, uint8_t flags) {
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->flags, flags);
  ASSERT_EQ(d->count, 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const IndexKeyDescriptionItem& item = d->items[i];
    EXPECT_EQ(item.position, kSegments[i].position);
    EXPECT_EQ(item.length, kSegments[i].length);
    EXPECT_EQ(item.type, kSegments[i].type);
    EXPECT_EQ(item.order, kSegments[i].order);
    EXPECT_EQ(item.flags, kSegments[i].method);
    EXPECT_EQ(item.flags2, kSegments[i].further);
  }
}

TEST_F(GroupSetup, ClassicIndexDescriptionIsCopiedFieldByField) {
  auto* index = room<IndexDescription>(sizeof(IndexDescription) + 2 * sizeof(IndexKeyItem));
  index->idx_flag = 0x09;
  index->count = 2;
  for (uint32_t i = 0; i < 2; ++i) {
    const Segment& s = kSegments[i];
    index->items[i] = IndexKeyItem{s.position, s.length, s.type, s.order, s.method, s.further};
  }
  expect_copied(copy_index_description(ctx_, index), 0x09);
}

TEST_F(GroupSetup, ExtendedIndexDescriptionIsCopiedFieldByField) {
  auto* index = room<DVFILE_IDX>(sizeof(DVFILE_IDX) + 2 * sizeof(DVFILE_IDX_KEY));
  index->idx_flag = 0x01;
  index->count = 2;
  for (uint32_t i = 0; i < 2; ++i) {
    const Segment& s = kSegments[i];
    DVFILE_IDX_KEY& k = index->keys[i];
    k.position = s.position;
    k.length = s.length;
    k.type = s.type;
    k.order = s.order;
    k.method = s.method;
    k.further = s.further;
    k.unread8[0] = 0xEE;  // not read: must not leak into the copy
  }
  const IndexKeyDescription* d = copy_index_description(ctx_, index);
  expect_copied(d, 0x01);
  for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(d->items[i].reserved8[0], 0);
}

}  // namespace
}  // namespace test_setup_groups
