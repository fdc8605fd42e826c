// -P: a whole request read from a procedure-definition file (a stored
// request of the windowed front end, in its private-profile format).
#pragma once

#include "commands/dravo/command_context.h"

// Reads the file and fills DRVOPRIM, DRVOKEY, DRVOFILE and DRVOOPT of the
// command from it (the main flow has prepared them with their defaults).
// 0, or -1 after what the reader knows has been printed: a catalogue
// message (open and read failures, memory), or an English notice on the
// standard output naming a missing key or a refused value, or nothing.
int read_procdef_file(CommandContext* ctx, const char* file_name);
