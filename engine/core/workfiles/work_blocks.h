// Work blocks and their transfers (work_blocks.cpp): the pool of work
// blocks, the completion list, the positioned reads and writes, and the
// placing of a block on a work file with the continuation of a full file
// in another. The work files themselves are work_files.h. Every routine
// that fails has reported why (message), unless its comment says otherwise.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"

struct SortContext;

// take_completed_block modes.
enum TakeCompletedMode : int {
  TAKE_COMPLETED_ALL = 0,    // the whole completion list (the list becomes empty)
  TAKE_COMPLETED_FIRST = 1,  // its first block
  TAKE_COMPLETED_GIVEN = 2,  // the given block, taken out of the list
};

// Block status words and state bytes: BlockStatus and BlockState of
// engine/context/request_codes.h.

// The pool of work_block_count work blocks (sort-work memory), all free:
// 0 / -1.
int kzr7tmpp(SortContext* ctx);
// A work block, empty and in use ('i'), its byte count the work block
// size; null when none can be had. (Run generation's kzr0gbf1 is
// run_index_raw.h.)
RunBlockDescriptor* kzr0gbuf(SortContext* ctx);
// The next block to hand out, as it is: off the free list, else the first
// block of the completion list (its outcome taken over); null after message
// 43 (`who`, 23) when neither has one.
RunBlockDescriptor* take_work_block(SortContext* ctx, const char* who);
// Makes a block empty and in use ('i'), its byte count as it was.
void clear_work_block(RunBlockDescriptor* block);
// Makes a block empty and in use ('i'), its byte count the work block size.
void make_work_block_empty(SortContext* ctx, RunBlockDescriptor* block);
// Puts a block back at the end of the free list (state 'f').
void release_work_block(SortContext* ctx, RunBlockDescriptor* block);
// Puts a block at the end of the free list as it is: its state and status
// are the caller's.
void append_free_work_block(SortContext* ctx, RunBlockDescriptor* block);
// A full data block of a run (its record_count set): counted, compressed
// unless DRAVO_COMPRESS=OFF, placed at the end of the next work file in
// turn and written; it waits on the completion list ('w'). 0 / -1.
int write_run_block(SortContext* ctx, RunBlockDescriptor* block);

// The bytes to write of a full data block of a run, compressed in place
// (compress_block), or the whole block with compress_off. Reads the context
// only, so a part of a divided run generation calls it on its helper.
uint64_t runs_compress_for_write(SortContext* ctx, RunBlockDescriptor* block);
// Places a block whose byte count is set, writes it and waits for the
// write, continuing in other work files on a full disk: 0, the block out of
// the completion list; -1.
int assign_block_position(SortContext* ctx, RunBlockDescriptor* block);
// The block's work file is full: the block goes to the next usable file (a
// further one when too small, a new one when none is left) and is written.
// 0 / -1.
int spill_to_next_work_file(SortContext* ctx, RunBlockDescriptor* block);
// The positioned read or write of the block, then the block goes to the end
// of the completion list whatever its status; -1 only for status -1.
int read_block_queued(SortContext* ctx, RunBlockDescriptor* block);
int write_block_queued(SortContext* ctx, RunBlockDescriptor* block);
// read_block_queued for a data block of a run: unless compress_off, the
// block is expanded right after the read (kzr0p3ar then finds it done,
// work_io_take_expanded).
int read_data_block_queued(SortContext* ctx, RunBlockDescriptor* block);
// TakeCompletedMode: the whole list, its first block, or `block` (null
// when it is not on the list).
RunBlockDescriptor* take_completed_block(SortContext* ctx, int mode, RunBlockDescriptor* block);
// Reads the block now: the block in state 'i', or null on failure.
RunBlockDescriptor* read_block_now(SortContext* ctx, RunBlockDescriptor* block);
// The positioned transfers of byte_count bytes at the block's position in
// its work file; the result is the block's status word (BlockStatus).
int32_t read_work_block(SortContext* ctx, RunBlockDescriptor* block);
int32_t write_work_block(SortContext* ctx, RunBlockDescriptor* block);
