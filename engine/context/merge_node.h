// Records of the merge of pre-sorted inputs.
//
// Every input contributes one record at a time to a chain of MergeNodes
// kept in key order (equal keys ordered by input number; a loser tree, the
// merge kernel's, over the inputs: presorted_chain.cpp); the chain's head
// is the next output record, and the input it came from supplies its next
// record, which is checked against its predecessor and put back into the
// chain. There are merge_input_count + 1 nodes: one per live input in the
// chain, plus the one the next fetch fills.
//
// A driver (file or caller, on either side) and the merge step meet only in
// the MergeControl record: the driver puts an input block in, runs the
// step, and writes or hands out a delivered output block, or gives the
// wanted input a new block. Example of one step with two inputs: the
// driver sets input_block = block of input 1 and output_given_back =
// output_delivered; the step fetches input 1's record, inserts it, moves
// head records to the output block until input 0 runs dry; it then sets
// input_wanted = 1, input_number = 0, refill_block = input 0's block, and
// returns; the driver reads input 0 into that block and runs the step again.
//
// Declarations only: no routine lives here.
#pragma once

#include <cstddef>
#include <cstdint>

struct RunBlockDescriptor;

struct MergeNode {
  MergeNode* next;    // next node of the free list; null ends it
  uint32_t input;     // input number of the record, 0-based in input order
  uint32_t leaf;      // in the chain: the leaf of its input in the chain's loser tree
  uint8_t record[];   // the SortRecord, sort_record_length bytes
};
static_assert(sizeof(MergeNode) == 16, "MergeNode head 64-bit layout");

// The hand-over between a merge driver and the merge step
// (SortContext.merge_slots), zeroed at set-up.
struct MergeControl {
  RunBlockDescriptor* input_block;        // block just provided for the input at input_number, or null
                                          // when that input has ended
  RunBlockDescriptor* output_given_back;  // the output block given back: the driver copies
                                          // output_delivered here before every step
  RunBlockDescriptor* output_delivered;   // output block the step delivers (full, or the last), or null
  uint32_t input_number;                  // the input being primed, or the input whose next block is wanted
  uint32_t _pad0;
  RunBlockDescriptor* refill_block;       // the wanted input's own block to refill; null: take a free block
  uint8_t input_wanted;                   // 1 when a block of the input at input_number is wanted
  uint8_t _pad1[7];
};
static_assert(sizeof(MergeControl) == 48, "MergeControl 64-bit layout");
