// Where the runs of a run generation divided into parts lie, for the merge
// that takes the parts one after the other.
//
// A run generation divided into parts (core/rungen/run_parts.h) gives each
// part a key range; its runs hold only keys of that range, and the parts'
// ranges follow each other in key order. Each written data block is also
// entered here, in the order the part finished it: run after run, and
// within a run in key order. The merge of parts (core/merge/part_merge.h)
// then reads each run's blocks one after the other, with no run index
// between: every key of part k comes before every key of part k + 1.
//
// Example: part 0 made runs A (blocks a1 a2) and B (b1), part 1 run C (c1
// c2 c3): part 0's list is a1 a2 b1 with run_starts 0 2 3, part 1's is c1
// c2 c3 with run_starts 0 3. The merge takes A and B together, then C.
//
// The lists live outside the request's pools (they outlast the sort-work
// memory in which the runs were made) and are freed with the request.
//
// Declarations only: no routine lives here.
#pragma once

#include <cstdint>

struct WorkFileEntry;

constexpr uint32_t kRunPartsMost = 8;  // parts of a divided run generation at most

// One written data block of a run.
struct RunBlockPlace {
  WorkFileEntry* file;  // its work file
  uint64_t position;    // byte offset in the file
  uint32_t disk_bytes;  // bytes on disk (fewer than the whole block when compressed)
  uint32_t records;     // records in the block
};
static_assert(sizeof(RunBlockPlace) == 24, "RunBlockPlace 64-bit layout");

// One part's runs.
struct PartRunList {
  RunBlockPlace* blocks;    // the part's data blocks, run after run
  uint64_t block_count;     // blocks entered
  uint64_t block_capacity;  // room in `blocks`
  uint64_t* run_starts;     // index in `blocks` of each run's first block, then block_count: run_count + 1 entries
  uint64_t run_count;       // runs entered
  uint64_t run_capacity;    // room in run_starts (entries)
};

struct PartRuns {
  uint32_t part_count;                // parts, in key order
  uint32_t block_share;               // part blocks to one processor's work block
  uint64_t area_bytes;                // what the sort area took (the merge of parts may take as much)
  PartRunList parts[kRunPartsMost];   // their runs
};
