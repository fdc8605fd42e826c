// Run blocks compressed on a helper behind run generation
// (run_write_behind.cpp).
#pragma once

struct SortContext;
struct RunBlockDescriptor;
struct WorkFileEntry;

// A run block write_run_block is given may be compressed behind: run
// generation is under way (runs_started), compression is on and a helper
// lane with a thread of its own is there (opened at the first call).
bool run_write_behind_ready(SortContext* ctx);

// The rest of write_run_block for such a block (its count taken): the next
// work file in turn is taken and the write's window message pumped now, as
// write_run_block has them; the compression goes to the helper and the
// block's place and write follow at run_write_behind_settle. A block whose
// place could depend on its size, or whose write could fail work_io_queue's
// checks, is compressed and written in place instead. 0 / -1 as
// write_run_block.
int run_write_behind(SortContext* ctx, RunBlockDescriptor* block);

// Waits for the block being compressed, if any, places it at the end of its
// file and queues its write (no window message: it was pumped). Called
// before anything else is placed, queued or taken back, and before the
// work files or the work blocks' memory go away.
void run_write_behind_settle(SortContext* ctx);

// True when `block` is the block being compressed.
bool run_write_behind_holds(const SortContext* ctx, const RunBlockDescriptor* block);

// Settles and ends the helper (the end of the request). Safe to call
// repeatedly.
void run_write_behind_end(SortContext* ctx);
