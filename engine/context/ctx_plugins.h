// SortContext concern: the file access plug-ins and the file groups.
//
// Owner: the plug-in binding (FileSystemTable, kzr5aces, kzr5fscl,
// kzr5acesdt) and the parameter checks that create the file groups. The
// groups themselves are pool records reached from the published
// input_groups and output_group; here are the record description every
// plug-in call gets, the 25 plug-in slots, and the counts of the groups.
//
// `attributes` is the record description that the plug-ins receive as the
// first argument of every entry point (and the separator judgement of the
// common library). The engine's fields of the same names are these: the
// record form (SortContext.record_form), the code set (SortContext.code_set,
// also the plug-ins' code set), the record separator and its length, the
// end-of-file-mark flag and the empty-file mode of the record-manager
// plug-in live here and nowhere else. Three words are copies made for the
// extended interface at the end of its set-up: attributes.reconstruct_on
// (of SortContext.reconstruct_on; 0 on the classic interface, which is what
// keeps the common library's shift_field_positions from lengthening the
// output record there), attributes.key_table (of SortContext.key_table) and
// attributes.output_record_length (the address of
// SortContext.output_record_length).
//
// Declarations only: no routine lives here.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"
#include "engine/context/file_system_table.h"

struct PluginFields {
  PluginAttributes attributes;                       // what every plug-in call is told about the records
  PluginEntryTable* plugin_tables[FS_SLOT_COUNT];    // FileSystemTable: the entry table of each slot, or null
  PluginStatusBlock* plugin_status[FS_SLOT_COUNT];   // FileSystemTable: the status block of each slot, or null
  uint32_t input_group_count;   // input files (classic: one group per file); 1 for standard input
  uint32_t output_file_count;   // output files over all output groups (classic: the list count, else 1)
  uint8_t mf_sequential_output; // 1: a Micro Focus sequential file is in use (code 21)
  uint8_t mf_relative_output;   // 1: a Micro Focus relative file is in use (code 23)
  uint8_t mf_indexed_output;    // 1: a Micro Focus indexed file is in use (code 22)
  uint8_t btrieve_input;        // 1: an input is served by the Btrieve plug-in (code 20)
  uint32_t input_groups_bound;  // input groups (in chain order) handed to kzr5aces; the request end
                                // releases exactly these
  uint32_t output_groups_bound; // output groups (in chain order) handed to kzr5aces
};
