// Storage preparation and the sort run set-up (sort function).
//
// kzr7spre divides the request's memory before the first input block of a
// sort is read: input/output buffers, the work block size, the sort area of
// fixed-size slots; kzr1sprg (called inside it) allocates the per-run
// buffers and fills every per-record routine slot once. The in-core output
// fillers deliver the sorted records straight from the sort area when the
// whole input stayed in memory.
#pragma once

#include <cstdint>

struct SortContext;
struct RunBlockDescriptor;
struct SortSlot;

// Bytes from one slot of the sort area to the next: the 8-byte link word and
// one SortRecord, rounded up to 8 so that every link word stays aligned.
uint64_t sort_slot_stride(const SortContext* ctx);

// Sizes and allocates the buffers, then runs kzr1sprg. Returns the first
// input buffer (state 'r', not on the free list), or null after a failure
// (reported where there is something to report).
RunBlockDescriptor* kzr7spre(SortContext* ctx);

// Buffer size (descriptor included, padded to 4) that holds one record on
// each side: fixed R and O, variable R + 4 and O + 4, text 2R (a line may
// be carried over) and O. With `floor` at least one mebibyte of data.
uint64_t buffer_size_for_records(const SortContext* ctx, bool floor);

// Sets the input and output data sizes of a buffer of `size` bytes
// (descriptor included). Returns `size`, or 0 when such a buffer cannot hold
// one record.
uint64_t set_block_sizes(SortContext* ctx, uint64_t size);

// Makes `d` the descriptor of a fresh, empty buffer whose data area of
// `capacity` bytes starts at `data`: every other field zero, state free.
// Used for every buffer and block the set-ups carve from their memory.
void lay_out_block(RunBlockDescriptor* d, uint8_t* data, uint64_t capacity);

// Allocates the Micro Focus work area shared by every file group when an
// output is a Micro Focus file. 0, or -1 when it cannot be allocated.
int alloc_mf_work_area(SortContext* ctx);

// The sort run set-up: per-run buffers, the sort area and the routine slots.
// 0, or -1 after a reported failure.
int kzr1sprg(SortContext* ctx);

// Run length control of run generation for n slots and b records per work
// block: n - (b + 1 - b*b/n), in integer arithmetic, clamped to [1, n-1] (the
// unclamped value leaves that range when b is large against n).
uint32_t next_run_limit_for(uint64_t n, uint64_t records_per_block);

// In-core output fillers (output_block_proc of a sort whose whole input
// stayed in memory and that needs no equal-key handling). Each fills `block`
// from its data start with the next records of slot_pointers, in order, and
// returns it with record count, current position and end of data set;
// status -1 after a failed restore.
RunBlockDescriptor* fill_output_block_fixed(SortContext* ctx, RunBlockDescriptor* block);
RunBlockDescriptor* fill_output_block_variable(SortContext* ctx, RunBlockDescriptor* block);
RunBlockDescriptor* fill_output_block_other(SortContext* ctx, RunBlockDescriptor* block);
