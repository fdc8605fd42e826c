// The run index during the merge: reading data blocks in index order.
//
// The merge holds a small part of the sorted run index in memory: a chain
// of entries ascending by key (SortContext.index_chain, ending in the end
// entry whose key is all 0xFF bytes), taken from a pool of
// run_geometry.index_entries_per_block + 6 entries. A link entry ('x') in the chain
// stands for an index block whose entries are still on disk; it is
// replaced by them when the walk for the next block reaches it. Where an
// entry's block is: 'u' on disk, 'r' being read (read ahead) or read into a
// buffer, 'w' written back by the merge and still in the spill block.
//
// Example, c = 4: the top block [a b c link(d)] gives the chain a b c
// link(d) END. a, b and c are loaded one by one (always one block ahead);
// when the walk for the block after c meets link(d), the block it names,
// [d e f link(g)], replaces it: a b c d e f link(g) END.
//
// Routines:
//   load_block_index  the spill block reads the top index block; its entries
//                     become the chain.
//   kzr0p3ar          the chain's head block into a buffer (read now, taken
//                     from the read ahead, or still in memory), restored from
//                     its compression, checked against its index key; then
//                     the read ahead of the next block not yet in memory.
//   kzr0p3aw          a block written back by the merge enters the chain and
//                     is written: into the place of a block the merge consumed
//                     when it fits, else at the end of the next work file.
//   kzr3ixix          a link entry is replaced by the entries of its block;
//                     when the pool runs short, the c highest entries of the
//                     chain go back to disk as an index block (spill block)
//                     and a link to it stays in the chain.
//   merge_collect_spill_write  finish the spill block's pending write.
// Blocks and index blocks come back from work files, so every entry read is
// checked before it is used, and a block whose first key is not its
// index key is refused (message 43, "kzr0p3ar" 41).
#include "engine/core/merge/merge_index.h"

#include <cstdint>
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/outcome_barrier.h"
#include "engine/core/merge/merge_internal.h"
#include "engine/core/merge/merge_phase.h"
#include "engine/core/workfiles/run_compress.h"
#include "engine/core/workfiles/runs_internal.h"
#include "engine/core/workfiles/work_blocks.h"
#include "engine/core/workfiles/work_files.h"
#include "engine/core/workfiles/work_io.h"
#include "engine/keys/image_order_check.h"
#include "engine/keys/key_compare.h"

