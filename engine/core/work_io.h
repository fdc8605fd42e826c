// Work-block transfers on helper threads (work_io.cpp).
//
// The positioned reads and writes of work blocks go through the completion
// list (work_blocks.cpp): a block is queued, and the code that queued it
// examines it only after taking it back out of the list. That is what lets
// the transfer itself run on a helper thread while the request's thread
// goes on filling the next block or merging the records it has: the
// helper does the system calls (and, for a data block of the merge, the
// expansion after the read), and everything the request can see happens
// on the request's thread, exactly where it happened when the transfers
// were done in place:
//   - the window message after each transfer is pumped when the transfer
//     is queued, and a cancel seen there fails the queuing call as before;
//     a read queued behind an output write under way pumps it once the
//     write's own has come (owed window messages, below), and a cancel
//     seen there fails the read when it is taken back;
//   - a transfer's outcome (status, the file's read or write count, the
//     full-disk flag of its location, the messages of a failure) is taken
//     over when its block leaves the completion list, or earlier when the
//     request needs everything settled (a new work file, the end);
//   - transfers are taken over in the order they were queued, and once one
//     has failed the later ones count as not done (their blocks fail
//     without a message of their own), as the caller would have stopped
//     there. Writes are done in that order too; reads may overlap each
//     other (work_io.cpp).
#pragma once

#include <cstdint>

struct SortContext;
struct RunBlockDescriptor;

// What to do with a block around its transfer.
enum WorkIoExtra : uint8_t {
  WORK_IO_PLAIN = 0,   // the transfer only
  WORK_IO_EXPAND = 1,   // a read of a data block: expand it after the read (unless compress_off)
  WORK_IO_RELEASE = 2,  // (with a read) the read consumes the block's place: its bytes are given
                        // back to the file system after the read, before any later write
                        // (file_discard_range; gathered and given back by a later read,
                        // see work_io.cpp)
};

// Queues the transfer of `block` (work file, position, byte count and data
// start set) on the helper thread and pumps one window message (a read
// behind an output write owes it instead, see below). Answers the
// block's status as the queuing call sees it: 0, or -1 when a cancel was
// seen or the block cannot be transferred at all (message issued).
int32_t work_io_queue(SortContext* ctx, RunBlockDescriptor* block, bool write, WorkIoExtra extra);

// work_io_queue in two halves, for a write whose block is not ready yet
// (its byte count and place come later, run_write_behind.h), with the
// window message where work_io_queue pumps it:
// work_io_announce takes the step before a transfer, pumps the window
// message (*cancelled: a cancel was seen) and makes room for one more job.
// Answers 0; 1 when the transfer will be made in place (no memory for the
// helpers' record: hand it over at once); -1 when the step failed (the
// block fails without a message of its own). The caller has checked what
// work_io_queue checks before the window message. work_io_hand_over then
// queues the block's write with no window message of its own, before any
// other transfer is queued; answers as work_io_queue.
int work_io_announce(SortContext* ctx, bool* cancelled);
int32_t work_io_hand_over(SortContext* ctx, RunBlockDescriptor* block, bool cancelled);

// Takes over the outcome of every transfer queued up to `block`'s own
// (every transfer when block is null): waits for them and sets their
// blocks' status, counters and flags, with the messages of a failure.
void work_io_settle(SortContext* ctx, RunBlockDescriptor* block);

// True (once) when the last read of `block` was a data block that the
// helper expanded from `bytes` bytes already.
bool work_io_take_expanded(SortContext* ctx, RunBlockDescriptor* block, uint64_t bytes);

// For tests: requests that start their transfers from now on do each one
// only when its outcome is taken over, not when it is queued, so that code
// touching a block between queuing it and taking it back shows at once
// (a write would carry the touched bytes, a read would not have arrived).
void work_io_defer_transfers(bool on);

// A step the request's thread takes before it queues a transfer or makes a
// work file, and before it reports a transfer that failed (or a block the
// merge found inconsistent). The output write-behind (output_behind.cpp) sets one while a
// block's write is under way on its own helper: the step finishes that
// write first, so that every transfer of the merge, with its window
// message and its counts, comes after the write and the write's window
// message, as it does when the write is made in place. The step answers 0,
// or -1 when the request has failed in it (reported there) or was
// cancelled. One step per thread (the request's thread is the only one
// that queues); fn null removes it.
using WorkIoBeforeTransfer = int (*)(void* arg);
void work_io_set_before_transfer(WorkIoBeforeTransfer fn, void* arg);

// A read queued while the step above is set is handed over at once and
// owes its window message: the step's owner pumps the owed messages, in
// the order the reads were queued, once its own write's window message has
// come (work_io_pay_owed: 0, or -1 when a cancel was seen at one, after
// which the later ones are not pumped and their reads count as not done),
// or, when the request ends there (the write failed, or the filler did),
// lets them go unpumped and not done (work_io_forfeit_owed). A read whose
// message is still owed is taken over only after the step has run. The
// checks work_io_queue makes before a window message are made first: a
// read that fails them takes the step at once, as any transfer.
int work_io_pay_owed(SortContext* ctx);
void work_io_forfeit_owed(SortContext* ctx);

// Takes the step set for this thread, if any, and removes it: 0, or -1 as
// the step answered. work_io_queue and make_work_file begin with it; on -1
// the transfer is not made and its block fails (no message of its own).
// A failed transfer's outcome is taken over after it; on -1 the transfer
// counts as not done (its block fails without a message).
int work_io_before_transfer();

// Settles everything and ends the helper thread (the request's end, or
// before its work memory or work files go away). Safe to call repeatedly.
void work_io_end(SortContext* ctx);
