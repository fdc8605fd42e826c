// Faulting in the sort area ahead of the input phase (area_prefault.cpp).
#pragma once

#include <cstdint>

struct SortContext;

// Starts the fault-in of the sort area and the slot entries just taken
// (nothing for a small area, without a helper, or where the system cannot
// do it).
void area_prefault_start(SortContext* ctx);

// The input phase has filled ctx->slots_used slots: the fault-in may go
// on up to a window beyond them (its jobs that have ended are posted
// again).
void area_prefault_progress(SortContext* ctx);

// Ends the fault-in (the area is full, the input ended, or the request
// ends): jobs not begun are dropped, one under way is waited for. Safe to
// call repeatedly.
void area_prefault_end(SortContext* ctx);

// Brings the pages of [base, base + bytes) in for writing, on helpers
// beside the calling thread (which takes its share), and returns once all
// are in. The merge's buffers are one large allocation the request's
// thread would otherwise fault in page by page as it lays them out.
// Nothing happens without a helper or where the system cannot populate
// pages; no byte is written either way.
void area_populate_now(SortContext* ctx, uint8_t* base, uint64_t bytes);
