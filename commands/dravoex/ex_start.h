// Start-up and end of the dravoex process (the first part of kzr8exmain).
#pragma once

#include "commands/dravoex/ex_context.h"

// Start-up steps 2 to 4: creates the context, sets up messages (level 2,
// standard error) and checks the installed version. Every failure has been
// reported (a fixed text before the message system works, message 85
// after). Returns 0 with *out set, or the exit code 1; *out is then the
// context to release, or nullptr when none could be made.
int ex_command_start(ExCommandContext** out);

// Step 13: the UCS-2 byte order from DVDBG_UCS2TYPE, or when that is unset
// from DRAVO_UCS2TYPE, into the context. EX_FAILED (result code 50 in the
// context, no message) when the value could not be copied.
int read_ex_ucs2_byte_order(ExCommandContext* ctx);

// Releases everything of the context: the message output, pool kinds 5, 4
// and 3, then the heap with the context. nullptr is accepted.
void ex_command_release(ExCommandContext* ctx);

// Releases the context (when there is one) and ends the process.
[[noreturn]] void ex_exit_command(ExCommandContext* ctx, int exit_code);
