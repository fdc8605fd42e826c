// The cross-group rules of dravoex (check_consistency).
#pragma once

#include "commands/dravoex/ex_context.h"

// Applies the rules in their order; the first that fails is reported (one
// message) and ends the checks. On the way the collating table of colseq=
// is handed to every col key and condition. EX_OK or EX_FAILED.
int check_consistency(ExCommandContext* ctx);
