// Work blocks and their transfers: the pool of work blocks, the completion
// list, the positioned reads and writes, and the placing of a block on a
// work file (with the continuation of a full file in another one).
//
// Every data block of a run and every index block is a work block: a
// RunBlockDescriptor in front of SortContext.run_geometry.block_bytes data bytes.
// A block's life: free list ('f') -> a user ('i') -> a write ('w') or read
// ('r') that has been done and sits on the completion list -> taken back by
// the code that queued it -> free list. The transfers are positioned reads
// and writes (pread/pwrite through platform/fileio.h) done in order on the
// request's transfer lane (work_io.h): queuing one hands it over and appends
// the block, whatever becomes of it, to the end of the completion list, so
// the list keeps the order in which transfers were queued; a block's
// outcome (status, counters, messages) is taken over when it leaves the
// list, so every caller collects its blocks as it would collect overlapped
// transfers.
//
// Routines:
//   kzr7tmpp           allocate the pool of work_block_count blocks (sort-work
//                      memory: all headers first, then the data areas) and chain
//                      it into the free list; clear the completion list.
//   kzr0gbuf           a work block, empty and in use ('i'): from the free list,
//                      else the first block of the completion list. Run
//                      generation's own, kzr0gbf1, which enters a finished run
//                      block it meets into the raw index, is run_index_raw.cpp;
//                      both take the block with take_work_block and empty it
//                      with make_work_block_empty (clear_work_block, which a
//                      part of a divided run generation uses for its own
//                      blocks, and the byte count).
//   release_work_block put a block back on the free list; append_free_work_block
//                      the same, its state and status left as they are.
//   write_run_block    a full data block of a run: count it, compress it, place it
//                      at the end of the next work file in turn and write it.
//   runs_compress_for_write  the byte count of a data block about to be written:
//                      its compression planned and its cells moved in place.
//   assign_block_position  place and write a block and wait for the write,
//                      continuing in other work files on a full disk.
//   spill_to_next_work_file  a block that did not fit (or met a full disk) goes to
//                      the next usable work file, or to a new one.
//   read_block_queued / write_block_queued  the transfer, then the completion list;
//                      read_data_block_queued the same for a data block of a
//                      run, which the transfer expands after the read.
//   take_completed_block  take the whole list, its first block, or a given block.
//   read_block_now     read a block and collect it at once (state 'i').
//   read_work_block / write_work_block  a transfer waited for: the whole byte
//                      count, a full disk reported as status 1, one window
//                      message pumped for each transfer (a cancel seen then
//                      fails it), the file's read or write counter.
#include "engine/core/workfiles/work_blocks.h"

#include <cstdint>
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/outcome_barrier.h"
#include "engine/core/storage/storage_prep.h"
#include "engine/core/workfiles/run_compress.h"
#include "engine/core/workfiles/runs_internal.h"
#include "engine/core/workfiles/work_files.h"
#include "engine/core/workfiles/work_io.h"

namespace {

constexpr uint64_t kAlign = 8;

uint64_t round_up8(uint64_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }

// Moves the first completed block to the head of the free list (kzr0gbuf and
// kzr0gbf1 when the free list is empty). false when nothing is completed.
bool free_list_from_completed(SortContext* ctx) {
  RunBlockDescriptor* first = take_completed_block(ctx, TAKE_COMPLETED_FIRST, nullptr);
  if (first == nullptr) return false;
  first->next = ctx->free_work_blocks;
  ctx->free_work_blocks = first;
  return true;
}

RunBlockDescriptor* pop_free(SortContext* ctx) {
  RunBlockDescriptor* block = ctx->free_work_blocks;
  ctx->free_work_blocks = block->next;
  block->next = nullptr;
  return block;
}

constexpr int kFileTooSmall = 1;  // queue_at_end_of: the block does not fit behind the file's end

// The block is aimed at the end of `file` (its work file, position and
// state 'w' set whatever follows); when the file's size limit leaves room
// for it, the room is taken and the block written and queued: 0 or -1.
// kFileTooSmall when it does not fit.
int queue_at_end_of(SortContext* ctx, RunBlockDescriptor* block, WorkFileEntry* file) {
  // A place taken shows in the file's size: after the write-behind's
  // barrier, and not at all when its write ended the request
  // (helpers/outcome_barrier.h).
  if (barrier_close(ctx) != 0) return -1;
  block->work_file = file;
  block->position = file->allocated;
  block->state = BLOCK_WRITE;
  const uint64_t room = file->size_limit > file->allocated ? file->size_limit - file->allocated : 0;
  if (room < block->byte_count) return kFileTooSmall;
  file->allocated += block->byte_count;
  return write_block_queued(ctx, block);
}

}  // namespace

