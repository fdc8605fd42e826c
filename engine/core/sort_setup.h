// The sort run set-up (sort_setup.cpp): everything a record loop needs,
// allocated once, and the run length control of run generation.
#pragma once

#include <cstdint>

struct SortContext;

// The sort run set-up: per-run buffers, the sort area and the routine slots.
// 0, or -1 after a reported failure.
int kzr1sprg(SortContext* ctx);
// Run length control of run generation for n slots and b records per work
// block: n - (b + 1 - b*b/n), in integer arithmetic, clamped to [1, n-1] (the
// unclamped value leaves that range when b is large against n).
uint32_t next_run_limit_for(uint64_t n, uint64_t records_per_block);
