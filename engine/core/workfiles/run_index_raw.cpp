// The raw run index: written while the runs are made, read back at the end
// of input.
//
// Every finished data block of a run is entered into the index block being
// filled (SortContext.index_block): work file, position, records, bytes on
// disk and the KeyImage of its first record. A full index block is written
// at the full work block size and starts again with a link entry to the
// block just written, so the raw index is a chain of blocks from the newest
// (the top) back to the first, whose link names no file. The entries come
// in the order the blocks were finished: run by run, ascending within a run.
//
// Routines:
//   append_index_entry  enter a finished (written) data block.
//   kzr0gbf1            a work block for run generation, empty and in use
//                       ('i'): a finished run block found on the way is
//                       entered into the index first, and one whose write
//                       met a full disk is written again elsewhere.
//   queue_run_block     a block a part of a divided run generation finished
//                       (compressed): counted, placed and its write queued.
//   collect_run_block   such a block taken back once written (another work
//                       file first on a full disk) and entered into the index.
//   prepare_work        at the first full sort area: the pool of work blocks,
//                       the first work files and the first index block, whose
//                       first entry is the link to "no earlier block".
//   kzr0tep1            end of run generation: collect every pending write
//                       (entering finished blocks, writing again those that
//                       met a full disk) and close the raw index: its top
//                       block is the one being filled, written now, or, when
//                       that holds only its link, the block the link names.
//   start_index_read    the index sort begins: read the top block.
//   kzr0p2ar            collect the raw block just read and start reading
//                       the block its link names (newest to oldest).
//   kzr0tep2            collect the writes of the index sort.
// Index blocks come back from work files, so every entry read is checked
// (runs_check_disk_entry) before its file, position or counts are used.
#include "engine/core/workfiles/run_index_raw.h"

#include <cstdint>
#include <cstring>

#include "engine/context/sort_context.h"
#include "engine/core/workfiles/runs_internal.h"
#include "engine/core/workfiles/work_blocks.h"
#include "engine/core/workfiles/work_files.h"

namespace {

// Sets up `block` to read the index block at the place a link entry (or
// the top of the index) names.
void aim_at_index_block(SortContext* ctx, RunBlockDescriptor* block, WorkFileEntry* file, uint64_t position,
                        uint32_t count) {
  block->work_file = file;
  block->position = position;
  block->record_count = count;
  block->byte_count = ctx->run_geometry.block_bytes;
  block->state = BLOCK_READ;
}

}  // namespace

bool runs_check_disk_entry(SortContext* ctx, const RunIndexEntry* entry, uint8_t kind, WorkFileEntry** file) {
  if (entry->kind != kind) return false;
  WorkFileEntry* found = runs_work_file_by_number(ctx, entry->work_file);
  if (found == nullptr) return false;
  uint64_t bytes = entry->disk_bytes;
  if (kind == INDEX_DATA) {
    uint64_t whole = runs_data_block_bytes(ctx);
    if (entry->count == 0 || entry->count > ctx->run_geometry.records_per_block) return false;
    if (bytes == 0 || bytes > whole || bytes % ctx->sort_record_length != 0) return false;
    if (ctx->compress_off && bytes != whole) return false;
  } else if (kind == INDEX_LINK) {
    if (entry->count == 0 || entry->count > ctx->run_geometry.index_entries_per_block) return false;
    if (bytes != ctx->run_geometry.block_bytes) return false;
  } else {
    return false;
  }
  if (entry->position > found->allocated || bytes > found->allocated - entry->position) return false;
  *file = found;
  return true;
}

int append_index_entry(SortContext* ctx, RunBlockDescriptor* block) {
  RunBlockDescriptor* index = ctx->index_block;
  if (index == nullptr || block->work_file == nullptr) return runs_logic_error(ctx, "append_index_entry", 23);
  RunIndexEntry* entry = runs_entry_at(ctx, index->data_start, index->record_count);
  std::memset(entry, 0, sizeof(RunIndexEntry));
  entry->work_file = block->work_file->number;
  entry->position = block->position;
  entry->kind = INDEX_DATA;
  entry->where = INDEX_ON_DISK;
  entry->count = block->record_count;
  entry->disk_bytes = block->byte_count;
  std::memcpy(entry->key, block->data_start, ctx->key_image_length);
  ++index->record_count;
  ++ctx->index_entry_count;
  if (index->record_count < ctx->run_geometry.index_entries_per_block) return 0;

  // Full: write it and start again with a link to it.
  uint32_t written = index->record_count;
  index->byte_count = ctx->run_geometry.block_bytes;
  if (assign_block_position(ctx, index) != 0) return -1;
  RunIndexEntry* link = runs_entry_at(ctx, index->data_start, 0);
  std::memset(link, 0, ctx->index_entry_size);  // its key stays zero
  runs_set_link(ctx, link, index, written);
  index->record_count = 1;
  index->current = index->data_start + ctx->index_entry_size;
  index->state = BLOCK_IN_USE;
  return 0;
}

RunBlockDescriptor* kzr0gbf1(SortContext* ctx) {
  RunBlockDescriptor* block = take_work_block(ctx, "kzr0gbf1");
  if (block == nullptr) return nullptr;
  for (;;) {
    if (block->state != BLOCK_WRITE) break;
    if (block->status == BLOCKSTAT_DONE) {
      if (append_index_entry(ctx, block) != 0) return nullptr;
      break;
    }
    if (block->status != BLOCKSTAT_DISK_FULL) return nullptr;
    // the write met a full disk: write it again in another work file
    if (spill_to_next_work_file(ctx, block) != 0) return nullptr;
    take_completed_block(ctx, TAKE_COMPLETED_GIVEN, block);
  }
  make_work_block_empty(ctx, block);
  return block;
}

