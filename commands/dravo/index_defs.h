// The index description of an indexed output: dravo's -X items and -I
// flags.
#pragma once

#include "commands/dravo/command_context.h"

// Appends one IndexKeyItem per index-def of text. STEP_OK; STEP_ERROR after
// message 4 naming "-X"; STEP_FATAL when memory ran out.
int parse_index_defs(CommandContext* ctx, const char* text);
