// Which plug-in calls may move to a helper: the one place that decides it.
//
// A plug-in call moves to a helper (the input read-ahead, the output
// write-behind) only for a file group served by the native plug-in: the
// type code its status block carries from its first load is
// FS_TYPE_NATIVE (16). Its calls keep no state per thread and share
// nothing with the engine but the file, its block and the status block
// they are given, and a helper's call is made while the request's thread
// touches none of them. Another library (a COBOL run-time, a record
// manager) may expect every call on the thread that opened the file, so its
// calls stay on the request's thread. The type code, not a library's file
// name, decides: a renamed or relocated native plug-in is still the native
// one, and a library that only calls itself dvxntfs is not.
#pragma once

#include "dravonix/dvxplugin.h"

// The group's plug-in calls may be made on a helper thread.
inline bool plugin_calls_may_move(const FileGroup* group) {
  return group != nullptr && group->status != nullptr && group->status->type_code == FS_TYPE_NATIVE;
}
