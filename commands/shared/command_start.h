// Start-up and end pieces both commands share: the context with its
// messages and the installed-version check, the UCS-2 byte order of the
// environment, and the release of everything a context holds.
//
// A command's context is created by pool_create and begins with the
// CommonContextHeader, so these routines take it as void*.
#pragma once

#include <cstddef>

// The UCS-2 byte order a command keeps in its context.
constexpr int SHARED_UCS2_DEFAULT = 0;        // neither variable, or another text
constexpr int SHARED_UCS2_LITTLE_ENDIAN = 1;  // "LITTLE_ENDIAN"
constexpr int SHARED_UCS2_BIG_ENDIAN = 2;     // "BIG_ENDIAN"

// Creates a zero-filled context of context_size bytes, sets up messages
// (level 2, standard error) and checks the installed version. Every
// failure has been reported (a fixed text before the message system works,
// message 85 after). Returns 0 with *out set, or the exit code 1; *out is
// then the context to release, or nullptr when none could be made.
int start_command_context(size_t context_size, void** out);

// The UCS-2 byte order from DVDBG_UCS2TYPE, or when that is unset from
// DRAVO_UCS2TYPE: one of SHARED_UCS2_*. -1 (result code 50 in the context,
// no message) when the value could not be copied.
int read_ucs2_byte_order(void* context);

// Releases everything of the context: the message output, pool kinds 5, 4
// and 3, then the heap with the context. nullptr is accepted.
void release_command_context(void* context);
