// SortContext concern: runs, work files and the run index.
//
// Owner: run generation (kzr1main switching to kzr1rton), the work-file
// layer (prepare_work, make_work_file, the positioned transfers, the
// completion list) and the end of input with the run index (kzr2eodc,
// kzr2idx1, kzr2idx2). The published work_phase (1 runs, 2 index sort,
// 3 merge) belongs to this concern too. Work-file locations come from the
// caller (names) or the environment (folders) and are kept here.
//
// Declarations only: no routine lives here.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"
#include "engine/context/run_geometry.h"
#include "engine/context/run_index.h"
#include "engine/context/sort_slot.h"
#include "engine/context/work_file.h"

struct RunFields {
  // --- Run generation (kzr1main, kzr1rton, kzr2teod) ---
  uint8_t runs_started;            // 1: run generation has begun (0: the input stayed in memory)
  uint8_t index_overflowed;        // 1: the index sort's entry pool ran short and second-level blocks were
                                   // written (kzr2idx1)
  uint32_t next_run_count;         // records waiting in the next-run list
  uint32_t next_run_limit;         // the count at which a run ends: n - (b + 1 - b*b/n), clamped to [1, n-1]
  uint32_t records_per_work_block; // work_block_size / sort_record_length (set-up; not written after it)
  RunGeometry run_geometry;        // the blocks of the runs, their index and their merge: the set-up's work
                                   // block (kzr1sprg), the parts' smaller blocks from run_parts_start on
  uint64_t run_count;              // runs made (the in-memory sort counts as one)
  uint64_t run_blocks_written;     // full data blocks handed to the work files
  SortSlot* next_run_list;         // head of the next-run list (chained through the slot links)
  RunBlockDescriptor* run_block;   // the data block being filled; its current record is the one written last

  // --- Work blocks (kzr7tmpp, kzr0gbuf, kzr0gbf1) ---
  RunBlockDescriptor* free_work_blocks;      // free list of the work block pool (pool 4)
  RunBlockDescriptor* completed_blocks;      // completion list: transfers done, in the order they were done
  RunBlockDescriptor* completed_blocks_last; // its last block, so that appending does not walk the list
  struct Executor* executor;       // the request's helper threads (core/helpers/executor.h); null until
                                   // the first helper job and after exec_end
  struct WorkIo* work_io;          // the transfers queued and not yet taken over (core/workfiles/work_io.h); null
                                   // until the first transfer and after work_io_end
  struct AreaPrefault* area_prefault;  // the fault-in of the sort area (core/storage/area_prefault.h); null
                                       // when none runs
  struct OutcomeBarrier* outcome_barrier;  // the output write-behind's barrier (core/helpers/outcome_barrier.h);
                                           // null until the write-behind first runs and after barrier_end
  struct RunParts* run_parts;      // a run generation divided into parts (core/rungen/run_parts.h), in sort-work
                                   // memory; null when run generation is not divided or has ended
  uint8_t* parts_memory;           // the parts' blocks and staging, taken in one piece at the division (sort-work
                                   // memory); null before
  uint64_t parts_memory_left;      // bytes of it not yet handed out
  struct PartRuns* part_runs;      // where the parts' runs lie (context/part_runs.h), outside the pools; null when
                                   // runs were not made in parts, or once freed
  struct PartMerge* part_merge;    // the merge of the parts' runs (core/merge/part_merge.h); null when none runs

  // --- Work-file locations (parameter checks, environment catalogue) ---
  uint8_t work_file_source;        // WorkFileSource 0 system folder, 'd' folders, 'p' caller's names
  uint32_t work_file_count;        // caller's work-file names
  uint32_t next_work_file_name;    // index of the next name to try
  uint32_t work_directory_count;   // work folders
  uint32_t next_work_directory;    // index of the next folder to try (round robin)
  char** work_file_names;          // the caller's work-file names (an entry may be null), pool 3
  char** work_directories;         // the work folders (an entry becomes null when found unusable), pool 3
  uint32_t* work_location_full;    // one flag per name or folder (or one for the system folder): a write
                                   // there met a full disk, so it gets no new work file

  // --- Work files (prepare_work, make_work_file, remove_work_files) ---
  uint8_t work_files_in_use;       // 1 from prepare_work until the merge has removed the files
  uint8_t work_files_ready;        // 1 once the first work files exist
  uint32_t work_files_created;     // work files created (message 1070)
  WorkFileEntry* work_file_ring;   // the newest work file; the ring runs to older ones
  WorkFileEntry* work_file_last;   // the oldest work file (points back to the newest)
  WorkFileEntry* work_file_current;  // the file that received the last block
  uint8_t* work_file_area;         // next free byte of the area for entries and generated paths (pool 3)
  uint64_t work_file_area_left;    // bytes left in that area

  // --- Run index (append_index_entry, kzr0tep1, kzr2idx1, kzr2idx2; the merge uses the chain) ---
  uint32_t index_entry_size;       // bytes of one on-disk index entry: 32 + key_image_length
  uint32_t index_node_size;        // bytes of one in-memory RunIndexNode (entry + 24, rounded up to 8)
  uint32_t index_entries_per_block;  // index entries one work block holds (at least 2; set-up; the runs'
                                     // blocks are run_geometry's)
  uint32_t top_index_count;        // entries of the top block of the index
  uint64_t index_entry_count;      // data entries of the raw index
  uint64_t top_index_position;     // byte offset of the top index block in its work file
  WorkFileEntry* top_index_file;   // work file of the top index block
  RunBlockDescriptor* index_block; // the raw index block being filled
  RunBlockDescriptor* index_read_block;  // the raw index block being read by the index sort
  RunIndexNode* index_chain;       // head of the in-memory chain (merge: ascending; index sort: the end entry,
                                   // the chain itself being kept in index_heap)
  RunIndexNode* index_end;         // the chain's end entry (next = itself)
  RunIndexNode* free_index_entries;  // free nodes of the entry pool
  uint64_t index_chain_count;      // nodes in the chain, end entry included
  uint64_t index_pool_size;        // nodes of the entry pool (merge: run_geometry.index_entries_per_block + 6)
  uint64_t index_overflow_writes;  // second-level index blocks written by kzr2idx1
  uint64_t index_overflow_rewrites;  // second-level index blocks written by kzr2idx2
  IndexBlockPlace* index_places;   // places of raw index blocks free for sorted blocks
  IndexBlockPlace* free_index_places;  // place records not in use

  // --- Index sort in memory (kzr2eodc sizes it; kzr2idx1, kzr2idx2) ---
  uint8_t* index_pool;             // the entry pool: index_pool_size nodes of index_node_size bytes (node 0
                                   // is the end entry), then the stamps, the heap, the scratch block and
                                   // the places
  RunIndexNode** index_heap;       // the chain of the index sort as a binary heap of node addresses
                                   // (kzr2idx1: lowest in chain order on top; kzr2idx2: the chain head)
  uint64_t index_heap_count;       // nodes in index_heap (the chain without its end entry)
  uint64_t free_index_count;       // nodes on free_index_entries
  uint64_t* index_stamps;          // one insertion number per pool node: among equal keys the chain of the
                                   // index sort puts the later insertion first
  uint64_t index_stamp;            // the next insertion number to give
  uint8_t* index_scratch;          // run_geometry.index_entries_per_block on-disk entries: a second-level block being
                                   // assembled before it replaces the block just read
};
