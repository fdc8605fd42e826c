// One work file of a sort.
//
// A sort that does not fit into memory keeps its runs and their index on
// work files. Each work file has one WorkFileEntry, carved from the
// work-file area (SortContext.work_file_area) that storage preparation
// sized for DRAVO_TMPOPENMAX files. The entries form a ring: the newest is
// SortContext.work_file_ring, each entry's `next` is the next older one,
// and the oldest (SortContext.work_file_last) points back to the newest.
// Blocks go to the usable files in turn, starting after
// SortContext.work_file_current.
//
// The entry lives in memory only; what goes to disk are run blocks and
// index blocks (run_index.h), which name a work file by its `number`.
//
// Declarations only: no routine lives here.
#pragma once

#include <cstdint>

// WorkFileEntry.state.
enum WorkFileState : uint8_t {
  WFSTATE_FULL = 1,        // a block did not fit; no new block goes here
  WFSTATE_USABLE = 'i',
  WFSTATE_REUSABLE = 'f',  // usable again: the merge has read a block from it
};

struct WorkFileEntry {
  WorkFileEntry* next;      // next older entry of the ring (the oldest points to the newest)
  char* path;               // path: the caller's name, or the engine-made path in the work-file area
  uint32_t location_index;  // index of the caller's name or of the work directory it came from
  uint32_t number;          // 1-based creation number; names this file in on-disk index entries
  int fd;                   // open descriptor (platform/workfile.h), -1 when closed
  uint8_t delete_at_end;    // 1: the engine created the file and removes it at the end
  uint8_t state;            // WorkFileState
  uint8_t _pad0[2];
  uint64_t allocated;       // bytes given to blocks so far: the next free position
  uint64_t reads;           // positioned reads done
  uint64_t writes;          // positioned writes done
  uint64_t size_limit;      // the largest size the file may reach, bytes
};
static_assert(sizeof(WorkFileEntry) == 64, "WorkFileEntry 64-bit layout");