void runs_completion_append(SortContext* ctx, RunBlockDescriptor* block) {
  block->next = nullptr;
  if (ctx->completed_blocks == nullptr) {
    ctx->completed_blocks = block;
  } else {
    ctx->completed_blocks_last->next = block;
  }
  ctx->completed_blocks_last = block;
}

// Steps 3 and 4 of writing a block: the next work file in turn, the block at
// its end; a file too small for it sends it on to another one.
int runs_place_and_queue(SortContext* ctx, RunBlockDescriptor* block) {
  WorkFileEntry* file = kzr0gfl1(ctx);
  if (file == nullptr) return -1;
  return runs_queue_in_file(ctx, block, file);
}

int runs_queue_in_file(SortContext* ctx, RunBlockDescriptor* block, WorkFileEntry* file) {
  const int placed = queue_at_end_of(ctx, block, file);
  return placed != kFileTooSmall ? placed : spill_to_next_work_file(ctx, block);
}


// The pool of work blocks in one piece of sort-work memory; `where` names
// the routine in the failure message.
int runs_allocate_work_pool(SortContext* ctx, const char* where) {
  uint64_t count = ctx->work_block_count;
  uint64_t data = round_up8(ctx->run_geometry.block_bytes);
  uint64_t bytes = count * (sizeof(RunBlockDescriptor) + data);
  auto* area = static_cast<uint8_t*>(pool_alloc(ctx, POOL_SORT_WORK, bytes));
  if (area == nullptr) return runs_logic_error(ctx, where, 114);
  auto* headers = reinterpret_cast<RunBlockDescriptor*>(area);
  uint8_t* data_area = area + count * sizeof(RunBlockDescriptor);
  for (uint64_t i = 0; i < count; ++i) {
    RunBlockDescriptor* block = &headers[i];
    lay_out_block(block, data_area + i * data, ctx->run_geometry.block_bytes);
    block->next = i + 1 < count ? &headers[i + 1] : nullptr;
  }
  ctx->free_work_blocks = &headers[0];
  ctx->completed_blocks = nullptr;
  ctx->completed_blocks_last = nullptr;
  return 0;
}

int kzr7tmpp(SortContext* ctx) {
  if (ctx->work_block_count == 0) return runs_logic_error(ctx, "kzr7tmpp", 162);
  return runs_allocate_work_pool(ctx, "kzr7tmpp");
}

void clear_work_block(RunBlockDescriptor* block) {
  block->next = nullptr;
  block->record_count = 0;
  block->state = BLOCK_IN_USE;
  block->status = BLOCKSTAT_DONE;
  block->current = block->data_start;
  block->data_end = block->data_start;
}

void make_work_block_empty(SortContext* ctx, RunBlockDescriptor* block) {
  clear_work_block(block);
  block->byte_count = ctx->run_geometry.block_bytes;
}

RunBlockDescriptor* take_work_block(SortContext* ctx, const char* who) {
  if (ctx->free_work_blocks == nullptr && !free_list_from_completed(ctx)) {
    runs_logic_error(ctx, who, 23);
    return nullptr;
  }
  return pop_free(ctx);
}

RunBlockDescriptor* kzr0gbuf(SortContext* ctx) {
  RunBlockDescriptor* block = take_work_block(ctx, "kzr0gbuf");
  if (block == nullptr) return nullptr;
  bool reusable = block->state == BLOCK_FREE ||
                  ((block->state == BLOCK_READ || block->state == BLOCK_WRITE) && block->status == BLOCKSTAT_DONE);
  if (!reusable) {
    // a failed transfer was reported when it failed; anything else is ours
    if (block->status != BLOCKSTAT_FAILED) runs_logic_error(ctx, "kzr0gbuf", 23);
    return nullptr;
  }
  make_work_block_empty(ctx, block);
  return block;
}

void release_work_block(SortContext* ctx, RunBlockDescriptor* block) {
  block->state = BLOCK_FREE;
  block->status = BLOCKSTAT_DONE;
  append_free_work_block(ctx, block);
}

void append_free_work_block(SortContext* ctx, RunBlockDescriptor* block) {
  block->next = nullptr;
  if (ctx->free_work_blocks == nullptr) {
    ctx->free_work_blocks = block;
    return;
  }
  RunBlockDescriptor* last = ctx->free_work_blocks;
  while (last->next != nullptr) last = last->next;
  last->next = block;
}

int write_run_block(SortContext* ctx, RunBlockDescriptor* block) {
  ++ctx->run_blocks_written;
  block->byte_count = static_cast<uint32_t>(runs_compress_for_write(ctx, block));
  return runs_place_and_queue(ctx, block);
}

uint64_t runs_compress_for_write(SortContext* ctx, RunBlockDescriptor* block) {
  const uint64_t whole = runs_data_block_bytes(ctx);
  if (ctx->compress_off) return whole;
  return compress_block(ctx, block->data_start, whole);
}

