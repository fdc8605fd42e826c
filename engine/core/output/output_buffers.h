// Output buffers of the sort's output phase (output_buffers.cpp), for both
// ways the input can end: sorted in memory (kzr2eodc) or merged from work
// files (kzr23prg).
#pragma once

struct SortContext;

// Output buffers of the output phase (end of input in memory, and the
// merge): a group with tables or a delimiter of its own gets a buffer of
// its own; the others share the first free I/O buffer and kzr3multiout.
// 0, or -1 after message 43 with `where` and 115.
int runs_prepare_output_buffers(SortContext* ctx, const char* where);
