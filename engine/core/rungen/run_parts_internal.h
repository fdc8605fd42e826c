// The records of a run generation divided into parts (run_parts.cpp, the
// request's thread; run_part_job.cpp, a part's own work on a helper).
// Internal to the two.
//
// Who touches what. A part has at most one job posted at a time
// (`scheduled`). Its tree, slots, current block and reserve belong to that
// job while it is posted, and to the request's thread once the job has
// ended and the thread has waited for it (the executor's lock orders the
// two). The part's mailbox of lists, its finished and free blocks and its
// flags are shared: each side touches them only under the part's lock, a
// few times per block. The staging segments are written by the request's
// thread and only read by jobs; a segment is filled again only once every
// list in it has been taken (its `pending` count is 0). What a job does
// shows nowhere: it compares, copies and compresses records; the blocks it
// finishes are placed, written, counted and indexed by the request's
// thread, which also makes every report.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/context/part_runs.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/executor.h"
#include "engine/core/storage/record_extent.h"
#include "platform/threads.h"

constexpr uint32_t kMostParts = kRunPartsMost;  // parts of the sort area (a fixed number: see run_parts.cpp)
constexpr uint32_t kPartBlocks = 8;     // run blocks per part: one being filled, the rest for writes on their way
constexpr uint32_t kBlocksPerRecord = 2;  // fresh blocks one record may need: its block full, then a run's end
constexpr uint32_t kSegments = 4;       // staging segments: one being filled while the parts take the others
constexpr uint64_t kSegmentBytes = 8ull << 20;  // bytes of one staging segment at most
constexpr uint32_t kBlockShare = 4;     // part blocks to a work block, where the parts' slots allow

// One run block of a part and what the part knows of it.
struct PartBlock {
  RunBlockDescriptor block;  // the work block (its data area follows the part blocks' headers)
  PartBlock* next_free;      // the part's free list
  uint64_t run;              // the part's run the block belongs to (0-based)
};

// The jobs a part does.
enum PartJobKind : uint8_t {
  PART_JOB_BUILD = 1,    // the first tree, over the part's slots
  PART_JOB_RECORDS = 2,  // the lists in its mailbox, in order
  PART_JOB_DRAIN = 3,    // end of input: the rest of the tree and the next-run list
};

// Where the end of input has got to in a part (PART_JOB_DRAIN).
enum PartDrainState : uint8_t {
  DRAIN_TREE = 0,      // the tree's records of the current run go out
  DRAIN_NEXT_RUN = 1,  // the waiting records, as the last run
  DRAIN_DONE = 2,      // every record is out, the last block finished
};

// A part's records in one staging segment.
struct PartList {
  const uint8_t* segment;   // the segment's first staged record
  const uint64_t* prefixes; // the segment's records' run prefixes (key_prefix.h)
  const uint32_t* indexes;  // the indexes of this part's records in it, in input order
  uint32_t count;           // records listed
  uint32_t done;            // records taken (a job stops early when its blocks run short)
  uint32_t segment_number;  // the segment (its `pending` count goes down when the list is taken)
};

struct RunParts;

struct RunPart {
  HelperJob job;                 // the part's one job
  RunParts* parts;               // the whole
  uint32_t number;               // 0-based, in key order
  uint8_t kind;                  // PartJobKind of the job posted last
  bool failed;                   // the job met a tree without a winner (a logic fault the request reports)
  // the replacement tree over the part's slots (the job's)
  SortKeyEntry* tree;            // `slots` entries of SortContext.slot_keys
  uint64_t slots;                // slots of the part (fixed from the first full area on)
  uint64_t next_run_limit;       // next-run list length that ends a run
  SortSlot* first_slot;          // the part's first slot: its slots lie end to end from here
  SortSlot* next_run_list;       // records waiting for the next run (chained through the link words)
  uint64_t next_run_count;       // their number
  uint64_t runs;                 // runs begun; the current run is runs - 1
  uint8_t drain_state;           // PartDrainState
  uint64_t drain_left;           // DRAIN_TREE / DRAIN_NEXT_RUN: winners still to write of that stage
  // run blocks (the job's)
  PartBlock* block;              // the block being filled: its current record is the one written last
  PartBlock* reserve[kBlocksPerRecord];  // free blocks in hand, so that no record waits for one
  uint32_t reserve_count;
  // shared, under `lock`
  ThreadLock lock;
  PartList mail[kSegments];      // lists to take, oldest first (a ring)
  uint32_t mail_first;
  uint32_t mail_count;
  bool scheduled;                // a job is posted for the part and has not yet ended
  bool starved;                  // the job ended for want of free blocks; the request's thread posts it again
  PartBlock* free_blocks;        // free blocks
  uint32_t free_count;           // their number
  PartBlock* done[kPartBlocks];  // blocks finished, in order, not yet taken by the request's thread (a ring)
  uint32_t done_first;
  uint32_t done_count;
  // the request's thread's own
  PartBlock* writing[kPartBlocks];  // blocks whose writes are queued, oldest first (a ring)
  uint32_t writing_first;
  uint32_t writing_count;
};

// One staging segment: records put by the request's thread in input order,
// each with the part it goes to.
struct StageSegment {
  uint8_t* records;   // `capacity` records, `stride` bytes apart
  uint8_t* route;     // the part of each record
  uint64_t* prefixes; // the run prefix of each record (key_prefix.h)
  uint32_t* lists;    // the records' indexes sorted by part (filled at the hand-over)
  uint32_t count;     // records staged
  uint32_t per_part[kMostParts];  // records staged for each part
  std::atomic<uint32_t> pending{0};  // lists in it not yet taken
};

struct RunParts {
  SortContext* ctx;
  uint32_t count;                 // parts
  uint32_t kil;                   // key image length
  uint32_t split_offset;          // splitters and routing compare images from this byte (past the sequence keys)
  uint32_t split_length;          // over this many bytes (0: every record goes to part 0)
  uint8_t* splitters;             // count - 1 images, ascending: part k takes [splitter k-1, splitter k)
  uint64_t split_prefix[kMostParts];  // the splitters' run prefixes (key_prefix.h)
  bool prefix_route;              // the prefix window lies above the sequence keys: routing compares prefixes first
  RecordExtent extent;            // the run's record shape
  uint64_t record_length;         // sort record length S
  uint64_t block_records;         // records of a part's run block
  uint64_t slot_last;             // byte offset of a slot's last byte (cache requests)
  uint64_t part_share;            // records of one part a segment may hold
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

// A free block of the part made empty and in use (the request's thread, at
// the start, and the job through its reserve).
PartBlock* part_empty_block(PartBlock* b);
