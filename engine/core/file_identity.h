// File identity: the full path of a name, and whether two names denote one
// file. The request set-up asks it of every pair of inputs, outputs, the
// message file and the user attribute file; work-file creation asks it of a
// caller's work-file name against every file the request uses.
#pragma once

#include <cstddef>

struct SortContext;

enum : size_t { FULL_PATH_MAX = 520 };  // bytes of a full path buffer, terminator included

// The full path of name in out (FULL_PATH_MAX bytes, zero-filled first): 0;
// -1 after message 27 (the name has no full path within FULL_PATH_MAX bytes,
// result 215) or 79 (its folder part exists and is not a folder, result 234).
int full_path_parent_exists(SortContext* ctx, const char* name, char* out);

// 1 when the two names denote the same file (device and inode when both
// exist, else the normalised full paths), 0 when they do not, -1 when a
// name could not be resolved (full_path_parent_exists has reported it and a
// result code is recorded: the callers fail the request).
int is_same_file(SortContext* ctx, const char* name1, const char* name2);