namespace {

inline int compare_keys(const SortContext* ctx, const uint8_t* a, const uint8_t* b) {
  return compare_key_images(a, b, ctx->key_image_length);
}

// Points a buffer at the block an entry describes, ready to be read.
void aim_at_entry(SortContext* ctx, RunBlockDescriptor* buffer, const RunIndexNode* node, bool index_block) {
  buffer->work_file = node->file;
  buffer->position = node->entry.position;
  buffer->record_count = node->entry.count;
  buffer->byte_count = index_block ? ctx->run_geometry.block_bytes : node->entry.disk_bytes;
  buffer->state = BLOCK_READ;
}

// Copies an entry read from an index block into a chain node. false when
// the entry is not a consistent data or link entry of this request.
bool fill_from_disk(SortContext* ctx, RunIndexNode* node, const RunIndexEntry* entry) {
  WorkFileEntry* file = nullptr;
  if (entry->kind != INDEX_DATA && entry->kind != INDEX_LINK) return false;
  if (!runs_check_disk_entry(ctx, entry, entry->kind, &file)) return false;
  runs_copy_entry(ctx, &node->entry, entry);
  node->entry.where = INDEX_ON_DISK;
  node->file = file;
  node->block = nullptr;
  return true;
}

// Inserts `node` after the last chain entry whose key is lower than or
// equal to its own, searching forward from `from` (an entry of the chain
// that is not higher than it).
void insert_after_not_higher(SortContext* ctx, RunIndexNode* from, RunIndexNode* node) {
  RunIndexNode* at = from;
  while (at->next != ctx->index_end && compare_keys(ctx, at->next->entry.key, node->entry.key) <= 0) at = at->next;
  node->next = at->next;
  at->next = node;
  ++ctx->index_chain_count;
}

// Inserts an entry whose key may lie anywhere: before the first entry with
// a key not lower than its own, found by halving the remaining count along
// the links.
void insert_before_not_lower(SortContext* ctx, RunIndexNode* node) {
  RunIndexNode* before = nullptr;  // last entry known to be lower
  RunIndexNode* low = ctx->index_chain;
  uint64_t count = ctx->index_chain_count - 1;  // entries before the end entry
  while (count > 0) {
    uint64_t step = count / 2;
    RunIndexNode* middle = low;
    for (uint64_t i = 0; i < step; ++i) middle = middle->next;
    if (compare_keys(ctx, middle->entry.key, node->entry.key) < 0) {
      before = middle;
      low = middle->next;
      count -= step + 1;
    } else {
      count = step;
    }
  }
  if (before == nullptr) {
    node->next = ctx->index_chain;
    ctx->index_chain = node;
  } else {
    node->next = before->next;
    before->next = node;
  }
  ++ctx->index_chain_count;
}

// The index block that a link names comes into `buffer` (read from disk,
// or copied from the spill block when it is still there). Its place is
// returned in *file, *position.
int fetch_index_block(SortContext* ctx, RunBlockDescriptor* buffer, RunIndexNode* link, WorkFileEntry** file,
                      uint64_t* position) {
  if (link->entry.where == INDEX_WRITTEN) {
    if (link->block != ctx->spill_block) return runs_logic_error(ctx, "kzr3ixix", 53);
    if (merge_collect_spill_write(ctx) != 0) return -1;
    RunBlockDescriptor* spill = ctx->spill_block;
    std::memcpy(buffer->data_start, spill->data_start,
                static_cast<uint64_t>(link->entry.count) * ctx->index_entry_size);
    buffer->record_count = link->entry.count;
    buffer->work_file = spill->work_file;
    buffer->position = spill->position;
    buffer->state = BLOCK_IN_USE;
    *file = spill->work_file;
    *position = spill->position;
    return 0;
  }
  aim_at_entry(ctx, buffer, link, true);
  if (read_block_now(ctx, buffer) == nullptr) return -1;
  *file = link->file;
  *position = link->entry.position;
  return 0;
}

// The pool is short while a block's entries from `at` on are still to be
// taken: the c highest chain entries go back to disk as an index block in
// the place of the block just read, the lowest of them stays as a link.
int spill_index_entries(SortContext* ctx, RunBlockDescriptor* source, uint32_t at, WorkFileEntry* file,
                        uint64_t position) {
  const uint32_t c = ctx->run_geometry.index_entries_per_block;
  ++ctx->merge_index_spills;
  if (merge_collect_spill_write(ctx) != 0) return -1;
  uint64_t entries = ctx->index_chain_count - 1;
  if (entries < c) return runs_logic_error(ctx, "kzr3ixix", 51);
  RunIndexNode* lowest = ctx->index_chain;
  for (uint64_t i = 0; i < entries - c; ++i) lowest = lowest->next;
  RunBlockDescriptor* spill = ctx->spill_block;
  uint32_t j = 0;
  for (RunIndexNode* node = lowest; node != ctx->index_end; node = node->next, ++j) {
    // only entries that lie on disk may be written into an index block
    if (node->entry.where != INDEX_ON_DISK) return runs_logic_error(ctx, "kzr3ixix", 53);
    RunIndexEntry* to = runs_entry_at(ctx, spill->data_start, j);
    runs_copy_entry(ctx, to, &node->entry);
  }
  RunIndexNode* node = lowest->next;
  while (node != ctx->index_end) {
    RunIndexNode* next = node->next;
    merge_free_entry(ctx, node, false);  // their blocks are not read yet
    --ctx->index_chain_count;
    node = next;
  }
  lowest->next = ctx->index_end;
  lowest->entry.kind = INDEX_LINK;
  lowest->entry.where = INDEX_WRITTEN;
  lowest->entry.count = c;
  lowest->entry.work_file = file->number;
  lowest->entry.position = position;
  lowest->entry.disk_bytes = ctx->run_geometry.block_bytes;
  lowest->file = file;
  lowest->block = spill;
  spill->work_file = file;
  spill->position = position;
  spill->record_count = c;
  spill->byte_count = ctx->run_geometry.block_bytes;
  spill->state = BLOCK_WRITE;
  ctx->spill_entry = lowest;
  if (write_block_queued(ctx, spill) != 0) return -1;

  // The rest of the block just read joins the chain by key.
  RunIndexNode* from = ctx->index_chain;
  bool first = true;
  for (uint32_t i = at; i < source->record_count; ++i) {
    if (ctx->free_index_count < 1) return runs_logic_error(ctx, "kzr3ixix", 51);
    RunIndexNode* fresh = merge_take_free_entry(ctx);
    if (!fill_from_disk(ctx, fresh, runs_entry_at(ctx, source->data_start, i))) {
      return runs_logic_error(ctx, "kzr3ixix", 41);
    }
    if (first && compare_keys(ctx, ctx->index_chain->entry.key, fresh->entry.key) > 0) {
      fresh->next = ctx->index_chain;
      ctx->index_chain = fresh;
      ++ctx->index_chain_count;
    } else {
      insert_after_not_higher(ctx, first ? ctx->index_chain : from, fresh);
    }
    from = fresh;
    first = false;
  }
  return 0;
}

// The further read-ahead buffers (ctx->ahead_free) read the data blocks on
// disk that follow `from`, as long as one is free. The walk stops at a link
// or a block written back: which entries the chain holds, and when index
// blocks are read or written back, stay as the one-block read ahead makes
// them; only blocks the chain lists already are read earlier. So few are
// read ahead (the merge makes the buffers) that they stay among the lowest
// entries of the chain, which a write-back of index entries never takes.
int read_further_ahead(SortContext* ctx, RunIndexNode* from) {
  for (RunIndexNode* next = from; next != ctx->index_end && ctx->ahead_free != nullptr; next = next->next) {
    if (next->entry.kind != INDEX_DATA || next->entry.where == INDEX_WRITTEN) break;
    if (next->entry.where == INDEX_IN_BUFFER) continue;
    RunBlockDescriptor* buffer = ctx->ahead_free;
    ctx->ahead_free = buffer->next;
    buffer->next = nullptr;
    aim_at_entry(ctx, buffer, next, false);
    next->entry.where = INDEX_IN_BUFFER;
    next->block = buffer;
    if (read_data_block_queued(ctx, buffer) != 0) return -1;
  }
  return 0;
}

}  // namespace

