// The last touches to dravo's records before the request runs.
#pragma once

#include "commands/dravo/command_context.h"

// Defaults and clean-up: function 's' when none was given; empty lists
// (input file-system codes, index items, summation, selection and
// reconstruction blocks) replaced by null pointers; outmode 2 for more than
// one output; the field separator converted into the code set.
// STEP_OK, or STEP_FATAL when memory ran out (reported).
int complete_records(CommandContext* ctx);

// The key list to hand to drvoopen: nullptr when there is no key (the whole
// record is then the key).
DRVOKEY* keys_for_engine(CommandContext* ctx);
