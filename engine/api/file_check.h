// File status checks (kzr5fchk) and the same-file judgement.
#pragma once

#include <cstddef>

struct SortContext;

enum : size_t { FULL_PATH_MAX = 520 };  // bytes of a full path buffer, terminator included

// Asks every input and output file for its status through its plug-in,
// turns a folder output into "<folder>/dravoout" where the output-division
// flag allows it, and probes the message file. 0, or -1 after a reported
// failure (or a plug-in's memory failure).
int kzr5fchk(SortContext* ctx);

// The full path of name in out (FULL_PATH_MAX bytes, zero-filled first): 0;
// -1 after message 27 (the name has no full path within FULL_PATH_MAX bytes,
// result 215) or 79 (its folder part exists and is not a folder, result 234).
int full_path_parent_exists(SortContext* ctx, const char* name, char* out);

// 0 when the two names denote the same file (device and inode when both
// exist, else the normalised full paths), 1 when they do not, -1 when a name
// could not be resolved (full_path_parent_exists has reported it and a
// result code is recorded: the callers fail the request).
int same_file_check(SortContext* ctx, const char* name1, const char* name2);
