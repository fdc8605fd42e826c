// Request memory pools by lifetime class, over a private heap or a memory
// area supplied by the caller, under one byte limit. The context and the
// pool control are one block; nothing is freed block by block.
//
// Pool kinds: 3 request, 4 sort work, 5 temporary; kind 6 (pool_free only)
// destroys the heap together with the context. Every size handed out is
// rounded up to a multiple of 8 (pointer alignment).
//
// The records below are shared by every deliverable's copy of this library:
// a plug-in allocates in the engine's pools through its own copy, working on
// the engine's context.
#pragma once

#include <cstddef>
#include <cstdint>

enum { POOL_REQUEST = 3, POOL_SORT_WORK = 4, POOL_TEMP = 5, POOL_DESTROY = 6 };

// Byte figures of the 64-bit layout.
constexpr uint64_t POOL_ALIGN = 8;               // every block size and address is a multiple of this
constexpr uint64_t POOL_PAGE = 4096;             // heap chunks are whole pages of this size
constexpr uint64_t POOL_CHUNK_HEADER = 32;       // PoolChunk in front of each heap chunk
constexpr uint64_t POOL_AREA_HEADER = 16;        // AreaPoolHeader in front of each area pool
constexpr uint64_t POOL_CONTEXT_EXTRA = 128;     // PoolControl (88) plus 40 spare bytes behind the context
constexpr uint64_t POOL_DEFAULT_LIMIT = 0x7FFFFFFF;  // 2^31 - 1: the default and the highest limit
// chunks of MEM_LARGE_CHUNK (2 MiB) and more are huge-page mappings (platform/memory.h)

// The size of the context block for a context of context_size bytes: the
// context (rounded up to 8 so the control behind it is aligned), then the
// PoolControl and its spare. The whole block counts as used from the start.
constexpr uint64_t pool_context_block_size(size_t context_size) {
  return ((static_cast<uint64_t>(context_size) + POOL_ALIGN - 1) & ~(POOL_ALIGN - 1)) + POOL_CONTEXT_EXTRA;
}

// Control record of a context's pools; lives right behind the context.
struct PoolControl {
  void* context_block;      // heap mode: the context block (freed last); nullptr in area mode
  void* area_context;       // area mode: the context (caller's area rounded up to 8); nullptr in heap mode
  uint64_t limit;           // byte limit (area mode: usable size of the area)
  void* pool_head[3];       // kinds 3, 4, 5: newest PoolChunk (heap) or the AreaPoolHeader (area); nullptr when empty
  uint64_t used;            // bytes: context block, every block handed out, every chunk or pool header
  int64_t remaining;        // bytes: limit - used (may go below 0)
  uint64_t held;            // heap mode: bytes held (context block + whole chunks); area mode: the limit
  int64_t free_at_creation; // bytes: limit - context block; never changes
  uint64_t limit_given;     // 1 when the limit came from the caller or an option, 0 for the default
};
static_assert(sizeof(PoolControl) == 88, "PoolControl size");
static_assert(offsetof(PoolControl, limit) == 16, "PoolControl.limit");
static_assert(offsetof(PoolControl, pool_head) == 24, "PoolControl.pool_head");
static_assert(offsetof(PoolControl, used) == 48, "PoolControl.used");
static_assert(offsetof(PoolControl, remaining) == 56, "PoolControl.remaining");
static_assert(offsetof(PoolControl, held) == 64, "PoolControl.held");
static_assert(offsetof(PoolControl, free_at_creation) == 72, "PoolControl.free_at_creation");
static_assert(offsetof(PoolControl, limit_given) == 80, "PoolControl.limit_given");
static_assert(sizeof(PoolControl) <= POOL_CONTEXT_EXTRA, "PoolControl fits behind the context");

// Header at the start of each heap chunk (whole pages, zero-filled). The
// chunk's size is taken + free_bytes.
struct PoolChunk {
  PoolChunk* next;          // next (older) chunk of the same pool
  uint64_t taken;           // bytes taken in this chunk, header included
  uint8_t* next_free;       // next free byte
  uint64_t free_bytes;      // free bytes left in the chunk
};
static_assert(sizeof(PoolChunk) == POOL_CHUNK_HEADER, "PoolChunk size");

// Header of one pool in a caller's area. Pools 3 and 4 grow upward behind
// what is already used; pool 5 grows downward from the top of the area, its
// header in the area's last 16 bytes.
struct AreaPoolHeader {
  uint64_t taken;           // bytes taken by the pool, header included
  uint8_t* next_free;       // pools 3, 4: next free byte; pool 5: lowest byte handed out
};
static_assert(sizeof(AreaPoolHeader) == POOL_AREA_HEADER, "AreaPoolHeader size");

// Creates the zero-filled context of context_size bytes and its pools.
// Returns the context or nullptr with 53 (area without size, or an area too
// small for the context block) or 52 (no memory for the context block) in
// *status.
void* pool_create(void* area, uint64_t size, size_t context_size, int reserved, int* status);

// A block of at least size bytes from pool kind (3, 4, 5), or nullptr after
// message 23 / result 52 (exhausted) or message 43 / result 250 (misuse).
// Heap blocks are zero-filled, area blocks are not. A size of 0 gives a
// valid empty block.
void* pool_alloc(void* context, int kind, uint64_t size);

// As pool_alloc, but a refusal (nullptr) is not reported: for a caller
// that has another way when the memory is not there.
void* pool_alloc_quiet(void* context, int kind, uint64_t size);

// As much as one allocation can take, at most upper and at least lower
// bytes; the size taken goes to *size_out. nullptr after message 23.
void* pool_alloc_most(void* context, int kind, uint64_t upper, uint64_t lower, uint64_t* size_out);

// Releases pool kind 3, 4 or 5 whole, or with 6 destroys heap and context.
// 0, or -1 on misuse (message 43).
int pool_free(void* context, int kind);

uint64_t pool_limit(void* context);       // the byte limit
int64_t pool_remaining(void* context);    // free bytes at creation (limit - context block)
uint64_t pool_used(void* context);        // used bytes
int pool_limit_given(void* context);      // 1 when a limit was set
int64_t pool_usable(void* context);       // largest single allocation that can still succeed, or -1
