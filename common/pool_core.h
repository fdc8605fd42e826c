// The request memory pools themselves: pools by lifetime class, over a
// private heap or a memory area supplied by the caller, under one byte
// limit. The context and the pool control are one block; nothing is freed
// block by block.
//
// Pool kinds: 3 request, 4 sort work, 5 temporary; kind 6 (release only)
// destroys the heap together with the context. Every size handed out is
// rounded up to a multiple of 8 (pointer alignment).
//
// This floor reports nothing: each call answers a PoolStatus, and the
// entries most code calls (pool.h) turn a status into the message. The
// message control lives in pool 3 and is made through this floor, so the
// messages stand on the pools and never the other way round.
//
//   pool_make           the context and its pools (status in a result code)
//   pool_take           a block of a pool
//   pool_take_most      as much as one block can take between two bounds
//   pool_release_check  whether a release is allowed, and whether pool 3's
//                       blocks go with it
//   pool_release        releases a pool whole, or (6) the heap and context
//   pool_spare          the largest single block that can still be taken
//   pool_limit, pool_remaining, pool_used, pool_limit_given
//                       the limit and the counters of the control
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

// What a pool call met. The entries of pool.h report each one that is not
// POOL_OK or POOL_NO_CONTEXT as a message (msg.h: msg_put_pool_status).
enum PoolStatus : int {
  POOL_OK = 0,
  POOL_NO_CONTEXT = 1,            // the context has no pools: nothing was done, nothing to report
  POOL_SHORT = 2,                 // the limit leaves no room: message 23, result 52
  POOL_SYSTEM_SHORT = 3,          // the system gave no memory for a chunk: message 23, result 52, and the event
  POOL_UNKNOWN_KIND = 4,          // misuse, an unknown pool kind: message 43 (line 116), result 250
  POOL_REQUEST_AFTER_WORK = 5,    // misuse, area mode: pool 3 used or freed while pool 4 exists: message 43 (line 117)
};

// Creates the zero-filled context of context_size bytes and its pools.
// Returns the context or nullptr with 53 (area without size, or an area too
// small for the context block) or 52 (the system gave no memory for the
// context block) in *status.
void* pool_make(void* area, uint64_t size, size_t context_size, int* status);

// A block of at least size bytes from pool kind (3, 4, 5), or nullptr with
// the reason in *status (POOL_OK on success; status may be nullptr). Heap
// blocks are zero-filled, area blocks are not. A size of 0 gives a valid
// empty block. A failure changes nothing.
void* pool_take(void* context, int kind, uint64_t size, PoolStatus* status);

// As much as one block can take, at most upper and at least lower bytes;
// the size taken goes to *size_out. nullptr with POOL_SHORT when not even
// lower bytes can be had, or pool_take's status.
void* pool_take_most(void* context, int kind, uint64_t upper, uint64_t lower, uint64_t* size_out,
                     PoolStatus* status);

// Whether pool_release(context, kind) is allowed (POOL_OK), and whether it
// takes pool 3's memory with it (*takes_request): a release of pool 3 that
// has blocks, or the destruction of a heap.
PoolStatus pool_release_check(void* context, int kind, bool* takes_request);

// Releases pool kind 3, 4 or 5 whole, or with 6 destroys heap and context
// (in area mode 6 releases nothing: the area is the caller's). POOL_OK, or
// the status of pool_release_check, and then nothing is released.
PoolStatus pool_release(void* context, int kind);

// The largest single block that can still be taken (negative in area mode
// when even the pool headers no longer fit), or -1 with POOL_SHORT in
// heap mode when the chunks hold more spare bytes than the limit leaves.
int64_t pool_spare(void* context, PoolStatus* status);

uint64_t pool_limit(void* context);       // the byte limit
int64_t pool_remaining(void* context);    // free bytes at creation (limit - context block)
uint64_t pool_used(void* context);        // used bytes
int pool_limit_given(void* context);      // 1 when a limit was set

