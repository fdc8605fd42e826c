// Start-up and end of the dravo process.
#pragma once

#include "commands/dravo/command_context.h"

// Start-up steps 2 to 7: creates the context and points it at the name
// tables, sets up messages (level 2, standard error), checks the installed
// version, takes the UCS-2 byte order and allocates the parameter records
// and their first lists. Every failure has been reported (a fixed text
// before the message system works, a catalogue message after). Returns 0
// with *out set, or the exit code 1; *out is then the context to release,
// or nullptr when none could be made.
int command_start(CommandContext** out);

// Releases everything of the context: the message output, pool kinds 5, 4
// and 3, then the heap with the context. nullptr is accepted.
void command_release(CommandContext* ctx);

// Releases the context (when there is one) and ends the process.
[[noreturn]] void exit_command(CommandContext* ctx, int exit_code);
