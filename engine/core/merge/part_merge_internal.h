// The records of the merge of parts (part_merge.cpp, the request's thread;
// group_merge.cpp, a group's own work on a helper). Internal to the two.
//
// Who touches what. A group's cursors, buffers and loser tree belong to
// its job while the job is posted, and to the request's thread once it has
// waited for it; the request's thread reads only the batch the job has
// finished (the records it lists stay in their buffers until the group is
// told that batch is consumed) and posts the group's next job, for the
// batch after, only then. A group has at most one job at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "engine/context/part_runs.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/executor.h"
#include "engine/core/workfiles/run_compress.h"
#include "engine/core/workfiles/transfer_job.h"
#include "engine/keys/image_order_check.h"
#include "engine/keys/key_compare.h"
#include "engine/keys/loser_tree.h"

constexpr uint32_t kMostGroups = 8;         // groups of one part's runs at most
constexpr uint32_t kBatchRecords = 2048;    // records a group hands over at once
constexpr uint32_t kMostRunBuffers = 4;     // buffers of one run at most
constexpr uint32_t kLeastRunBuffers = 2;    // and at least: one whose records are being handed over, one to read into

// One buffer of a run: an expanded data block.
struct RunBuffer {
  uint8_t* data;        // the block's records, end to end
  uint64_t last_batch;  // number of the batch that took its last record (UINT64_MAX: not yet)
  bool used;            // holds a block
};

// Where one run of a group stands.
struct RunCursor {
  const RunBlockPlace* next_block;  // the next block to read
  const RunBlockPlace* end_block;   // past the run's last block
  RunBuffer* buffers;               // the run's buffers
  uint32_t buffer_count;
  RunBuffer* current;               // the buffer whose records go out now
  uint8_t* record;                  // the next record, or null: the run is out (or waits for a buffer)
  uint64_t top;                     // its top key word (kOutTop with no record)
  const uint8_t* block_end;         // past the current block's last record
  bool waiting;                     // the next block waits for a free buffer
};

// One hand-over of a group: the next records in order, and what reading
// them did.
struct MergeBatch {
  uint8_t** records;        // kBatchRecords record addresses
  uint32_t count;           // records listed
  bool ended;               // the group's runs are all out after these
  bool failed;              // stopped at a read that failed or a block found inconsistent
  bool inconsistent;        // (failed) the block read was inconsistent
  TransferJob failure;      // (failed, not inconsistent) the read that failed
  RunBlockDescriptor failed_block;  // the block the failure's report is applied to
  WorkFileEntry** reads;    // the files of the blocks read, one entry per read
  uint32_t read_count;
};

struct PartMerge;

// A contiguous range of one part's runs, merged by one job at a time.
struct MergeGroup {
  HelperJob job;            // the group's one job
  PartMerge* merge;
  RunCursor* runs;          // its runs, in run order (ties go to the earlier run)
  uint32_t run_count;
  uint32_t leaves;          // the loser tree's leaves: one per run
  uint32_t* tree;           // the loser tree: tree[0] the winner, tree[1..leaves-1] losers
  bool tree_built;
  MergeBatch batches[2];    // the job fills batches[produced % 2]
  uint64_t produced;        // batches produced
  uint64_t consumed;        // batches the request's thread is done with (set before each post)
  uint32_t outcome;         // the open outcome when the job was posted (helpers/executor.h)
  // the request's thread's side
  uint32_t position;        // next record of the batch being taken
  bool finished;            // every batch taken
};

struct PartMerge {
  const PartRuns* runs;     // where the parts' runs lie
  uint32_t part;            // the part being merged
  uint32_t group_count;     // groups of that part
  uint32_t kil;             // key image length
  uint64_t record_length;   // sort record length
  RunBlockShape shape;      // block geometry for the expansion
  bool expand;              // blocks are compressed (not compress_off)
  std::atomic<bool> stop{false};  // raised when the request ends early: jobs leave at their next block
  MergeGroup groups[kMostGroups];
  uint32_t leaves;          // the request's thread's loser tree over the groups: one leaf per group
  uint32_t tree[kMostGroups];
  uint8_t* current[kMostGroups];  // each group's record now in the tree (null: out), for the tree's matches
  uint64_t tops[kMostGroups];     // and its top key word
  bool tree_built;
  // memory for the groups of one part, sized for the part with the most
  // runs (sort-work memory)
  uint32_t buffers_per_run;  // buffers each run has
  RunCursor* cursors;        // a cursor per run
  RunBuffer* buffers;        // buffers_per_run per run, each with its data area
  uint32_t* trees;           // the groups' loser trees
  uint8_t** records;         // the groups' two batches of record addresses
  WorkFileEntry** reads;     // the batches' lists of reads
  ImageOrderCheck* check = nullptr;  // the order check of a build with assertions (keys/image_order_check.h)
};

// A group's job (HelperJob work; arg the MergeGroup): the next batch.
void group_merge_job(void* arg);

// --- Loser trees (a group's over its runs, the request's thread's over
// the groups) ---------------------------------------------------------------
//
// The merge kernel's loser tree (keys/loser_tree.h) over the places (runs,
// or groups), a place's leaf its number; before(i, j) tells whether place
// i's record goes before place j's. A record goes before another when its key is lower, or
// when the keys are equal and its place comes first: so the merge is
// stable over the places, and the output the same however the runs are
// grouped. A place that is out (or empty) goes after every record.
//
// Each place also carries its record's top key word (key_top), the word
// compare_key_images looks at first: the matches compare those words, which
// sit beside the tree, and read the records themselves only when the words
// are equal. Out of the record memory, that halves a match's time.

constexpr uint64_t kOutTop = UINT64_MAX;  // the top word of a place that is out

// The first word compare_key_images compares, as an unsigned number.
inline uint64_t key_top(const uint8_t* record, uint32_t kil) {
  if (kil >= 8) {
    uint64_t w;
    std::memcpy(&w, record + kil - 8, 8);
    return w;
  }
  uint32_t w = 0;
  if (kil >= 4) std::memcpy(&w, record, 4);
  return w;
}

// Whether place a (record ra, top word ta; null: out) goes before place b.
inline bool place_before(const uint8_t* ra, uint64_t ta, uint32_t a, const uint8_t* rb, uint64_t tb, uint32_t b,
                         uint32_t kil) {
  if (ta != tb) return ta < tb;
  if (ra == nullptr) return false;
  if (rb == nullptr) return true;
  const int c = compare_key_images(ra, rb, kil);
  return c < 0 || (c == 0 && a < b);
}

constexpr uint32_t kNoPlace = UINT32_MAX;  // an empty node while a tree is built

// The tree over `count` places, inserted in place order (keys/loser_tree.h).
template <typename Before>
void loser_build(uint32_t* tree, uint32_t count, Before before) {
  loser_tree_clear(tree, count, kNoPlace);
  for (uint32_t i = 0; i < count; i++) loser_tree_insert(tree, count, i, i, kNoPlace, before);
}

// Place w's record changed (the next one, or out): it replays its path.
// Out places stay in the tree, so no node is ever empty.
template <typename Before>
inline void loser_replay(uint32_t* tree, uint32_t count, uint32_t w, Before before) {
  loser_tree_replay<false>(tree, count, w, w, kNoPlace, before);
}