RunIndexNode* merge_take_free_entry(SortContext* ctx) {
  RunIndexNode* node = ctx->free_index_entries;
  if (node == nullptr) return nullptr;
  ctx->free_index_entries = node->next;
  --ctx->free_index_count;
  node->next = nullptr;
  return node;
}

void merge_free_entry(SortContext* ctx, RunIndexNode* node, bool reusable) {
  node->block = nullptr;
  if (!reusable) node->file = nullptr;
  node->next = ctx->free_index_entries;
  ctx->free_index_entries = node;
  ++ctx->free_index_count;
}

void merge_place_active(SortContext* ctx, RunBlockDescriptor* fresh, RunBlockDescriptor* before,
                        RunBlockDescriptor* after) {
  fresh->prev = before;
  fresh->next = after;
  if (before != nullptr) {
    before->next = fresh;
  } else {
    ctx->active_buffers = fresh;
  }
  if (after != nullptr) after->prev = fresh;
}

void merge_unlink_active(SortContext* ctx, RunBlockDescriptor* buffer) {
  if (buffer->prev != nullptr) {
    buffer->prev->next = buffer->next;
  } else {
    ctx->active_buffers = buffer->next;
  }
  if (buffer->next != nullptr) buffer->next->prev = buffer->prev;
  buffer->next = nullptr;
  buffer->prev = nullptr;
}

void merge_push_active(SortContext* ctx, RunBlockDescriptor* buffer) {
  buffer->prev = nullptr;
  buffer->next = ctx->active_buffers;
  if (buffer->next != nullptr) buffer->next->prev = buffer;
  ctx->active_buffers = buffer;
}

