// Writing an output group's block into its files (output_divide.cpp).
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"

struct SortContext;

// What kzr3fdivide notes before its first plug-in call, for the rest of
// the call (fdivide_finish).
struct DivideWrite {
  FileControlBlock* file;  // the file the first write goes to
  uint8_t* saved_start;    // the I/O block's data start before the write (put back at the end)
  uint8_t* saved_end;      // its end of data likewise
  int64_t bytes;           // bytes the first write is asked for
};

// Writes the group's current file's I/O block (data start to end of data)
// through the group's plug-in, moving on to the next file of the list on a
// full device or a reached limit. -1 after a reported failure (or a
// cancel), else non-negative.
int32_t kzr3fdivide(SortContext* ctx, PluginAttributes* attr, FileGroup* group);

// kzr3fdivide in three steps, so that the output write-behind can make the
// first plug-in call on its helper (output_behind.cpp); kzr3fdivide is
// exactly fdivide_begin, fdivide_plugin_write, fdivide_finish.
//   fdivide_begin         the block counted in the file, the group's
//                         division flag shared (request's thread);
//   fdivide_plugin_write  the plug-in's write call alone (it touches the
//                         file, its I/O block and the group's status block);
//   fdivide_finish        everything after the first answer: a failure's
//                         report, the window message and cancel, moving on
//                         to the next files (with their own writes), the
//                         block's data start and end put back.
DivideWrite fdivide_begin(FileGroup* group);
PluginResult fdivide_plugin_write(PluginAttributes* attr, FileGroup* group, FileControlBlock* file);
int32_t fdivide_finish(SortContext* ctx, PluginAttributes* attr, FileGroup* group, const DivideWrite& first,
                       PluginResult written);
// The request has failed (or was cancelled) elsewhere while the first
// write was under way: only that write's own failure is reported, as
// kzr3fdivide would have reported it; the window message and everything
// after it are left out, and the block's data start and end put back.
void fdivide_abandon(SortContext* ctx, PluginAttributes* attr, FileGroup* group, const DivideWrite& first,
                     PluginResult written);
