// The options parsed after pass 2: -e (reconstruction), -p (selection) and
// -M (kanji keys). Pass 2 only notes them and steps over their operands;
// their parsers then read the whole command line again, in the order -e,
// -p, -M, and build their blocks.
#pragma once

#include "commands/dravo/command_context.h"
#include "commands/dravo/option_pass.h"

// One late parser: reads every use of its option on the command line.
// STEP_OK, STEP_ERROR after its message, STEP_FATAL when memory ran out.
typedef int (*LateParser)(CommandContext* ctx, const CommandLine& line);

// Runs the parser of every noted option, in the order -e, -p, -M; the
// first that fails ends the chain with its status.
int run_late_parsers(CommandContext* ctx, const CommandLine& line);

// Parsers of the three options.
int parse_reconstruction_defs(CommandContext* ctx, const CommandLine& line);   // -e
int parse_selection_defs(CommandContext* ctx, const CommandLine& line);        // -p
int parse_kanji_defs(CommandContext* ctx, const CommandLine& line);            // -M
