// Blocks of the file groups the set-up builds for both interfaces
// (group_setup.cpp).
#pragma once

#include <cstdint>

#include "dravonix/drvo.h"
#include "dravonix/dvxplugin.h"

struct SortContext;

// A zeroed FileGroup with `files` FileControlBlocks behind it in one block
// of the request pool: the file records chained in order, each pointing
// back at the group, and the group's first file record (nullptr for none).
// Nothing else is set. nullptr after the pool has reported a shortage.
FileGroup* new_file_group(SortContext* ctx, uint32_t files);

// The engine's IndexKeyDescription of a caller's index description: the
// index flags and each segment's position, length, type, order, creation
// method and further bits, in the caller's order. nullptr after the pool
// has reported a shortage.
IndexKeyDescription* copy_index_description(SortContext* ctx, const IndexDescription* index);
IndexKeyDescription* copy_index_description(SortContext* ctx, const DVFILE_IDX* index);
