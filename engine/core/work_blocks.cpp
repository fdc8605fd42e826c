// Work blocks and their transfers: the pool of work blocks, the completion
// list, the positioned reads and writes, and the placing of a block on a
// work file (with the continuation of a full file in another one).
//
// Every data block of a run and every index block is a work block: a
// RunBlockDescriptor in front of SortContext.work_block_size data bytes.
// A block's life: free list ('f') -> a user ('i') -> a write ('w') or read
// ('r') that has been done and sits on the completion list -> taken back by
// the code that queued it -> free list. The transfers are synchronous
// positioned reads and writes (pread/pwrite through platform/fileio.h):
// "queuing" one means doing it at once and appending the block, whatever
// its status, to the end of the completion list, so the list keeps the
// order in which transfers were done and every caller collects its blocks
// exactly as it would collect overlapped transfers.
//
// Routines:
//   kzr7tmpp           allocate the pool of work_block_count blocks (sort-work
//                      memory: all headers first, then the data areas) and chain
//                      it into the free list; clear the completion list.
//   kzr0gbuf           a work block, empty and in use ('i'): from the free list,
//                      else the first block of the completion list.
//   kzr0gbf1           the same for run generation: a finished run block found on
//                      the way is entered into the run index first, and one whose
//                      write met a full disk is written again elsewhere.
//   release_work_block put a block back on the free list; append_free_work_block
//                      the same, its state and status left as they are.
//   write_run_block    a full data block of a run: count it, compress it, place it
//                      at the end of the next work file in turn and write it.
//   assign_block_position  place and write a block and wait for the write,
//                      continuing in other work files on a full disk.
//   spill_to_next_work_file  a block that did not fit (or met a full disk) goes to
//                      the next usable work file, or to a new one.
//   read_block_queued / write_block_queued  the transfer, then the completion list.
//   take_completed_block  take the whole list, its first block, or a given block.
//   read_block_now     read a block and collect it at once (state 'i').
//   read_work_block / write_work_block  the positioned transfers themselves: the
//                      whole byte count, a full disk reported as status 1, one
//                      window message pumped after each transfer (a cancel seen
//                      then fails it), the file's read or write counter.
#include "engine/core/work_blocks.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "engine/context/sort_context.h"
#include "engine/core/index_phase.h"
#include "engine/core/run_compress.h"
#include "engine/core/run_index_raw.h"
#include "engine/core/runs_internal.h"
#include "engine/core/storage_prep.h"
#include "engine/core/work_files.h"
#include "platform/fileio.h"
#include "platform/msgpump.h"
#include "platform/oserror.h"

namespace {

constexpr uint64_t kAlign = 8;

uint64_t round_up8(uint64_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }

// Makes a block empty and in use, ready for the next user.
void make_block_empty(SortContext* ctx, RunBlockDescriptor* block) {
  block->next = nullptr;
  block->record_count = 0;
  block->state = BLOCK_IN_USE;
  block->status = BLOCKSTAT_DONE;
  block->current = block->data_start;
  block->data_end = block->data_start;
  block->byte_count = ctx->work_block_size;
}

void completion_append(SortContext* ctx, RunBlockDescriptor* block) {
  block->next = nullptr;
  if (ctx->completed_blocks == nullptr) {
    ctx->completed_blocks = block;
  } else {
    ctx->completed_blocks_last->next = block;
  }
  ctx->completed_blocks_last = block;
}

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

// Number of full-disk flags (SortContext.work_location_full): one per work
// folder, else one per caller's name, else one for the system folder.
uint32_t location_flag_count(const SortContext* ctx) {
  if (ctx->work_directory_count > 0) return ctx->work_directory_count;
  if (ctx->work_file_count > 0) return ctx->work_file_count;
  return 1;
}

void flag_location_full(SortContext* ctx, const WorkFileEntry* file) {
  if (ctx->work_location_full == nullptr) return;
  if (file->location_index < location_flag_count(ctx)) ctx->work_location_full[file->location_index] = 1;
}

constexpr int kFileTooSmall = 1;  // queue_at_end_of: the block does not fit behind the file's end

// The block is aimed at the end of `file` (its work file, position and
// state 'w' set whatever follows); when the file's size limit leaves room
// for it, the room is taken and the block written and queued: 0 or -1.
// kFileTooSmall when it does not fit.
int queue_at_end_of(SortContext* ctx, RunBlockDescriptor* block, WorkFileEntry* file) {
  block->work_file = file;
  block->position = file->allocated;
  block->state = BLOCK_WRITE;
  const uint64_t room = file->size_limit > file->allocated ? file->size_limit - file->allocated : 0;
  if (room < block->byte_count) return kFileTooSmall;
  file->allocated += block->byte_count;
  return write_block_queued(ctx, block);
}

}  // namespace

