// File identity: the full path of a name, the file it really opens, and
// whether two names denote one file. The request set-up asks it of every pair of inputs, outputs, the
// message file and the user attribute file; work-file creation asks it of a
// caller's work-file name against every file the request uses.
#pragma once

#include <cstddef>

#include "platform/paths.h"

struct SortContext;

enum : size_t { FULL_PATH_MAX = 520 };  // bytes of a full path buffer, terminator included

// The full path of name in out (FULL_PATH_MAX bytes, zero-filled first): 0;
// -1 after message 27 (the name has no full path within FULL_PATH_MAX bytes,
// result 215) or 79 (its folder part exists and is not a folder, result 234).
int full_path_parent_exists(SortContext* ctx, const char* name, char* out);

// The file a name really opens (platform/paths.h: device and inode of an
// existing file, else its resolved folder plus its name), after
// full_path_parent_exists has accepted the name: 0 with *out, or -1 as
// full_path_parent_exists. The checks that compare many names resolve each
// one once and compare the identities.
int resolve_file_identity(SortContext* ctx, const char* name, PathIdentity* out);

// 1 when the two names denote the same file (their identities), 0 when
// they do not, -1 when a name could not be resolved (full_path_parent_exists
// has reported it and a result code is recorded: the callers fail the
// request).
int is_same_file(SortContext* ctx, const char* name1, const char* name2);
