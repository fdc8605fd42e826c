// When the request may hand work to helper threads of its own.
//
// A helper is worth a thread only when the process has a second processor
// for it (platform/cores.h: the affinity mask, so `taskset -c 0` leaves
// everything on the request's thread, exactly as without helpers). A
// plug-in call moves to a helper only for the native plug-in, whose calls
// keep no state per thread and share nothing with the engine but the
// file, its block and the status block they are given; another library
// (a COBOL run-time, a record manager) may expect every call on the thread
// that opened the file.
#pragma once

#include <cstring>

#include "dravonix/dvxplugin.h"
#include "platform/cores.h"

// The process may run a helper beside the request's thread.
inline bool helpers_may_start() { return cores_usable() >= 2; }

// The group's plug-in calls may be made on a helper thread.
inline bool plugin_calls_may_move(const FileGroup* group) {
  const PluginEntryTable* entries = group->entries;
  return entries != nullptr && entries->library_name != nullptr &&
         std::strcmp(entries->library_name, "dvxntfs.dll") == 0;
}
