// SortContext concern: memory and buffers of a sort.
//
// Owner: memory sizing (kzr5xchk, size_sort_memory) and storage
// preparation with the sort run set-up (kzr7spre, set_block_sizes,
// kzr1sprg); the copy and merge set-ups use the buffer fields for their own
// blocks. Everything a record loop needs is allocated here once, so that
// the input, run and output phases allocate nothing. The published
// block_records and block_size (input and output data capacity) belong to
// this concern too.
//
// Declarations only: no routine lives here.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"
#include "engine/context/sort_slot.h"

// One pending sub-array of the in-memory quicksort (partition stack).
struct QuicksortFrame {
  SortKeyEntry* first;  // first entry of the sub-array in slot_keys; null in the sentinel
  uint64_t count;       // elements; 0 marks the sentinel that ends the sort
};

struct StorageFields {
  // --- Sizing (kzr5xchk / size_sort_memory) ---
  uint64_t work_memory_size;   // bytes the sort may use (grows when one record needs a larger buffer)
  uint64_t input_size_total;   // estimated input records (sum of file size / record length); 0 unknown

  // --- Buffers (kzr7spre, set_block_sizes) ---
  uint32_t io_buffer_count;    // input/output buffers: 1 (while sizing: + extra_output_count with multiple outputs)
  uint32_t text_block_limit;   // text records: input data bytes minus the record length
  uint32_t work_block_size;    // data bytes of one work block (the "Temp" buffer)
  uint32_t work_block_count;   // work blocks of the pool: 3
  uint8_t whole_input_in_memory;  // 1: the whole input fits into the sort area (fixed records; no work files)
  RunBlockDescriptor* free_blocks;   // free list of buffer descriptors (state 'f')
  RunBlockDescriptor* input_block;   // the current input buffer (put side or first input file)
  RunBlockDescriptor* output_block;  // the current output buffer (merge of pre-sorted inputs: block 0)

  // --- Sort area (kzr1sprg; pool 4) ---
  uint32_t slot_count;         // slots of the sort area (whole input in memory: the record count)
  uint32_t slots_used;         // slots filled so far in the input phase
  SortSlot* sort_area;         // first slot; slots of sort_slot_stride bytes end to end, zeroed;
                               // at the end of input the head of the next-run list
  SortSlot* next_slot;         // next free slot of the input phase
  uint8_t slots_in_order;      // 1: the chain of the in-memory sort is the slot order; kzr2eodc left
                               // the link words unwritten (kzr2qsrt computes the addresses)
  SortSlot** slot_pointers;    // after the in-memory sort: the first slots_used entries are the
                               // sorted slot addresses (the same memory as slot_keys)
  SortKeyEntry* slot_keys;     // slot_count entries of 16 bytes (prefix, slot): the in-memory sort's work
                               // array; the replacement tree during run generation (node i = entry i)
  QuicksortFrame* partition_stack;      // 32 frames of the in-memory quicksort
  QuicksortFrame* partition_stack_end;  // just past the last frame

  // --- Key prefixes (key_prefix.h; kzr1main, kzr2qsrt, run generation) ---
  uint64_t key_top_first[4];   // top KeyImage bytes of the first record put into the sort area
                               // (words as key_prefix.h numbers them)
  uint64_t key_top_diff[4];    // OR of (record's top bytes XOR the first record's) over the records put
  uint64_t key_top_tracked;    // records whose top bytes went into key_top_diff (0: none yet)
  int32_t prefix_offset;       // image offset of the 8-byte prefix window (-4: a 4-byte image, masked)
  uint32_t prefix_above_length;  // run generation: bytes above the window compared with prefix_above
                                 // (0: the window is the top of the image)
  uint64_t prefix_mask;        // mask of the window word (clears the 4 bytes below a 4-byte image)
  uint8_t prefix_above[32];    // run generation: the first record's bytes above the window
};