int merge_collect_spill_write(SortContext* ctx) {
  RunIndexNode* entry = ctx->spill_entry;
  if (entry == nullptr) return 0;
  RunBlockDescriptor* spill = ctx->spill_block;
  take_completed_block(ctx, TAKE_COMPLETED_GIVEN, spill);
  while (spill->status == BLOCKSTAT_DISK_FULL) {
    if (spill_to_next_work_file(ctx, spill) != 0) return -1;
    take_completed_block(ctx, TAKE_COMPLETED_GIVEN, spill);
  }
  if (spill->status != BLOCKSTAT_DONE) return -1;
  entry->entry.where = INDEX_ON_DISK;
  entry->block = nullptr;
  entry->file = spill->work_file;
  entry->entry.work_file = spill->work_file->number;
  entry->entry.position = spill->position;
  ctx->spill_entry = nullptr;
  spill->state = BLOCK_FREE;
  return 0;
}

int load_block_index(SortContext* ctx) {
  RunBlockDescriptor* spill = ctx->spill_block;
  const uint32_t count = ctx->top_index_count;
  if (ctx->top_index_file == nullptr || count == 0 || count > ctx->run_geometry.index_entries_per_block ||
      count + 1 > ctx->index_pool_size) {
    return runs_logic_error(ctx, "load_block_index", 41);
  }
  spill->work_file = ctx->top_index_file;
  spill->position = ctx->top_index_position;
  spill->record_count = count;
  spill->byte_count = ctx->run_geometry.block_bytes;
  if (read_block_now(ctx, spill) == nullptr) return -1;
  spill->state = BLOCK_FREE;
  ctx->work_phase = 3;
  RunIndexNode* last = nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    RunIndexNode* node = merge_take_free_entry(ctx);
    if (!fill_from_disk(ctx, node, runs_entry_at(ctx, spill->data_start, i))) {
      return runs_logic_error(ctx, "load_block_index", 41);
    }
    if (last == nullptr) {
      ctx->index_chain = node;
    } else {
      last->next = node;
    }
    last = node;
    ++ctx->index_chain_count;
  }
  last->next = ctx->index_end;
  return 0;
}

int kzr3ixix(SortContext* ctx, RunBlockDescriptor* buffer, RunIndexNode* link) {
  WorkFileEntry* file = nullptr;
  uint64_t position = 0;
  if (fetch_index_block(ctx, buffer, link, &file, &position) != 0) return -1;
  const uint32_t count = buffer->record_count;
  if (count == 0) return runs_logic_error(ctx, "kzr3ixix", 41);
  // The block's first entry takes the link's place.
  if (!fill_from_disk(ctx, link, runs_entry_at(ctx, buffer->data_start, 0))) {
    return runs_logic_error(ctx, "kzr3ixix", 41);
  }
  RunIndexNode* from = link;
  for (uint32_t i = 1; i < count; ++i) {
    if (ctx->free_index_count < 2) return spill_index_entries(ctx, buffer, i, file, position);
    RunIndexNode* node = merge_take_free_entry(ctx);
    if (!fill_from_disk(ctx, node, runs_entry_at(ctx, buffer->data_start, i))) {
      return runs_logic_error(ctx, "kzr3ixix", 41);
    }
    insert_after_not_higher(ctx, from, node);
    from = node;
  }
  return 0;
}

