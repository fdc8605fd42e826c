// The product banner of a request (banner.cpp), written at the start of a
// request by both initialisers and at its end by kzr5term.
#pragma once

struct SortContext;

// The banner (message 1052) with the product version, date and time; at the
// start of a request (at_end 0) also the system and memory figures
// (messages 1162, 1163, 1164).
void print_banner(SortContext* ctx, int at_end);
