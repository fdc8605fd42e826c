// Small pool helpers of the request set-up: zeroed blocks, name copies and
// collating-table copies in the request pool (kind 3). Blocks carved from a caller's memory area
// are not cleared by the pool, so the set-up clears what it takes.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/pool.h"

// A zero-filled block of size bytes from pool kind 3, or nullptr after the
// pool has reported the shortage (message 23, result 52).
inline void* setup_alloc_zeroed(void* ctx, uint64_t size) {
  void* block = pool_alloc(ctx, POOL_REQUEST, size);
  if (block != nullptr) std::memset(block, 0, size);
  return block;
}

// A copy of a NUL-terminated name with `spare` zero bytes of room behind its
// terminator, the buffer rounded down from length + 4 to a multiple of 4
// when that holds it; nullptr after a reported shortage.
inline char* setup_copy_name(void* ctx, const char* name, uint64_t spare) {
  const uint64_t length = std::strlen(name);
  uint64_t size = (length + 4) & ~static_cast<uint64_t>(3);
  if (size < length + 1 + spare) size = length + 1 + spare;
  auto* copy = static_cast<char*>(setup_alloc_zeroed(ctx, size));
  if (copy != nullptr) std::memcpy(copy, name, length);
  return copy;
}

// The request's own copy of a caller's 256-byte collating table (the table
// of a "col" key or selection operand, which the caller need not keep);
// nullptr after a reported shortage.
inline const uint8_t* setup_copy_collating_table(void* ctx, const uint8_t* table) {
  constexpr uint64_t kTableBytes = 256;
  auto* copy = static_cast<uint8_t*>(setup_alloc_zeroed(ctx, kTableBytes));
  if (copy != nullptr) std::memcpy(copy, table, kTableBytes);
  return copy;
}

inline uint32_t round_up4(uint32_t n) { return (n + 3u) & ~3u; }
