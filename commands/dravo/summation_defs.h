// Summation fields of dravo's -g option: "pos.lenTYPE[letters]", several
// per operand.
#pragma once

#include "commands/dravo/command_context.h"

// Appends one SummationField per sum-def of text. Sets the summation flag of
// the context and optionfunc bit 0x04 first, whatever the outcome. STEP_OK;
// STEP_ERROR after message 8 naming the index of the failing field (the
// number of fields already counted); STEP_FATAL when memory ran out.
int parse_summation_defs(CommandContext* ctx, const char* text);
