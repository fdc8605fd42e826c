// End of input of a sort (index_phase.cpp). The run index it closes and
// sorts is run_index_raw.h and run_index_sort.h.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"

struct SortContext;

// End of input of a sort (once, after the last input block): the in-memory
// sort, or the end of run generation, the index sort and the merge set-up
// (output_block_proc becomes merge_get_record). 0 / -1.
int kzr2eodc(SortContext* ctx);
// End of run generation: the tree drained, the next-run list as a last
// run, every pending write collected and the raw index closed. 0 / -1.
int kzr2teod(SortContext* ctx);
// Releases all sort-work memory (pool kind 4) and forgets every work block,
// index block and index entry that lay in it.
void runs_release_sort_work(SortContext* ctx);