int kzr0p3ar(SortContext* ctx, RunBlockDescriptor* spare, RunBlockDescriptor** loaded) {
  *loaded = nullptr;
  RunIndexNode* head = ctx->index_chain;
  while (head->entry.kind == INDEX_LINK) {
    if (kzr3ixix(ctx, spare, head) != 0) return -1;
    head = ctx->index_chain;
  }
  if (head->entry.kind != INDEX_DATA) return 0;  // the end entry: no block left

  bool spare_used = false;
  RunBlockDescriptor* block;
  if (head->entry.where == INDEX_WRITTEN) {
    block = head->block;
    take_completed_block(ctx, TAKE_COMPLETED_GIVEN, block);
    if (ctx->spill_entry == head) ctx->spill_entry = nullptr;
    if (block == ctx->spill_block) {
      ctx->spill_block = spare;
      spare_used = true;
    }
    // a full disk only kept the copy on disk from being written; the block is in memory
    if (block->status == BLOCKSTAT_FAILED) return -1;
  } else if (head->entry.where == INDEX_ON_DISK) {
    block = spare;
    aim_at_entry(ctx, block, head, false);
    read_data_block_queued(ctx, block);
    take_completed_block(ctx, TAKE_COMPLETED_GIVEN, block);
    spare_used = true;
    if (block->status != BLOCKSTAT_DONE) return -1;
  } else {
    block = head->block;
    take_completed_block(ctx, TAKE_COMPLETED_GIVEN, block);
    if (block->status != BLOCKSTAT_DONE) return -1;
  }
  block->state = BLOCK_MERGING;
  block->record_count = head->entry.count;
  head->entry.where = INDEX_IN_BUFFER;
  if (head->file != nullptr && head->file->state == WFSTATE_FULL) head->file->state = WFSTATE_REUSABLE;
  // Expanded here, the block may prove inconsistent: that report, like a
  // failed transfer's, comes after the write-behind's barrier
  // (helpers/outcome_barrier.h).
  if (!ctx->compress_off && !work_io_take_expanded(ctx, block, head->entry.disk_bytes) &&
      (barrier_close(ctx) != 0 || kzr0rcmp(ctx, block->data_start, head->entry.disk_bytes) < 0))
    return -1;
  if (compare_keys(ctx, block->data_start, head->entry.key) != 0) return runs_logic_error(ctx, "kzr0p3ar", 41);

  if (!spare_used) {
    // Read ahead the next block not in memory yet.
    RunIndexNode* next = head->next;
    while (next != ctx->index_end) {
      if (next->entry.kind == INDEX_LINK) {
        if (kzr3ixix(ctx, spare, next) != 0) return -1;
        continue;  // the link's node now holds the first entry of its block
      }
      if (next->entry.where == INDEX_IN_BUFFER) {
        next = next->next;
        continue;
      }
      if (next->entry.where == INDEX_WRITTEN) {
        // its block is still in memory: the spare serves as the spill block
        ctx->spill_block = spare;
        if (ctx->spill_entry == next) ctx->spill_entry = nullptr;
        break;
      }
      aim_at_entry(ctx, spare, next, false);
      next->entry.where = INDEX_IN_BUFFER;
      next->block = spare;
      if (read_data_block_queued(ctx, spare) != 0) return -1;
      if (read_further_ahead(ctx, next->next) != 0) return -1;
      break;
    }
  }

  ctx->index_chain = head->next;
  --ctx->index_chain_count;
  merge_free_entry(ctx, head, true);
  block->limit_key = ctx->index_chain->entry.key;
  ++ctx->merge_blocks_read;
  image_check_in(image_check_of(ctx), block->record_count);
  *loaded = block;
  return 1;
}

int kzr0p3aw(SortContext* ctx, RunBlockDescriptor* block) {
  RunIndexNode* node = merge_take_free_entry(ctx);
  if (node == nullptr) return runs_logic_error(ctx, "kzr0p3aw", 51);
  // What the entry last described: a consumed block's place may be reused.
  WorkFileEntry* old_file = node->entry.kind == INDEX_DATA ? node->file : nullptr;
  uint64_t old_position = node->entry.position;
  uint32_t old_bytes = node->entry.disk_bytes;

  std::memset(&node->entry, 0, sizeof(RunIndexEntry));
  node->entry.kind = INDEX_DATA;
  node->entry.where = INDEX_WRITTEN;
  node->entry.count = block->record_count;
  std::memcpy(node->entry.key, block->data_start, ctx->key_image_length);
  node->block = block;
  insert_before_not_lower(ctx, node);

  const uint64_t bytes = runs_compress_for_write(ctx, block);
  block->byte_count = static_cast<uint32_t>(bytes);
  block->state = BLOCK_WRITE;
  int queued;
  if (old_file != nullptr && old_bytes >= bytes) {
    block->work_file = old_file;
    block->position = old_position;
    queued = write_block_queued(ctx, block);
  } else {
    queued = runs_place_and_queue(ctx, block);
  }
  node->file = block->work_file;
  node->entry.work_file = block->work_file != nullptr ? block->work_file->number : 0;
  node->entry.position = block->position;
  node->entry.disk_bytes = block->byte_count;
  ctx->spill_entry = node;
  return queued;
}
