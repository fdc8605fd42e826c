// Key items of the dravo command line: "-pos.lenTYPE[letters]", several
// per word.
#pragma once

#include "commands/dravo/command_context.h"

// Appends one KeyEntry per item of text (the word behind its '-'). STEP_OK;
// STEP_ERROR after message 7 naming the index of the failing item (the
// number of keys already counted); STEP_FATAL when memory ran out.
int parse_key_items(CommandContext* ctx, const char* text);
