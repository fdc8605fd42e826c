// Block writers that rebuild every record from the group's own
// reconstruction table, with or without a selection table of the group
// (output_rebuild_writers.cpp). Same call form and results as the writers
// of output_write.h.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"

struct SortContext;

int32_t multiout_rcon_fixed(SortContext* ctx, PluginAttributes* attr, FileGroup* group,
                            RunBlockDescriptor* block, uint32_t bytes);
int32_t multiout_rcon_variable(SortContext* ctx, PluginAttributes* attr, FileGroup* group,
                               RunBlockDescriptor* block, uint32_t bytes);
int32_t multiout_rcon_text(SortContext* ctx, PluginAttributes* attr, FileGroup* group,
                           RunBlockDescriptor* block, uint32_t bytes);
int32_t multiout_rcon_split(SortContext* ctx, PluginAttributes* attr, FileGroup* group,
                            RunBlockDescriptor* block, uint32_t bytes);
int32_t multiout_sel_rcon_fixed(SortContext* ctx, PluginAttributes* attr, FileGroup* group,
                                RunBlockDescriptor* block, uint32_t bytes);
int32_t multiout_sel_rcon_variable(SortContext* ctx, PluginAttributes* attr, FileGroup* group,
                                   RunBlockDescriptor* block, uint32_t bytes);
int32_t multiout_sel_rcon_text(SortContext* ctx, PluginAttributes* attr, FileGroup* group,
                               RunBlockDescriptor* block, uint32_t bytes);
int32_t multiout_sel_rcon_split(SortContext* ctx, PluginAttributes* attr, FileGroup* group,
                                RunBlockDescriptor* block, uint32_t bytes);
