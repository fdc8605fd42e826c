// The records of a run generation divided into parts (run_parts.cpp, the
// request's thread; run_part_job.cpp, a part's own work on a helper).
// Internal to the two.
//
// Who touches what. A part's tree, slots, run blocks and lists belong to
// its job while the job is posted, and to the request's thread once it has
// waited for the job (the executor's lock orders the two); the request's
// thread never posts a part's next job before the last one is back, so a
// part has at most one job at a time. The staging segments are written by
// the request's thread and only read by jobs; a segment is filled again
// only after every job that reads it is back. What a job does shows
// nowhere: it compares, copies and compresses records; the blocks it
// finishes are placed, written, counted and indexed by the request's
// thread, which also makes every report.
#pragma once

#include <cstdint>

#include "engine/context/part_runs.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/executor.h"
#include "engine/core/storage/record_extent.h"

constexpr uint32_t kMostParts = kRunPartsMost;  // parts of the sort area (a fixed number: see run_parts.cpp)
constexpr uint32_t kPartBlocks = 6;     // run blocks per part: one being filled, the rest for writes on their way
constexpr uint32_t kSegments = 2;       // staging segments: one being filled while the parts take the other
constexpr uint64_t kSegmentBytes = 512ull << 10;  // bytes of one staging segment

// One run block of a part and what the part knows of it.
struct PartBlock {
  RunBlockDescriptor block;  // the work block (its data area follows the part blocks' headers)
  PartBlock* next_free;      // the part's free list
  uint64_t run;              // the part's run the block belongs to (0-based)
};

// The jobs a part does.
enum PartJobKind : uint8_t {
  PART_JOB_BUILD = 1,    // the first tree, over the part's slots
  PART_JOB_RECORDS = 2,  // the staged records listed for it in a segment
  PART_JOB_DRAIN = 3,    // end of input: at most `drain_budget` records of the tree and the next-run list
};

// Where the end of input has got to in a part (PART_JOB_DRAIN).
enum PartDrainState : uint8_t {
  DRAIN_TREE = 0,      // the tree's records of the current run go out
  DRAIN_NEXT_RUN = 1,  // the waiting records, as the last run
  DRAIN_DONE = 2,      // every record is out, the last block finished
};

struct RunParts;

struct RunPart {
  HelperJob job;                 // the part's one job
  RunParts* parts;               // the whole
  uint32_t number;               // 0-based, in key order
  // the replacement tree over the part's slots
  SortKeyEntry* tree;            // `slots` entries of SortContext.slot_keys
  uint64_t slots;                // slots of the part (fixed from the first full area on)
  uint64_t next_run_limit;       // next-run list length that ends a run
  SortSlot* first_slot;          // the part's first slot: its slots lie end to end from here
  SortSlot* next_run_list;       // records waiting for the next run (chained through the link words)
  uint64_t next_run_count;       // their number
  uint64_t runs;                 // runs begun; the current run is runs - 1
  // run blocks
  PartBlock* block;              // the block being filled: its current record is the one written last
  PartBlock* free_blocks;        // free blocks
  uint32_t free_count;           // their number
  PartBlock* done[kPartBlocks];  // blocks the job finished, in order, for the request's thread
  uint32_t done_count;
  PartBlock* writing[kPartBlocks];  // blocks whose writes are queued, oldest first (request's thread)
  uint32_t writing_first;        // ring of writes: first index and count
  uint32_t writing_count;
  // the job's input
  uint8_t kind;                  // PartJobKind of the job posted last
  const uint8_t* segment;        // PART_JOB_RECORDS: the segment's first staged record
  const uint32_t* list;          // and the indexes of this part's records in it, in input order
  uint32_t list_count;
  uint32_t segment_number;       // the segment the last records job reads (kSegments: none)
  uint8_t drain_state;           // PartDrainState
  uint64_t drain_left;           // DRAIN_TREE / DRAIN_NEXT_RUN: winners still to write of that stage
  uint64_t drain_budget;         // PART_JOB_DRAIN: records it may write this time
  bool failed;                   // the job met a tree without a winner (a logic fault the request reports)
};

// One staging segment: records put by the request's thread in input order,
// each with the part it goes to.
struct StageSegment {
  uint8_t* records;   // `capacity` records, `stride` bytes apart
  uint8_t* route;     // the part of each record
  uint32_t* lists;    // the records' indexes sorted by part (filled at the hand-over)
  uint32_t count;     // records staged
  uint32_t per_part[kMostParts];  // records staged for each part
};

struct RunParts {
  SortContext* ctx;
  uint32_t count;                 // parts
  uint32_t kil;                   // key image length
  uint32_t split_offset;          // splitters and routing compare images from this byte (past the sequence keys)
  uint32_t split_length;          // over this many bytes (0: every record goes to part 0)
  uint8_t* splitters;             // count - 1 images, ascending: part k takes [splitter k-1, splitter k)
  RecordExtent extent;            // the run's record shape
  uint64_t record_length;         // sort record length S
  uint64_t block_records;         // records of a part's run block
  uint64_t slot_last;             // byte offset of a slot's last byte (cache requests)
  uint64_t part_share;            // records of one part a segment may hold (its blocks can take them)
  StageSegment segments[kSegments];
  uint32_t filling;               // the segment being filled
  uint64_t stride;                // bytes between staged records
  uint64_t capacity;              // records a segment holds
  RunPart part[kMostParts];
};

// A part's job (HelperJob work; arg the RunPart).
void run_part_job(void* arg);

// The code of message 43 for a job that failed (RunPart.failed): 45 for a
// drain that found its tree short ("kzr2teod"), else 31 ("kzr1rton").
int run_part_fault_code(const RunPart& p);

// The next free block of a part, empty and in use. REQUIRES: one is free.
PartBlock* part_take_block(RunPart& p);
