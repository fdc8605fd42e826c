// The blocks of the runs as run generation makes them and the index sort
// and the merge read them back: one small value, so that a run generation
// divided into parts, whose blocks are smaller than the set-up's work
// block, hands the merge its sizes without rewriting the set-up's own
// fields (work_block_size, records_per_work_block, index_entries_per_block,
// which stay what the sizing gave).
//
// Declarations only: no routine lives here.
#pragma once

#include <cstdint>

struct RunGeometry {
  uint32_t block_bytes;              // data bytes of one run block (records_per_block sort records,
                                     // or the index entries of an index block)
  uint32_t records_per_block;        // sort records one run block holds (at least 1)
  uint32_t index_entries_per_block;  // on-disk index entries one index block holds (at least 2)
};
