// Faulting in the sort area ahead of the input phase (area_prefault.cpp).
#pragma once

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
