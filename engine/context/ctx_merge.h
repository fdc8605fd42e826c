// SortContext concern: the two merges.
//
// Owner: the merge phase of a sort (kzr23prg, merge_get_record: one pass
// over all runs with a tournament of buffers) and the merge of pre-sorted
// inputs (kzr1mprg, the merge steps and drivers: a chain of MergeNodes in
// key order). The two never run in the same request. Both pick their
// records with the merge kernel's loser tree (keys/loser_tree.h).
//
// Declarations only: no routine lives here.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"
#include "engine/context/merge_buffer.h"
#include "engine/context/merge_node.h"
#include "engine/context/run_index.h"

struct MergeFields {
  // --- Merge of the runs (kzr23prg, merge_get_record) ---
  uint32_t merge_order;               // leaves of the tree: buffers in the tournament (the run count, or what
                                      // memory allows); in the merge of pre-sorted inputs the inputs that gave
                                      // a first record
  uint32_t exhausted_leaves;          // buffers that ran out with no block left to load
  uint8_t merge_order_odd;            // 1: the order is odd (the first active buffer sits alone at leaf order / 2)
  uint8_t resume_merge;               // 1: the last call ended with a full output block; continue without
                                      // rebuilding the tree
  RunBlockDescriptor** merge_tree;    // merge_order buffer addresses: 0 the winner, i the loser at node i, 0 empty
  RunBlockDescriptor* active_buffers; // head of the active buffer list (state 'u'), linked next and prev
  RunBlockDescriptor* spill_block;    // one more work block: the top index block, then blocks written back
  uint64_t merge_blocks_read;         // blocks taken from the index
  uint64_t merge_data_spills;         // data blocks written back to make room
  uint64_t merge_index_spills;        // index blocks written back when the entry pool ran short
  RunIndexNode* spill_entry;          // the index entry whose write the spill block still holds ('w'); null none
  RunBlockDescriptor* merge_buffers;  // the first of the merge_order + 1 buffers of the one allocation
  RunBlockDescriptor* ahead_free;     // further read-ahead buffers not reading (linked by next); null none

  // --- Merge of pre-sorted inputs (kzr1mprg, kzr4mgpr, merge_chain_next, the movers) ---
  MergeControl* merge_slots;          // the hand-over record between driver and merge step
  MergeNode* merge_chain;             // head of the chain, lowest key first; null when empty
  uint32_t merge_chain_length;        // nodes in the chain
  uint8_t merge_first_in_use;         // 1 while merge_first_copy holds the record to write for the group
  MergeNode* merge_free;              // free nodes; during the merge the one node the next fetch fills
  MergeNode* merge_current;           // node of the record last taken from the chain (the held record under
                                      // summation or suppression); null once the merge is over
  MergeNode* merge_first_copy;        // first_last 161 only: one node keeping the group's earliest record
  MergeNode** merge_step_array;       // merge_input_count node pointers: the chain, kept as a loser tree
  RunBlockDescriptor** merge_input_blocks;  // current block of each input; null once the input has ended
  FileControlBlock** input_files;     // the input files in input order over all groups
  uint8_t merge_head_taken;           // 1: the chain's head has been taken but its leaf not yet replayed
                                      // (the next insertion or head read settles it); 2: the inputs are primed
  uint8_t merge_format_sums;          // 1: text lines written by kzr4otcp get their summed fields formatted
  uint8_t merge_sum_stopped;          // 1: summation stopped at this record; it is formatted once more
  uint32_t merge_room_needed;         // bytes an output block must still have for one more record: the output
                                      // record length (+ 4 for variable records)
};
