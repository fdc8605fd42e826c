// The raw run index (run_index_raw.cpp): written while the runs are made,
// read back at the end of input for the index sort (run_index_sort.h).
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"

struct SortContext;

// At the first full sort area: the pool, the first work files (one per
// caller's name or work folder, else one) and the first raw index block
// (SortContext.index_block); work_phase becomes 1. 0 / -1.
int prepare_work(SortContext* ctx);
// A work block for run generation, empty and in use ('i'): a finished run
// block met on the way is entered into the raw index, one whose write met a
// full disk is written elsewhere first. null when none can be had.
RunBlockDescriptor* kzr0gbf1(SortContext* ctx);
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
// Collects the writes of the index sort. 0 / -1.
int kzr0tep2(SortContext* ctx);
