// The checks of dravo's option combination after the words have been read.
#pragma once

#include "commands/dravo/command_context.h"

// Runs the checks of the whole command line; command_words is the number of
// words the process was given (the -h alone exception). Hands the -x table
// to col keys and col conditions. STEP_OK, STEP_ERROR after one to four
// messages, or STEP_FATAL when memory ran out.
int check_options(CommandContext* ctx, int command_words);
