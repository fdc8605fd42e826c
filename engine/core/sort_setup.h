// The sort run set-up (sort_setup.cpp): everything a record loop needs,
// allocated once.
#pragma once

#include <cstdint>

struct SortContext;

// The sort run set-up: per-run buffers, the sort area and the routine slots.
// 0, or -1 after a reported failure.
int kzr1sprg(SortContext* ctx);
