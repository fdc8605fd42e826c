// Binding file groups to their file access plug-ins.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"

struct SortContext;

// Builds the classic request's FileSystemTable (slots 0, 4, 8-16, 18-24):
// 0, or -1 after the pool reported a memory failure.
int build_file_system_table(SortContext* ctx);

// The entry-table slot and status slot for a caller's FileSystemTypeCode:
// 0 with both set, -1 for a code no group may use.
int fs_slots_for_code(const SortContext* ctx, uint8_t code, uint32_t* table_slot, uint32_t* status_slot);

// Binds a group: loads its plug-in library when no group uses it yet and
// calls kzrfload for each of its files. 0, or -1 after a reported failure.
int kzr5aces(SortContext* ctx, FileGroup* group);

// Binds every input group (unless the caller puts the records) and every
// output group (unless the caller takes them), counting them in
// input_groups_bound and output_groups_bound so the request end knows which
// groups to release. 0, or -1 after the first failure was reported.
int bind_request_groups(SortContext* ctx);

// Chooses the group's open, close, read and write entry points by the type
// code the plug-in reported and the record form of its first file. 0, or -1.
int kzr5fscl(SortContext* ctx, FileGroup* group);

// Releases a group's binding (kzrfdelete; the library when its last group
// goes). 0, or -1 after a reported failure.
int kzr5acesdt(SortContext* ctx, FileGroup* group);