// Steps 3 and 4 of writing a block: the next work file in turn, the block at
// its end; a file too small for it sends it on to another one.
int runs_place_and_queue(SortContext* ctx, RunBlockDescriptor* block) {
  WorkFileEntry* file = kzr0gfl1(ctx);
  if (file == nullptr) return -1;
  const int placed = queue_at_end_of(ctx, block, file);
  return placed != kFileTooSmall ? placed : spill_to_next_work_file(ctx, block);
}

namespace {

int32_t transfer(SortContext* ctx, RunBlockDescriptor* block, bool write) {
  WorkFileEntry* file = block->work_file;
  char code[24];
  uint64_t capacity = static_cast<uint64_t>(block->buffer_end - block->data_start);
  if (file == nullptr || file->fd < 0 || block->byte_count > capacity) {
    block->status = BLOCKSTAT_FAILED;
    runs_logic_error(ctx, write ? "write_work_block" : "read_work_block", 1);
    return block->status;
  }
  const uint64_t total = block->byte_count;
  if (block->position > static_cast<uint64_t>(INT64_MAX) - total) {
    // a position no file can have: the positioning itself fails
    block->status = BLOCKSTAT_FAILED;
    msg_put(ctx, RC_SYSTEM_CALL, MSG_SYSTEM_CALL, MSGLEVEL_ERROR, write ? "pwrite" : "pread", 131);
    return block->status;
  }
  uint64_t done = 0;
  while (done < total) {
    off_t at = static_cast<off_t>(block->position + done);
    ssize_t n = write ? file_pwrite(file->fd, block->data_start + done, total - done, at)
                      : file_pread(file->fd, block->data_start + done, total - done, at);
    if (n > 0) {
      done += static_cast<uint64_t>(n);
      continue;
    }
    int err = n < 0 ? errno : 0;
    if (n < 0 && err == EINTR) continue;
    if (n < 0 && (err == EINVAL || err == EOVERFLOW)) {
      block->status = BLOCKSTAT_FAILED;
      msg_put(ctx, RC_SYSTEM_CALL, MSG_SYSTEM_CALL, MSGLEVEL_ERROR,
              write ? "pwrite" : "pread", win_error_from_errno(err));
      return block->status;
    }
    if (write) {
      ++file->writes;
      if (n < 0 && (err == ENOSPC || err == EDQUOT)) {
        flag_location_full(ctx, file);
        block->status = BLOCKSTAT_DISK_FULL;
        return block->status;
      }
      if (n < 0 && err == EFBIG) {
        // this file cannot grow further; its folder may still take new files
        block->status = BLOCKSTAT_DISK_FULL;
        return block->status;
      }
      std::snprintf(code, sizeof code, "%d", n < 0 ? win_error_from_errno(err) : 1117);
      msg_put(ctx, RC_WORK_WRITE, MSG_FILE_WRITE, MSGLEVEL_ERROR, file->path, code);
    } else {
      ++file->reads;
      // 38: reached the end of the file before the block was complete
      std::snprintf(code, sizeof code, "%d", n < 0 ? win_error_from_errno(err) : 38);
      msg_put(ctx, RC_WORK_READ, MSG_FILE_READ, MSGLEVEL_ERROR, file->path, code);
    }
    block->status = BLOCKSTAT_FAILED;
    return block->status;
  }
  if (msgpump_once() == 1 && ctx->cancel_requested == 1) {
    block->status = BLOCKSTAT_FAILED;
    return block->status;
  }
  if (write) {
    ++file->writes;
  } else {
    ++file->reads;
  }
  block->status = BLOCKSTAT_DONE;
  return block->status;
}

}  // namespace

