// The request's table of file access plug-ins (FileSystemTable).
//
// Every request builds 25 slots, each one block holding a PluginEntryTable
// (the plug-in library and its entry points) and a PluginStatusBlock (the
// state of the underlying library, shared by every group on it); the
// context keeps their addresses in SortContext.plugin_tables[slot] and
// SortContext.plugin_status[slot]. A file group's FileSystemTypeCode picks
// the entry table and the status block it uses; several codes share one
// status block (all COBOL kinds but 32 share slot 9's, all Micro Focus
// kinds slot 12's), so one underlying library has one session and one use
// count.
//
//   code (caller)                  entry table slot   status slot
//   0, 1, 16, standard streams     16                 16
//   2, 25                          9 (19 under BSAM)  9
//   5                              4                  4
//   18                             11                 9
//   19                             10                 9
//   20                             18                 18
//   21                             12                 12
//   22                             14                 12
//   23                             13                 12
//   32                             19                 19
//
// Declarations only: no routine lives here.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"

enum : uint32_t {
  FS_SLOT_COUNT = 25,  // slots of every request
};

// Slot numbers (SortContext.plugin_tables / plugin_status index). The
// classic set-up leaves slots 1-3, 5-7 and 17 unbuilt (both words null);
// the extended set-up gives them blocks without names. No accepted code
// selects a slot on which the two differ.
enum FileSystemSlot : uint32_t {
  FS_SLOT_NATIVE_0 = 0,        // "dvxntfs.dll", no underlying library (no accepted code selects it)
  FS_SLOT_VQL = 4,             // "dvxvql.dll" (code 5)
  FS_SLOT_EMPTY_8 = 8,         // empty name
  FS_SLOT_COBOL_SEQ = 9,       // "dvxcblrt.dll"; the shared COBOL status block ("COBOL File System")
  FS_SLOT_COBOL_REL = 10,      // "dvxcblrl.dll"
  FS_SLOT_COBOL_IDX = 11,      // "dvxcblidx.dll"
  FS_SLOT_MF_SEQ = 12,         // "dvxmfcblrt.dll"; the shared Micro Focus status block ("dvxntfs.dll")
  FS_SLOT_MF_REL = 13,         // "dvxmfcblrl.dll"
  FS_SLOT_MF_IDX = 14,         // "dvxmfcblidx.dll"
  FS_SLOT_EMPTY_15 = 15,       // empty name, no underlying library
  FS_SLOT_NATIVE = 16,         // "dvxntfs.dll": native files and the standard streams
  FS_SLOT_BTRIEVE = 18,        // "dvxbtrieve.dll" ("DVXBTRV.DLL")
  FS_SLOT_COBOL_SEQ_LINE = 19, // "dvxcblrtl.dll" (code 32, or 2/25 under DRAVO_COBFSYS_MODE BSAM/LBSAM)
  FS_SLOT_COBOL_SPARE_20 = 20, // empty name; status "COBOL File System" (no accepted code selects it)
  FS_SLOT_COBOL_SPARE_21 = 21, // as 20
  FS_SLOT_ZPF_FIRST = 22,      // slots 22..24: empty; status carries the DRAVO_ZPFSERVER string
};

// FileSystemTypeCode values a caller may give that are not type codes a
// plug-in reports (those are FS_TYPE_* in dvxplugin.h).
enum FileSystemCallerCode : uint8_t {
  FS_CODE_DEFAULT = 0,          // native
  FS_CODE_NATIVE_OLD = 1,       // native
  FS_CODE_COBOL_SEQ_OLD = 2,    // COBOL sequential (as 25)
  FS_CODE_VQL = 5,              // the record-manager plug-in
  FS_CODE_COBOL_SEQ_LINE = 32,  // COBOL sequential, second variant
  FS_CODE_ZPF_SEQ = 35,         // zpf sequential (refused by the engine; skipped in name checks)
  FS_CODE_ZPF_REL = 36,         // zpf relative (as 35)
  FS_CODE_ZPF_IDX = 37,         // zpf indexed (as 35)
};

// One slot: the two records in one pool block (kind 3), zero-filled.
struct PluginSlot {
  PluginEntryTable table;    // the plug-in library and its entry points
  PluginStatusBlock status;  // the underlying library's shared state
};
static_assert(sizeof(PluginSlot) == sizeof(PluginEntryTable) + sizeof(PluginStatusBlock),
              "PluginSlot: the two records back to back");
