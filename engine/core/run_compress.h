// Run-block compression: constant 16-bit columns of a full data block are
// stored once and their room carries the last records (run_compress.cpp).
#pragma once

#include <cstdint>

struct SortContext;

// Compresses the block in place; answers the number of bytes to write.
// `size` is not used: the record count and length come from the context.
uint64_t compress_block(SortContext* ctx, uint8_t* data, uint64_t size);

// Restores a block read with `bytes_read` bytes in place. 0 restored, the
// byte count itself when the block was stored whole, -1 (message 43) when
// the block is inconsistent.
int64_t kzr0rcmp(SortContext* ctx, uint8_t* data, uint64_t bytes_read);
