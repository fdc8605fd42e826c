// In-core output fillers (incore_fill.cpp): the sorted records straight
// from the sort area.
#pragma once

struct SortContext;
struct RunBlockDescriptor;

// In-core output fillers (output_block_proc of a sort whose whole input
// stayed in memory and that needs no equal-key handling). Each fills `block`
// from its data start with the next records of slot_pointers, in order, and
// returns it with record count, current position and end of data set;
// status -1 after a failed restore.
RunBlockDescriptor* fill_output_block_fixed(SortContext* ctx, RunBlockDescriptor* block);
RunBlockDescriptor* fill_output_block_variable(SortContext* ctx, RunBlockDescriptor* block);
RunBlockDescriptor* fill_output_block_other(SortContext* ctx, RunBlockDescriptor* block);