// The pool of work blocks in one piece of sort-work memory; `where` names
// the routine in the failure message.
int runs_allocate_work_pool(SortContext* ctx, const char* where) {
  uint64_t count = ctx->work_block_count;
  uint64_t data = round_up8(ctx->work_block_size);
  uint64_t bytes = count * (sizeof(RunBlockDescriptor) + data);
  auto* area = static_cast<uint8_t*>(pool_alloc(ctx, POOL_SORT_WORK, bytes));
  if (area == nullptr) return runs_logic_error(ctx, where, 114);
  auto* headers = reinterpret_cast<RunBlockDescriptor*>(area);
  uint8_t* data_area = area + count * sizeof(RunBlockDescriptor);
  for (uint64_t i = 0; i < count; ++i) {
    RunBlockDescriptor* block = &headers[i];
    lay_out_block(block, data_area + i * data, ctx->work_block_size);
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

RunBlockDescriptor* kzr0gbuf(SortContext* ctx) {
  if (ctx->free_work_blocks == nullptr && !free_list_from_completed(ctx)) {
    runs_logic_error(ctx, "kzr0gbuf", 23);
    return nullptr;
  }
  RunBlockDescriptor* block = pop_free(ctx);
  bool reusable = block->state == BLOCK_FREE ||
                  ((block->state == BLOCK_READ || block->state == BLOCK_WRITE) && block->status == BLOCKSTAT_DONE);
  if (!reusable) {
    // a failed transfer was reported when it failed; anything else is ours
    if (block->status != BLOCKSTAT_FAILED) runs_logic_error(ctx, "kzr0gbuf", 23);
    return nullptr;
  }
  make_block_empty(ctx, block);
  return block;
}

RunBlockDescriptor* kzr0gbf1(SortContext* ctx) {
  if (ctx->free_work_blocks == nullptr && !free_list_from_completed(ctx)) {
    runs_logic_error(ctx, "kzr0gbf1", 23);
    return nullptr;
  }
  RunBlockDescriptor* block = pop_free(ctx);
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
  make_block_empty(ctx, block);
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
  uint64_t whole = runs_data_block_bytes(ctx);
  uint64_t bytes = ctx->compress_off ? whole : compress_block(ctx, block->data_start, whole);
  block->byte_count = static_cast<uint32_t>(bytes);
  return runs_place_and_queue(ctx, block);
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

int32_t read_work_block(SortContext* ctx, RunBlockDescriptor* block) { return transfer(ctx, block, false); }

int32_t write_work_block(SortContext* ctx, RunBlockDescriptor* block) { return transfer(ctx, block, true); }

int read_block_queued(SortContext* ctx, RunBlockDescriptor* block) {
  int32_t status = read_work_block(ctx, block);
  completion_append(ctx, block);
  return status == BLOCKSTAT_FAILED ? -1 : 0;
}

int write_block_queued(SortContext* ctx, RunBlockDescriptor* block) {
  int32_t status = write_work_block(ctx, block);
  completion_append(ctx, block);
  return status == BLOCKSTAT_FAILED ? -1 : 0;
}

RunBlockDescriptor* take_completed_block(SortContext* ctx, int mode, RunBlockDescriptor* block) {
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
