// Blocks of the file groups the set-up builds for both interfaces.
//
//   new_file_group          one zeroed block holding a FileGroup and its
//                           FileControlBlocks, the file records chained and
//                           tied to the group (the classic caller-input
//                           group, the extended input and output groups).
//   copy_index_description  an indexed output's description in the
//                           engine's layout, from the classic
//                           IndexDescription or the extended DVFILE_IDX;
//                           the two caller layouts name the creation method
//                           and the further bits differently and are
//                           otherwise copied field by field alike.
//
// Example: new_file_group(ctx, 2) gives group G with G.file = F0,
// F0.next = F1, F1.next = nullptr and F0.group = F1.group = G.
#include "engine/api/setup/group_setup.h"

#include "engine/context/setup_alloc.h"
#include "engine/context/sort_context.h"

namespace {

// The copy of count segments whose creation method and further bits are
// the members method and further of the caller's item type.
template <typename Item>
IndexKeyDescription* copy_segments(SortContext* ctx, uint8_t flags, const Item* items, uint32_t count,
                                   uint8_t Item::*method, uint8_t Item::*further) {
  auto* description = static_cast<IndexKeyDescription*>(setup_alloc_zeroed(
      ctx, sizeof(IndexKeyDescription) + static_cast<uint64_t>(count) * sizeof(IndexKeyDescriptionItem)));
  if (description == nullptr) return nullptr;
  description->flags = flags;
  description->count = count;
  for (uint32_t i = 0; i < count; ++i) {
    const Item& from = items[i];
    IndexKeyDescriptionItem& to = description->items[i];
    to.position = from.position;
    to.length = from.length;
    to.type = from.type;
    to.order = from.order;
    to.flags = from.*method;
    to.flags2 = from.*further;
  }
  return description;
}

}  // namespace

FileGroup* new_file_group(SortContext* ctx, uint32_t files) {
  auto* block = static_cast<uint8_t*>(
      setup_alloc_zeroed(ctx, sizeof(FileGroup) + static_cast<uint64_t>(files) * sizeof(FileControlBlock)));
  if (block == nullptr) return nullptr;
  auto* group = reinterpret_cast<FileGroup*>(block);
  auto* fcbs = reinterpret_cast<FileControlBlock*>(block + sizeof(FileGroup));
  for (uint32_t i = 0; i < files; ++i) {
    fcbs[i].next = i + 1 < files ? &fcbs[i + 1] : nullptr;
    fcbs[i].group = group;
  }
  group->file = files > 0 ? &fcbs[0] : nullptr;
  return group;
}

IndexKeyDescription* copy_index_description(SortContext* ctx, const IndexDescription* index) {
  return copy_segments(ctx, index->idx_flag, index->items, index->count, &IndexKeyItem::flags, &IndexKeyItem::flags2);
}

IndexKeyDescription* copy_index_description(SortContext* ctx, const DVFILE_IDX* index) {
  return copy_segments(ctx, index->idx_flag, index->keys, index->count, &DVFILE_IDX_KEY::method,
                       &DVFILE_IDX_KEY::further);
}
