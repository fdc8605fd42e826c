// Work-block transfers beside the request's thread (work_io.cpp).
//
// The positioned reads and writes of work blocks go through the completion
// list (work_blocks.cpp): a block is queued, and the code that queued it
// examines it only after taking it back out of the list. So the transfer
// itself may run on a helper (transfer_lane.h: one at a time, in the order
// queued) while the request's thread fills the next
// block or merges the records it has. The helper makes the system calls
// and, for a data block of the merge, the expansion after the read;
// everything the request can see happens on the request's thread:
//   - one window message is pumped when a transfer is queued, and a cancel
//     seen there fails the queuing call;
//   - a transfer's outcome (status, the file's read or write count, the
//     full-disk flag of its location, the messages of a failure) is taken
//     over when its block leaves the completion list, or earlier when the
//     request needs everything settled (a new work file, the end);
//   - outcomes are taken over in the order queued, and once one has failed
//     the request the later ones count as not done (their blocks fail
//     without a message of their own), as the caller would have stopped
//     there;
//   - while the output write-behind's barrier is open (a block's write under
//     way, helpers/outcome_barrier.h), a write is queued, and a refused
//     transfer or a failure reported, only after the barrier is closed; a
//     read goes ahead (its window message too), its count waits for it.
#pragma once

#include <cstdint>

struct SortContext;
struct RunBlockDescriptor;

// What to do with a block around its transfer.
enum WorkIoExtra : uint8_t {
  WORK_IO_PLAIN = 0,   // the transfer only
  WORK_IO_EXPAND = 1,  // a read of a data block: expand it after the read (unless compress_off)
};

// Queues the transfer of `block` (work file, position, byte count and data
// start set) and pumps one window message. Answers the block's status as
// the queuing call sees it: 0, or -1 when a cancel was seen or the block
// cannot be transferred at all (message issued).
int32_t work_io_queue(SortContext* ctx, RunBlockDescriptor* block, bool write, WorkIoExtra extra);

// Takes over the outcome of every transfer queued up to `block`'s own
// (every transfer when block is null): waits for them and sets their
// blocks' status, counters and flags, with the messages of a failure.
void work_io_settle(SortContext* ctx, RunBlockDescriptor* block);

// True when the transfer queued for `block`, and every one queued before
// it, is over (its outcome not taken over yet), so that settling up to it
// would not wait; also when none is queued for it.
bool work_io_ready(SortContext* ctx, RunBlockDescriptor* block);

// True (once) when the last read of `block` was a data block that the
// helper expanded from `bytes` bytes already.
bool work_io_take_expanded(SortContext* ctx, RunBlockDescriptor* block, uint64_t bytes);

// Settles everything and frees the record of the transfers (the request's
// end, or before its work memory or work files go away). Safe to call
// repeatedly.
void work_io_end(SortContext* ctx);
