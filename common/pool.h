// The request memory pools as the suite calls them: each call of the pools
// (pool_core.h) whose status is a shortage or a misuse is reported here, as
// message 23 (result 52) or message 43 (result 250, module "kzr0malcr",
// line 116 or 117), so a caller only tests for nullptr or -1.
//
// The records, the pool kinds and the queries are pool_core.h's; this
// header brings them along. The messages themselves allocate through
// pool_core.h and never through these entries, so no message is ever put
// from inside the making of the message control.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/pool_core.h"

// Creates the zero-filled context of context_size bytes and its pools.
// Returns the context or nullptr with 53 (area without size, or an area too
// small for the context block) or 52 (no memory for the context block; an
// event is written as for result 52) in *status.
void* pool_create(void* area, uint64_t size, size_t context_size, int reserved, int* status);

// A block of at least size bytes from pool kind (3, 4, 5), or nullptr after
// message 23 / result 52 (exhausted) or message 43 / result 250 (misuse).
// Heap blocks are zero-filled, area blocks are not. A size of 0 gives a
// valid empty block.
void* pool_alloc(void* context, int kind, uint64_t size);

// As pool_alloc, but a shortage (nullptr) is not reported: for a caller
// that has another way when the memory is not there. A misuse still is.
void* pool_alloc_quiet(void* context, int kind, uint64_t size);

// As much as one allocation can take, at most upper and at least lower
// bytes; the size taken goes to *size_out. nullptr after message 23.
void* pool_alloc_most(void* context, int kind, uint64_t upper, uint64_t lower, uint64_t* size_out);

// Releases pool kind 3, 4 or 5 whole, or with 6 destroys heap and context.
// A release that takes pool 3's memory closes the message control in it
// first, so a later message cannot write through freed memory. 0, or -1
// on misuse (message 43).
int pool_free(void* context, int kind);

// Largest single allocation that can still succeed, or -1 after message 23.
int64_t pool_usable(void* context);
