// Run-block compression: constant 16-bit columns of a full data block are
// stored once and their room carries the last records (run_compress.cpp).
#pragma once

#include <cstdint>

#include "engine/core/storage/record_extent.h"

struct SortContext;

// What the compression of one run needs to know, copied from the context
// so that a block can be compressed or expanded away from it (the work
// I/O helper, work_io.h).
struct RunBlockShape {
  uint64_t records;     // n = run_geometry.records_per_block
  uint16_t mark;        // compress_mark
  RecordExtent extent;  // record length and where its padding lies
};

RunBlockShape run_block_shape(const SortContext* ctx);

// Compresses the block in place; answers the number of bytes to write.
// `size` is not used: the record count and length come from the context.
uint64_t compress_block(SortContext* ctx, uint8_t* data, uint64_t size);

// The two halves of compress_block. compress_plan finds the constant
// columns, marks them in record 1 and answers r, the records the block is
// shortened by (0: written whole, nothing marked); the block is then
// (n - r) x S bytes. compress_apply moves the varying cells of the last r
// records into the constant cells; nothing else may touch the block in
// between.
uint64_t compress_plan(const RunBlockShape& shape, uint8_t* data);
void compress_apply(const RunBlockShape& shape, uint8_t* data, uint64_t r);

// Restores a block read with `bytes_read` bytes in place. 0 restored, the
// byte count itself when the block was stored whole, -1 (message 43) when
// the block is inconsistent.
int64_t kzr0rcmp(SortContext* ctx, uint8_t* data, uint64_t bytes_read);

// kzr0rcmp without the context: EXPAND_WHOLE, EXPAND_RESTORED or
// EXPAND_INCONSISTENT (the block untouched, nothing reported).
enum { EXPAND_INCONSISTENT = -1, EXPAND_RESTORED = 0, EXPAND_WHOLE = 1 };
int expand_block(const RunBlockShape& shape, uint8_t* data, uint64_t bytes_read);
