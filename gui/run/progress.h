// The run's progress figure, from the engine's published counters.
//
//   ProgressInput       what one tick reads: the process, the total input
//                       size T, the bytes of record data per input block
//                       and per output block, the blocks read from all
//                       inputs (R), the blocks handed to the output (W,
//                       Sort only) and the work phase.
//   progress_percent    Sort: (bytes-per-input-block x R + bytes-per-
//                       output-block x W) / 2T, at most 50 while the sort
//                       writes runs (work phase 1); Merge and Copy: bytes-
//                       per-input-block x R / T. In percent, truncated,
//                       computed in 64 bits (and wider for the product) and
//                       kept within 0 to 100; 0 without a context or T = 0.
//   read_progress       fills a ProgressInput from a request context.
//   total_input_size    the sum of the input files' sizes in 64 bits,
//                       stopping at the first file whose size cannot be
//                       read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dravonix/drvo.h"

struct ProgressInput {
  int process_kind = 0;        // 1 Sort, 2 Merge, 3 Copy
  bool have_context = false;   // the context and its input groups exist
  uint64_t total = 0;          // T
  uint64_t block_records = 0;  // bytes of record data per input block
  uint64_t block_size = 0;     // bytes of record data per output block
  uint64_t blocks_read = 0;    // R
  uint64_t blocks_written = 0; // W
  uint32_t work_phase = 0;
};

int progress_percent(const ProgressInput& in);
ProgressInput read_progress(const SortContextPublished* ctx, size_t input_count, int process_kind, uint64_t total);
uint64_t total_input_size(const std::vector<std::string>& names);
