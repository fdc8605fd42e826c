// Faulting in the sort area ahead of the input phase (area_prefault.cpp).
#pragma once

#include <cstdint>

struct SortContext;

// Starts the helper for the sort area and the slot entries just taken
// (nothing for a small area, or where the system cannot do it).
void area_prefault_start(SortContext* ctx);

// The input phase has filled ctx->slots_used slots: the helper may go on
// up to a window beyond them. A plain store, no call into the system.
void area_prefault_progress(SortContext* ctx);

// Ends the helper (the area is full, the input ended, or the request
// ends). Safe to call repeatedly.
void area_prefault_end(SortContext* ctx);

// Brings the pages of [base, base + bytes) in for writing, on helper
// threads beside the calling thread (which takes its share), and returns
// once all are in. The merge's buffers are one large allocation the
// request's thread would otherwise fault in page by page as it lays them
// out. Nothing happens on one processor or where the system cannot
// populate pages; no byte is written either way.
void area_populate_now(uint8_t* base, uint64_t bytes);
