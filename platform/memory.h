// Zero-filled memory chunks for the request pools.
//
// Small chunks come from the C heap. Large ones (MEM_LARGE_CHUNK and up) are
// anonymous mappings aligned to a huge page and advised for transparent huge
// pages: the sort area is one such chunk, and the first touch of fresh memory
// costs less than half as much with huge pages as with 4 KiB pages.
#pragma once

#include <cstdint>

enum : uint64_t { MEM_LARGE_CHUNK = 2u * 1024u * 1024u, MEM_PAGE = 4096u };

// A zero-filled chunk of at least bytes bytes, or nullptr.
void* mem_chunk_get(uint64_t bytes);

// Releases a chunk taken with mem_chunk_get(bytes) (the same byte count).
void mem_chunk_put(void* chunk, uint64_t bytes);
