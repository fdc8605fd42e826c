// The run index: where every data block of every run lies, by the key of
// its first record.
//
// Run generation finishes data blocks in run order and enters each into
// the raw run index (one entry per block: work file, position, record
// count, bytes on disk, the KeyImage of its first record). At the end of
// input the index is sorted into ascending key order; the merge then reads
// data blocks strictly in index order, always one block ahead, and a block
// is needed as soon as the lowest record in memory is higher than the
// block's first key. Index entries are kept in index blocks on the work
// files, and in memory while they are in use.
//
// Example of a raw index with c = 4 entries per index block and six data
// blocks d1..d6: block A = [link(none), d1, d2, d3], block B = [link(A),
// d4, d5, d6]; B is the top. The sorted index is written highest keys
// first; every later block ends with a link to the block written before
// it, carrying that block's lowest key, so the top block holds the lowest
// keys and the chain of links leads upward through the key range.
//
// Two forms are declared: RunIndexEntry is the fixed on-disk layout (also
// the layout inside an index block in memory, so blocks go to disk as they
// are); RunIndexNode is the in-memory record of the index sort and the
// merge, which adds the chain link and the addresses of the work file and
// the buffer. All on-disk fields are fixed-width and little endian; the
// engine runs on little-endian hosts only, so the fields are stored as
// they stand (see the static_assert below).
//
// What else goes to the work files has no header of its own: a data block
// is written as its data area only, run_geometry.records_per_block SortRecords end
// to end (fewer bytes when compressed, 16-bit little-endian columns); its
// index entry's disk_bytes tells the reader whether it was compressed. An
// index block is written at the full work block size as entries_per_block
// RunIndexEntry records end to end, never compressed. The in-memory
// RunBlockDescriptor in front of a block is never written.
//
// Declarations only: no routine lives here.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

struct WorkFileEntry;
struct RunBlockDescriptor;

static_assert(std::endian::native == std::endian::little,
              "work-file layouts are little endian and written as they stand");

// RunIndexEntry.kind.
enum IndexEntryKind : uint8_t {
  INDEX_DATA = 'd',  // a data block of a run
  INDEX_LINK = 'x',  // a link to an index block
  INDEX_END = 'e',   // the end of an in-memory chain
};

// RunIndexEntry.where.
enum IndexEntryWhere : uint8_t {
  INDEX_ON_DISK = 'u',   // on disk only (the only value written to disk)
  INDEX_WRITTEN = 'w',   // written from memory, write not yet collected
  INDEX_IN_BUFFER = 'r', // read, or being read, into a buffer
};

// On-disk index entry: 32 bytes, then the key image. Its size is
// SortContext.index_entry_size = run_index_entry_size(SortContext.key_image_length).
struct RunIndexEntry {
  uint32_t work_file;   // WorkFileEntry.number of the file holding the block; 0: none
  uint32_t reserved0;   // 0
  uint64_t position;    // byte offset of the block in that work file
  uint8_t kind;         // IndexEntryKind
  uint8_t where;        // IndexEntryWhere ('u' on disk)
  uint16_t reserved1;   // 0
  uint32_t count;       // data block: its records; link: entries of the linked index block
  uint32_t disk_bytes;  // bytes the block occupies on disk (a compressed data block is shorter)
  uint32_t reserved2;   // 0
  uint8_t key[];        // KeyImage of the block's first record (link: of the linked block's first
                        // entry); key_image_length bytes
};
static_assert(sizeof(RunIndexEntry) == 32, "RunIndexEntry head is 32 bytes on disk");
static_assert(offsetof(RunIndexEntry, position) == 8, "RunIndexEntry.position");
static_assert(offsetof(RunIndexEntry, kind) == 16, "RunIndexEntry.kind");
static_assert(offsetof(RunIndexEntry, count) == 20, "RunIndexEntry.count");
static_assert(offsetof(RunIndexEntry, disk_bytes) == 24, "RunIndexEntry.disk_bytes");

// Size of one index entry (SortContext.index_entry_size): the 32-byte head
// and the key image, rounded up to 8 so that every entry of an index block
// keeps its 64-bit position aligned (key images are multiples of 4 only).
inline uint32_t run_index_entry_size(uint32_t key_image_length) {
  return (static_cast<uint32_t>(sizeof(RunIndexEntry)) + key_image_length + 7u) & ~7u;
}

// In-memory entry of the index sort and of the merge: the chain link and
// the resolved addresses, then the entry itself. Node size =
// SortContext.index_node_size (24 + index_entry_size, rounded up to 8).
// During the index sort the chain descends by key and ends in an end entry
// whose key is all 0x00 and whose next is itself; during the merge it
// ascends and its end entry's key is all 0xFF.
struct RunIndexNode {
  RunIndexNode* next;          // next node of the chain or of the free list
  WorkFileEntry* file;         // work file holding the block (resolved from entry.work_file); null: none
  RunBlockDescriptor* block;   // buffer holding the block while it is in memory; null otherwise
  RunIndexEntry entry;         // the fields as on disk, followed by the key
};
static_assert(offsetof(RunIndexNode, entry) == 24, "RunIndexNode: entry after three pointers");

// Bytes of one RunIndexNode whose on-disk entry (head and key) takes
// `entry_size` bytes, rounded up to 8 so that nodes side by side stay
// aligned (SortContext.index_node_size).
inline uint64_t run_index_node_bytes(uint64_t entry_size) {
  return (offsetof(RunIndexNode, entry) + entry_size + 7) & ~uint64_t{7};
}

// Where a raw index block lay after it was read, so that a sorted index
// block can be written in its place (the work files do not grow for the
// index). Chained in SortContext.index_places / free_index_places.
struct IndexBlockPlace {
  IndexBlockPlace* next;  // next place of the list
  WorkFileEntry* file;    // work file of the place
  uint64_t position;      // byte offset in that file
};
static_assert(sizeof(IndexBlockPlace) == 24, "IndexBlockPlace 64-bit layout");
