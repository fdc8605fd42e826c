// Zero-filled memory chunks for the request pools, and bringing their pages
// in ahead of use.
//
// Small chunks come from the C heap. Large ones (MEM_LARGE_CHUNK and up) are
// anonymous mappings aligned to a huge page and advised for transparent huge
// pages: the sort area is one such chunk, and the first touch of fresh memory
// costs less than half as much with huge pages as with 4 KiB pages.
//
//   mem_populate_write  has the system populate the pages of a range for
//                       writing (MADV_POPULATE_WRITE) without writing a
//                       byte of them, so that the clearing of fresh pages
//                       happens now, on the calling thread, and not at the
//                       first write.
#pragma once

#include <cstdint>

enum : uint64_t { MEM_LARGE_CHUNK = 2u * 1024u * 1024u, MEM_PAGE = 4096u };

// A zero-filled chunk of at least bytes bytes, or nullptr.
void* mem_chunk_get(uint64_t bytes);

// Releases a chunk taken with mem_chunk_get(bytes) (the same byte count).
void mem_chunk_put(void* chunk, uint64_t bytes);

// Populates the pages that hold [start, start + bytes) for writing, from
// the page that holds start: their contents stay as they are (fresh pages
// read as zeros). true, also for an empty range; false when the system
// refuses (a kernel without the call, memory that cannot be written).
bool mem_populate_write(void* start, uint64_t bytes);
