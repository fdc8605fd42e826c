// Pass 2 of dravo: the words of the command line turned into the request's
// records.
#pragma once

#include "commands/dravo/command_context.h"

// The words after the program name: the process's own, or after an
// argument file a new list from pool kind 5 (argument_pass.h).
struct CommandLine {
  int count;      // number of words
  char** words;   // the words
};

// Reads every word in order: input file names, key items, flag letters and
// options with their operands (option_table.h). Sets DRVOPRIM.optionfunc
// to 0x80 (engine messages to the standard error stream) first. Stops at
// the first error: STEP_OK, STEP_ERROR (reported) or STEP_FATAL.
int parse_options(CommandContext* ctx, const CommandLine& line);
