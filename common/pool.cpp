// Request memory pools: the context block, three pools by lifetime, one limit.
//
// pool_create makes the request's context and its PoolControl as one block
// and fixes the byte limit (DVDBG_MEMSIZE, the caller's size, DRAVO_MEMSIZE,
// else 2^31 - 1). pool_alloc hands out blocks by bumping a pointer: in heap
// mode from the first chunk of the pool that has room, else from a new
// chunk of whole 4096-byte pages; in area mode from one contiguous stretch
// of the caller's area per pool. pool_alloc_most takes as much as one
// allocation can get between two bounds. pool_free releases a pool whole,
// and kind 6 releases the whole heap together with the context. The
// queries report the limit and the counters of the control.
//
// Heap mode ("the private heap") is our own chunk list: small chunks come
// from calloc; chunks of 2 MiB and more are anonymous mappings aligned to
// 2 MiB and advised for transparent huge pages, because the sort area is one
// such chunk and the first touch of its pages is the largest cost of a big
// sort. Every chunk arrives zero-filled. A chunk's size is recorded in its
// own header (taken + free), so any copy of this library can release it.
//
// Worked example (heap mode, empty pool 3): pool_alloc(ctx, 3, 10) rounds
// to 16, finds no chunk, checks remaining >= 16 + 32, takes a 4096-byte
// chunk and counts 48 used bytes; a second pool_alloc(ctx, 3, 10) is served
// from the same chunk and counts 16 more.
//
// Misuse (an unknown kind, or in area mode a request block after sort work)
// is reported as message 43 naming this module, "kzr0malcr", with line 116
// or 117.
//
// Area mode: pools 3 and 4 grow upward behind the context block (pool 3
// first: a request block cannot follow sort work), pool 5 grows downward
// from the top of the area. Area blocks are handed out as they stand.
//
// The pools and the messages (msg.cpp) are one unit, the request runtime:
// a shortage or a misuse is reported through msg_put, and the message
// control lives in pool 3. Each includes the other's header; nothing
// outside common/ sees either half without the other.
#include "common/pool.h"

#include <cstdlib>
#include <cstring>
#include "platform/memory.h"

#include "common/env.h"
#include "common/msg.h"
#include "common/msgnum.h"
#include "dravonix/dvxcommon.h"
#include "platform/environment.h"

