// Writing an output group's block into its files (output_divide.cpp).
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"

struct SortContext;

// Writes the group's current file's I/O block (data start to end of data)
// through the group's plug-in, moving on to the next file of the list on a
// full device or a reached limit. -1 after a reported failure (or a
// cancel), else non-negative.
int32_t kzr3fdivide(SortContext* ctx, PluginAttributes* attr, FileGroup* group);