int queue_run_block(SortContext* ctx, RunBlockDescriptor* block) {
  ++ctx->run_blocks_written;
  return runs_place_and_queue(ctx, block);
}

int collect_run_block(SortContext* ctx, RunBlockDescriptor* block) {
  for (;;) {
    take_completed_block(ctx, TAKE_COMPLETED_GIVEN, block);
    if (block->status == BLOCKSTAT_DONE) return append_index_entry(ctx, block);
    if (block->status != BLOCKSTAT_DISK_FULL) return -1;
    // the write met a full disk: write it again in another work file
    if (spill_to_next_work_file(ctx, block) != 0) return -1;
  }
}

int prepare_work(SortContext* ctx) {
  if (prepare_location_flags(ctx) != 0) return -1;
  if (kzr7tmpp(ctx) != 0) return -1;
  if (make_first_work_files(ctx) != 0) return -1;

  RunBlockDescriptor* index = kzr0gbf1(ctx);
  if (index == nullptr) return -1;
  RunIndexEntry* link = runs_entry_at(ctx, index->data_start, 0);
  std::memset(link, 0, ctx->index_entry_size);
  link->kind = INDEX_LINK;
  link->where = INDEX_ON_DISK;
  index->current = index->data_start + ctx->index_entry_size;
  index->record_count = 1;
  ctx->index_block = index;
  ctx->work_phase = 1;
  return 0;
}

int kzr0tep1(SortContext* ctx) {
  RunBlockDescriptor* done = take_completed_block(ctx, TAKE_COMPLETED_ALL, nullptr);
  while (done != nullptr) {
    RunBlockDescriptor* block = done;
    done = done->next;
    block->next = nullptr;
    while (block->state == BLOCK_WRITE) {
      if (block->status == BLOCKSTAT_DONE) {
        block->state = BLOCK_FREE;
        if (append_index_entry(ctx, block) != 0) return -1;
        break;
      }
      if (block->status != BLOCKSTAT_DISK_FULL) return -1;
      if (spill_to_next_work_file(ctx, block) != 0) return -1;
      take_completed_block(ctx, TAKE_COMPLETED_GIVEN, block);
    }
    append_free_work_block(ctx, block);
  }

  RunBlockDescriptor* index = ctx->index_block;
  if (index == nullptr || index->record_count < 1) return runs_logic_error(ctx, "kzr0tep1", 23);
  if (index->record_count == 1) {
    const RunIndexEntry* link = runs_entry_at(ctx, index->data_start, 0);
    WorkFileEntry* file = runs_work_file_by_number(ctx, link->work_file);
    if (file == nullptr) return runs_logic_error(ctx, "kzr0tep1", 23);  // no data block at all
    ctx->top_index_file = file;
    ctx->top_index_position = link->position;
    ctx->top_index_count = ctx->run_geometry.index_entries_per_block;
  } else {
    index->byte_count = ctx->run_geometry.block_bytes;
    if (assign_block_position(ctx, index) != 0) return -1;
    ctx->top_index_file = index->work_file;
    ctx->top_index_position = index->position;
    ctx->top_index_count = index->record_count;
  }
  release_work_block(ctx, index);
  ctx->index_block = nullptr;
  return 0;
}

int start_index_read(SortContext* ctx) {
  if (ctx->top_index_count == 0 || ctx->top_index_count > ctx->run_geometry.index_entries_per_block) {
    return runs_logic_error(ctx, "start_index_read", 23);
  }
  RunBlockDescriptor* block = kzr0gbuf(ctx);
  if (block == nullptr) return -1;
  aim_at_index_block(ctx, block, ctx->top_index_file, ctx->top_index_position, ctx->top_index_count);
  ctx->index_read_block = block;
  ctx->work_phase = 2;
  return read_block_queued(ctx, block);
}

int kzr0p2ar(SortContext* ctx, RunBlockDescriptor** out) {
  *out = nullptr;
  RunBlockDescriptor* block = ctx->index_read_block;
  if (block == nullptr) return 0;
  take_completed_block(ctx, TAKE_COMPLETED_GIVEN, block);
  if (block->status != BLOCKSTAT_DONE) return -1;
  block->state = BLOCK_IN_USE;
  ctx->index_read_block = nullptr;
  const RunIndexEntry* link = runs_entry_at(ctx, block->data_start, 0);
  if (link->kind != INDEX_LINK) return runs_logic_error(ctx, "kzr0p2ar", 41);
  if (link->work_file != 0) {
    WorkFileEntry* file = nullptr;
    if (!runs_check_disk_entry(ctx, link, INDEX_LINK, &file)) return runs_logic_error(ctx, "kzr0p2ar", 41);
    RunBlockDescriptor* older = kzr0gbuf(ctx);
    if (older == nullptr) return -1;
    aim_at_index_block(ctx, older, file, link->position, link->count);
    ctx->index_read_block = older;
    if (read_block_queued(ctx, older) != 0) return -1;
  }
  *out = block;
  return 1;
}

int kzr0tep2(SortContext* ctx) {
  RunBlockDescriptor* done = take_completed_block(ctx, TAKE_COMPLETED_ALL, nullptr);
  int result = 0;
  while (done != nullptr) {
    RunBlockDescriptor* block = done;
    done = done->next;
    if (block->state == BLOCK_READ || block->state == BLOCK_WRITE) {
      if (block->status == BLOCKSTAT_DISK_FULL && block->state == BLOCK_WRITE) {
        // sorted index blocks go only into places that exist already
        result = runs_logic_error(ctx, "kzr0tep2", 12);
      } else if (block->status != BLOCKSTAT_DONE) {
        result = -1;
      }
    }
    block->state = BLOCK_FREE;
    append_free_work_block(ctx, block);
  }
  ctx->index_read_block = nullptr;
  return result;
}