namespace {

constexpr int kLineUnknownKind = 116;    // unknown pool kind
constexpr int kLineRequestAfterWork = 117;  // area mode: pool 3 used or freed while pool 4 exists

// Sizes beyond this are refused before any arithmetic can wrap.
constexpr uint64_t kSizeCeiling = uint64_t{1} << 62;

inline CommonContextHeader* header_of(void* context) {
  return static_cast<CommonContextHeader*>(context);
}

inline PoolControl* control_of(void* context) {
  return context != nullptr ? header_of(context)->pool_control : nullptr;
}

inline uint64_t round_up(uint64_t n, uint64_t unit) { return (n + unit - 1) & ~(unit - 1); }

inline bool heap_mode(const PoolControl* pc) { return pc->context_block != nullptr; }

inline bool valid_kind(int kind) { return kind >= POOL_REQUEST && kind <= POOL_TEMP; }

void report_exhausted(void* context) { msg_put(context, RC_POOL_EXHAUSTED, MSG_NO_WORK_AREA, MSGLEVEL_ERROR); }

void report_misuse(void* context, int line) {
  msg_put(context, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr0malcr", line);
}

// --- the private heap: zero-filled chunks from the platform's memory door ---

uint64_t chunk_size(const PoolChunk* chunk) { return chunk->taken + chunk->free_bytes; }

// Releases every chunk of one heap-mode pool and corrects the counters.
void release_heap_pool(PoolControl* pc, int kind) {
  auto* chunk = static_cast<PoolChunk*>(pc->pool_head[kind - POOL_REQUEST]);
  pc->pool_head[kind - POOL_REQUEST] = nullptr;
  while (chunk != nullptr) {
    PoolChunk* next = chunk->next;
    uint64_t whole = chunk_size(chunk);
    pc->used -= chunk->taken;
    pc->remaining += static_cast<int64_t>(chunk->taken);
    pc->held -= whole;
    mem_chunk_put(chunk, whole);
    chunk = next;
  }
}

// The message control and its file name live in pool 3: releasing that pool
// (or the whole heap) takes the control down with it first, so a later
// message cannot write through freed memory.
void drop_message_control(void* context) {
  if (header_of(context)->message_control != nullptr) msg_close(context);
}

// --- memory-size options -------------------------------------------------------

// A KiB count in an environment option: decimal digits only (after blanks
// and tabs when skip_blanks), no sign or trailing characters, within 32
// bits. Returns the limit in bytes (2^31 - 1 from 2,097,152 KiB on), or 0
// when the option is unset or not valid. Values of up to 19 characters
// are read (leading blanks and zeros count); 20 characters or more count as
// unset. env_get_into takes a value only when it leaves a byte to spare
// behind its terminator, hence a buffer of 19 + 2 bytes.
constexpr size_t kMemsizeValueMax = 19;

uint64_t memsize_option(const char* name, bool skip_blanks) {
  char value[kMemsizeValueMax + 2];
  if (env_get_into(name, value, sizeof value) == 0) return 0;
  const char* p = value;
  if (skip_blanks) {
    while (*p == ' ' || *p == '\t') ++p;
  }
  if (*p == '\0') return 0;
  uint64_t kib = 0;
  for (; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return 0;
    kib = kib * 10 + static_cast<uint64_t>(*p - '0');
    if (kib > 0xFFFFFFFFu) return 0;
  }
  if (kib >= 2097152) return POOL_DEFAULT_LIMIT;
  return kib * 1024;
}

// --- allocation --------------------------------------------------------------

void* alloc_heap(void* context, PoolControl* pc, int kind, uint64_t size, bool quiet = false) {
  void*& head = pc->pool_head[kind - POOL_REQUEST];
  for (auto* chunk = static_cast<PoolChunk*>(head); chunk != nullptr; chunk = chunk->next) {
    if (chunk->free_bytes < size) continue;
    uint8_t* block = chunk->next_free;
    chunk->taken += size;
    chunk->next_free += size;
    chunk->free_bytes -= size;
    pc->used += size;
    pc->remaining -= static_cast<int64_t>(size);
    return block;
  }
  uint64_t need = size + POOL_CHUNK_HEADER;
  if (pc->remaining < static_cast<int64_t>(need)) {
    if (!quiet) report_exhausted(context);
    return nullptr;
  }
  uint64_t whole = round_up(need, POOL_PAGE);
  auto* chunk = static_cast<PoolChunk*>(mem_chunk_get(whole));
  if (chunk == nullptr) {
    if (!quiet) {
      report_exhausted(context);
      msg_event_report(header_of(context)->result_code);
    }
    return nullptr;
  }
  uint8_t* block = reinterpret_cast<uint8_t*>(chunk) + POOL_CHUNK_HEADER;
  chunk->next = static_cast<PoolChunk*>(head);
  chunk->taken = need;
  chunk->next_free = block + size;
  chunk->free_bytes = whole - need;
  head = chunk;
  pc->used += need;
  pc->remaining -= static_cast<int64_t>(need);
  pc->held += whole;
  return block;
}

// Bytes of the upward-growing part of the area (context block, pool 3, pool
// 4): everything used but pool 5, which sits at the top.
uint64_t area_upward_end(const PoolControl* pc) {
  auto* temp = static_cast<const AreaPoolHeader*>(pc->pool_head[POOL_TEMP - POOL_REQUEST]);
  return pc->used - (temp != nullptr ? temp->taken : 0);
}

void* alloc_area(void* context, PoolControl* pc, int kind, uint64_t size, bool quiet = false) {
  if (kind == POOL_REQUEST && pc->pool_head[POOL_SORT_WORK - POOL_REQUEST] != nullptr) {
    report_misuse(context, kLineRequestAfterWork);
    return nullptr;
  }
  void*& head = pc->pool_head[kind - POOL_REQUEST];
  auto* pool = static_cast<AreaPoolHeader*>(head);
  uint64_t need = pool != nullptr ? size : size + POOL_AREA_HEADER;
  if (pc->remaining < static_cast<int64_t>(need)) {
    if (!quiet) report_exhausted(context);
    return nullptr;
  }
  auto* base = static_cast<uint8_t*>(pc->area_context);
  uint8_t* block;
  if (kind == POOL_TEMP) {
    if (pool == nullptr) {
      pool = reinterpret_cast<AreaPoolHeader*>(base + pc->limit - POOL_AREA_HEADER);
      pool->taken = POOL_AREA_HEADER;
      pool->next_free = reinterpret_cast<uint8_t*>(pool);
      head = pool;
    }
    block = pool->next_free - size;
    pool->next_free = block;
  } else {
    if (pool == nullptr) {
      // The new pool starts where the upward part ends. (Counting pool 5's
      // bytes here would leave a gap that a later pool 5 could overlap.)
      pool = reinterpret_cast<AreaPoolHeader*>(base + area_upward_end(pc));
      pool->taken = POOL_AREA_HEADER;
      pool->next_free = reinterpret_cast<uint8_t*>(pool) + POOL_AREA_HEADER;
      head = pool;
    }
    block = pool->next_free;
    pool->next_free += size;
  }
  pool->taken += size;
  pc->used += need;
  pc->remaining -= static_cast<int64_t>(need);
  return block;
}

}  // namespace

void* pool_create(void* area, uint64_t size, size_t context_size, int /*reserved*/, int* status) {
  if (area != nullptr && size == 0) {
    if (status != nullptr) *status = RC_BAD_AREA;
    return nullptr;
  }
  const uint64_t block_size = pool_context_block_size(context_size);
  const uint64_t debug_limit = memsize_option("DVDBG_MEMSIZE", true);
  uint64_t limit;
  uint64_t limit_given = 1;
  if (area != nullptr) {
    limit = size;
    if (debug_limit != 0 && debug_limit < limit) limit = debug_limit;
  } else if (debug_limit != 0) {
    limit = debug_limit;
  } else if (size != 0) {
    limit = size;
  } else {
    limit = memsize_option("DRAVO_MEMSIZE", false);
    if (limit == 0) {
      limit = POOL_DEFAULT_LIMIT;
      limit_given = 0;
    }
  }
  if (limit > POOL_DEFAULT_LIMIT) limit = POOL_DEFAULT_LIMIT;

  uint8_t* context;
  if (area != nullptr) {
    uintptr_t start = reinterpret_cast<uintptr_t>(area);
    uint64_t skipped = round_up(start, POOL_ALIGN) - start;
    // The area must hold the whole context block; a smaller one is refused
    // like an area without a size.
    uint64_t real = size > skipped ? (size - skipped) & ~(POOL_ALIGN - 1) : 0;
    if (real < block_size) {
      if (status != nullptr) *status = RC_BAD_AREA;
      return nullptr;
    }
    limit = limit > skipped ? (limit - skipped) & ~(POOL_ALIGN - 1) : 0;
    context = static_cast<uint8_t*>(area) + skipped;
    std::memset(context, 0, block_size);
  } else {
    context = static_cast<uint8_t*>(mem_chunk_get(block_size));
    if (context == nullptr) {
      if (status != nullptr) *status = RC_POOL_EXHAUSTED;
      msg_event_report(RC_POOL_EXHAUSTED);
      return nullptr;
    }
  }

  auto* pc = reinterpret_cast<PoolControl*>(context + block_size - POOL_CONTEXT_EXTRA);
  auto* header = reinterpret_cast<CommonContextHeader*>(context);
  header->pool_control = pc;
  if (area != nullptr) {
    pc->area_context = context;
    pc->held = limit;
  } else {
    pc->context_block = context;
    pc->held = block_size;
    header->heap = context;  // the heap is anchored by the context block
  }
  pc->limit = limit;
  pc->used = block_size;
  pc->remaining = static_cast<int64_t>(limit) - static_cast<int64_t>(block_size);
  pc->free_at_creation = pc->remaining;
  pc->limit_given = limit_given;
  return context;
}

void* pool_alloc_quiet(void* context, int kind, uint64_t size) {
  PoolControl* pc = control_of(context);
  if (pc == nullptr || !valid_kind(kind) || size > kSizeCeiling) return nullptr;
  uint64_t rounded = round_up(size, POOL_ALIGN);
  return heap_mode(pc) ? alloc_heap(context, pc, kind, rounded, true) : alloc_area(context, pc, kind, rounded, true);
}

void* pool_alloc(void* context, int kind, uint64_t size) {
  PoolControl* pc = control_of(context);
  if (pc == nullptr) return nullptr;
  if (!valid_kind(kind)) {
    report_misuse(context, kLineUnknownKind);
    return nullptr;
  }
  if (size > kSizeCeiling) {
    report_exhausted(context);
    return nullptr;
  }
  uint64_t rounded = round_up(size, POOL_ALIGN);
  return heap_mode(pc) ? alloc_heap(context, pc, kind, rounded)
                       : alloc_area(context, pc, kind, rounded);
}

void* pool_alloc_most(void* context, int kind, uint64_t upper, uint64_t lower, uint64_t* size_out) {
  PoolControl* pc = control_of(context);
  if (pc == nullptr) return nullptr;
  int64_t usable = pool_usable(context);
  if (usable < 0) {
    // Heap mode has reported the shortage already.
    if (!heap_mode(pc)) report_exhausted(context);
    return nullptr;
  }
  uint64_t n = static_cast<uint64_t>(usable);
  if (n > upper) {
    n = upper;
  } else if (n < lower) {
    report_exhausted(context);
    return nullptr;
  }
  if (size_out != nullptr) *size_out = n;
  return pool_alloc(context, kind, n);
}

int pool_free(void* context, int kind) {
  PoolControl* pc = control_of(context);
  if (pc == nullptr) return -1;
  if (kind == POOL_DESTROY) {
    if (!heap_mode(pc)) return 0;
    drop_message_control(context);
    for (int k = POOL_REQUEST; k <= POOL_TEMP; ++k) release_heap_pool(pc, k);
    mem_chunk_put(pc->context_block, pc->held);
    return 0;
  }
  if (!valid_kind(kind)) {
    report_misuse(context, kLineUnknownKind);
    return -1;
  }
  void*& head = pc->pool_head[kind - POOL_REQUEST];
  if (head == nullptr) return 0;
  if (heap_mode(pc)) {
    if (kind == POOL_REQUEST) drop_message_control(context);
    release_heap_pool(pc, kind);
    return 0;
  }
  if (kind == POOL_REQUEST && pc->pool_head[POOL_SORT_WORK - POOL_REQUEST] != nullptr) {
    report_misuse(context, kLineRequestAfterWork);
    return -1;
  }
  if (kind == POOL_REQUEST) drop_message_control(context);
  auto* pool = static_cast<AreaPoolHeader*>(head);
  head = nullptr;
  pc->used -= pool->taken;
  pc->remaining += static_cast<int64_t>(pool->taken);
  return 0;
}

uint64_t pool_limit(void* context) {
  PoolControl* pc = control_of(context);
  return pc != nullptr ? pc->limit : 0;
}

int64_t pool_remaining(void* context) {
  PoolControl* pc = control_of(context);
  return pc != nullptr ? pc->free_at_creation : 0;
}

uint64_t pool_used(void* context) {
  PoolControl* pc = control_of(context);
  return pc != nullptr ? pc->used : 0;
}

int pool_limit_given(void* context) {
  PoolControl* pc = control_of(context);
  return pc != nullptr ? static_cast<int>(pc->limit_given) : 0;
}

int64_t pool_usable(void* context) {
  PoolControl* pc = control_of(context);
  if (pc == nullptr) return -1;
  if (!heap_mode(pc)) {
    int64_t usable = pc->remaining;
    for (void* head : pc->pool_head) {
      if (head == nullptr) usable -= static_cast<int64_t>(POOL_AREA_HEADER);
    }
    return usable;
  }
  uint64_t spare = 0;
  for (void* head : pc->pool_head) {
    for (auto* chunk = static_cast<PoolChunk*>(head); chunk != nullptr; chunk = chunk->next) {
      spare += chunk->free_bytes;
    }
  }
  if (pc->remaining < static_cast<int64_t>(spare)) {
    report_exhausted(context);
    return -1;
  }
  // Whole pages that new chunks could still take, less one chunk header each.
  uint64_t pages = (static_cast<uint64_t>(pc->remaining) - spare) / POOL_PAGE;
  return static_cast<int64_t>(pages * (POOL_PAGE - POOL_CHUNK_HEADER));
}
