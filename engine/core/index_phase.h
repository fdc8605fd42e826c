// End of input and the run index (index_phase.cpp, run_index_raw.cpp,
// run_index_sort.cpp).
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
// Enters a written data block of a run into the raw index. 0 / -1.
int append_index_entry(SortContext* ctx, RunBlockDescriptor* block);
// Collects every pending write of run generation and closes the raw index
// (SortContext.top_index_*). 0 / -1.
int kzr0tep1(SortContext* ctx);
// The index sort begins: the top raw index block is read; work_phase 2.
int start_index_read(SortContext* ctx);
// The raw index block just read (state 'i') in *block: 1; none left: 0
// (*block null); failure: -1.
int kzr0p2ar(SortContext* ctx, RunBlockDescriptor** block);
// Sorts the raw index; writes the sorted index unless the entry pool
// overflowed (SortContext.index_overflowed). 0 / -1.
int kzr2idx1(SortContext* ctx);
// Writes the sorted index after an overflow. 0 / -1.
int kzr2idx2(SortContext* ctx);
// Collects the writes of the index sort. 0 / -1.
int kzr0tep2(SortContext* ctx);
