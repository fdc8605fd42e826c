// Zero-filled memory chunks and page population: see memory.h.
#include "platform/memory.h"

#include <cstdlib>
#include <sys/mman.h>

namespace {
inline uint64_t round_up(uint64_t n, uint64_t unit) { return (n + unit - 1) & ~(unit - 1); }
}  // namespace

void* mem_chunk_get(uint64_t bytes) {
  if (bytes < MEM_LARGE_CHUNK) return std::calloc(1, bytes);
  bytes = round_up(bytes, MEM_PAGE);
  // Map one huge page more than needed and trim both ends, so that the chunk
  // starts on a huge-page boundary.
  size_t span = bytes + MEM_LARGE_CHUNK;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  uintptr_t aligned = round_up(start, MEM_LARGE_CHUNK);
  size_t lead = aligned - start;
  size_t tail = span - lead - bytes;
  if (lead != 0) munmap(raw, lead);
  if (tail != 0) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void mem_chunk_put(void* chunk, uint64_t bytes) {
  if (chunk == nullptr) return;
  if (bytes < MEM_LARGE_CHUNK) {
    std::free(chunk);
  } else {
    munmap(chunk, round_up(bytes, MEM_PAGE));
  }
}

bool mem_populate_write(void* start, uint64_t bytes) {
#ifdef MADV_POPULATE_WRITE
  constexpr int kPopulate = MADV_POPULATE_WRITE;
#else
  constexpr int kPopulate = 23;  // the Linux value, for older headers
#endif
  if (bytes == 0) return true;
  const auto first = reinterpret_cast<uintptr_t>(start) & ~uintptr_t{MEM_PAGE - 1};
  const auto end = reinterpret_cast<uintptr_t>(start) + bytes;
  return madvise(reinterpret_cast<void*>(first), end - first, kPopulate) == 0;
}
