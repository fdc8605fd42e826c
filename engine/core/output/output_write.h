// Block writers that pass records on unchanged, and the writer choice
// (output_write.cpp). The writers that rebuild records are
// output_rebuild_writers.h; the writing into files is output_divide.h.
//
// Every output FileGroup carries one of the block writers below in
// FileGroup.write_block (a WriteBlockProc): the output drivers hand each
// full engine output block to every group's writer in turn and end with a
// call of byte count 0 (a flush). All writing into files goes through
// kzr3fdivide (output_divide.h), which moves on to the next file of the group's list when a
// file is full or has reached its record-count or byte-size limit.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"

struct SortContext;

// Writers: (ctx, attributes, group, engine output block, bytes of its
// data; 0 flushes). -1 after a reported failure, else non-negative.
int32_t kzr3multiout(SortContext* ctx, PluginAttributes* attr, FileGroup* group,
                     RunBlockDescriptor* block, uint32_t bytes);
int32_t kzr3multioutt(SortContext* ctx, PluginAttributes* attr, FileGroup* group,
                      RunBlockDescriptor* block, uint32_t bytes);
int32_t kzr3multioutt_sel(SortContext* ctx, PluginAttributes* attr, FileGroup* group,
                          RunBlockDescriptor* block, uint32_t bytes);
int32_t multiout_sel_fixed(SortContext* ctx, PluginAttributes* attr, FileGroup* group,
                           RunBlockDescriptor* block, uint32_t bytes);
int32_t multiout_sel_variable(SortContext* ctx, PluginAttributes* attr, FileGroup* group,
                              RunBlockDescriptor* block, uint32_t bytes);

// The writer an output group gets by its own tables and delimiter (a
// selection table first, then a reconstruction table, then a delimiter of
// its own, else kzr3multiout), stored in group->write_block and returned;
// every writer but kzr3multiout adds 1 to SortContext.extra_output_count
// (the group needs an I/O block of its own). The classic interface uses
// kzr3multiout for every group.
WriteBlockProc output_writer_choose(SortContext* ctx, FileGroup* group);

// Whether an output group of the sort's or the merge's output phase gets a
// block of its own: it has a selection, reconstruction or summation table
// of its own, or (text records) a line delimiter other than the request's
// record separator. The others write the engine's output block itself.
bool output_group_needs_own_block(const SortContext* ctx, const FileGroup* group);
