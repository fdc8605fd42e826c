// Storage preparation of a sort (storage_prep.cpp).
//
// kzr7spre divides the request's memory before the first input block of a
// sort is read: input/output buffers, the work block size, the sort area of
// fixed-size slots; kzr1sprg (sort_setup.h, called right after it) allocates
// the per-run buffers and fills every per-record routine slot once.
#pragma once

#include <cstdint>

struct SortContext;
struct RunBlockDescriptor;
struct SortSlot;

// Bytes from one slot of the sort area to the next: the 8-byte link word and
// one SortRecord, rounded up to 8 so that every link word stays aligned.
uint64_t sort_slot_stride(const SortContext* ctx);

// Sizes and allocates the buffers (kzr1sprg follows). Returns the first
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