int assign_block_position(SortContext* ctx, RunBlockDescriptor* block) {
  if (runs_place_and_queue(ctx, block) != 0) return -1;
  for (;;) {
    take_completed_block(ctx, TAKE_COMPLETED_GIVEN, block);
    if (block->status == BLOCKSTAT_DONE) return 0;
    if (block->status != BLOCKSTAT_DISK_FULL) return -1;
    if (spill_to_next_work_file(ctx, block) != 0) return -1;
  }
}

int spill_to_next_work_file(SortContext* ctx, RunBlockDescriptor* block) {
  for (;;) {
    if (block->work_file != nullptr) block->work_file->state = WFSTATE_FULL;
    bool usable_left = false;
    WorkFileEntry* entry = ctx->work_file_ring;
    if (entry != nullptr) {
      do {
        // a file the merge has read from again counts as usable, as it does
        // for kzr0gfl1: a new file is made only when no file can be tried
        if (entry->state == WFSTATE_USABLE || entry->state == WFSTATE_REUSABLE) usable_left = true;
        entry = entry->next;
      } while (entry != ctx->work_file_ring && !usable_left);
    }
    if (!usable_left) {
      int answer;
      do {
        answer = make_work_file(ctx);
      } while (answer == MAKE_WORK_FILE_RETRY);
      if (answer == MAKE_WORK_FILE_FAILED) return -1;
    }
    WorkFileEntry* file = kzr0gfl1(ctx);
    if (file == nullptr) return -1;
    const int placed = queue_at_end_of(ctx, block, file);
    if (placed != kFileTooSmall) return placed;
    // too small as well: mark it full and go on to a further file
  }
}

int32_t read_work_block(SortContext* ctx, RunBlockDescriptor* block) {
  if (work_io_queue(ctx, block, false, WORK_IO_PLAIN) == BLOCKSTAT_FAILED) return block->status;
  work_io_settle(ctx, block);
  return block->status;
}

int32_t write_work_block(SortContext* ctx, RunBlockDescriptor* block) {
  if (work_io_queue(ctx, block, true, WORK_IO_PLAIN) == BLOCKSTAT_FAILED) return block->status;
  work_io_settle(ctx, block);
  return block->status;
}

int read_block_queued(SortContext* ctx, RunBlockDescriptor* block) {
  int32_t status = work_io_queue(ctx, block, false, WORK_IO_PLAIN);
  runs_completion_append(ctx, block);
  return status == BLOCKSTAT_FAILED ? -1 : 0;
}

int read_data_block_queued(SortContext* ctx, RunBlockDescriptor* block) {
  int32_t status = work_io_queue(ctx, block, false, WORK_IO_EXPAND);
  runs_completion_append(ctx, block);
  return status == BLOCKSTAT_FAILED ? -1 : 0;
}

int write_block_queued(SortContext* ctx, RunBlockDescriptor* block) {
  int32_t status = work_io_queue(ctx, block, true, WORK_IO_PLAIN);
  runs_completion_append(ctx, block);
  return status == BLOCKSTAT_FAILED ? -1 : 0;
}

RunBlockDescriptor* take_completed_block(SortContext* ctx, int mode, RunBlockDescriptor* block) {
  // A block's transfer is over, for whoever looks at it, once the block
  // has left the list: its outcome is taken over first.
  work_io_settle(ctx, mode == TAKE_COMPLETED_ALL ? nullptr : mode == TAKE_COMPLETED_FIRST ? ctx->completed_blocks : block);
  RunBlockDescriptor* head = ctx->completed_blocks;
  if (mode == TAKE_COMPLETED_ALL) {
    ctx->completed_blocks = nullptr;
    ctx->completed_blocks_last = nullptr;
    return head;
  }
  if (mode == TAKE_COMPLETED_FIRST) {
    if (head == nullptr) return nullptr;
    ctx->completed_blocks = head->next;
    if (ctx->completed_blocks == nullptr) ctx->completed_blocks_last = nullptr;
    head->next = nullptr;
    return head;
  }
  RunBlockDescriptor* before = nullptr;
  for (RunBlockDescriptor* at = head; at != nullptr; before = at, at = at->next) {
    if (at != block) continue;
    if (before == nullptr) {
      ctx->completed_blocks = at->next;
    } else {
      before->next = at->next;
    }
    if (ctx->completed_blocks_last == at) ctx->completed_blocks_last = before;
    at->next = nullptr;
    return at;
  }
  return nullptr;
}

RunBlockDescriptor* read_block_now(SortContext* ctx, RunBlockDescriptor* block) {
  block->state = BLOCK_READ;
  read_block_queued(ctx, block);
  take_completed_block(ctx, TAKE_COMPLETED_GIVEN, block);
  if (block->status != BLOCKSTAT_DONE) return nullptr;
  block->state = BLOCK_IN_USE;
  return block;
}
