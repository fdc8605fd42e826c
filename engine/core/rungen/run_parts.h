// Run generation divided into parts (run_parts.cpp): the sort area split by
// key range into a fixed number of parts, each making its own runs by
// replacement selection on the request's helpers.
#pragma once

#include <cstdint>

struct SortContext;
struct RunBlockDescriptor;

// Whether run generation is divided at the first full sort area: the
// request has helpers, and the area and its work blocks are large enough
// for two parts or more.
bool run_parts_wanted(SortContext* ctx);

// At the first record that finds the sort area full (kzr1main): divides the
// area into parts, starts their trees, makes run_parts_block the
// input_block_proc and hands it the rest of `block`; the runs' blocks
// (SortContext.run_geometry) are the parts' from then on, the set-up's
// work block fields untouched. Answers the block
// (status -1 after a failure, reported). The parts' blocks and staging are
// taken first, in one piece; where the system refuses it (a limit on the
// process's memory may leave less than the pool's figures promise), it
// declines quietly: runs_start_proc null, the block untouched, and the run
// is made as on one processor.
RunBlockDescriptor* run_parts_start(SortContext* ctx, RunBlockDescriptor* block);

// The input_block_proc from then on: puts each record, stages it for the
// part its key belongs to and hands full stages to the parts.
RunBlockDescriptor* run_parts_block(SortContext* ctx, RunBlockDescriptor* block);

// End of input (instead of kzr2teod): every part takes what is staged and
// writes the rest of its records; every block is written and entered into
// the raw run index, which is closed (kzr0tep1). Sets run_count. 0, or -1
// (reported, or a cancel).
int run_parts_finish(SortContext* ctx);

// The parts' jobs are all back and the parts forgotten (their memory is
// the sort-work pool's). Safe to call when there are none, and repeatedly.
void run_parts_end(SortContext* ctx);

// Frees where the parts' runs lie (SortContext.part_runs), once the merge
// is done with them or the request ends. Safe to call when there are none.
void run_parts_free_lists(SortContext* ctx);
