// The end of dravoex: the defaults of the request records, the run and
// its exit code (start-up steps 16, 17 and 19 to 21).
#pragma once

#include "commands/dravoex/ex_context.h"

// Step 16: function 's', recform 'f' for native inputs, optionfunc 80h,
// cdmode 237, input_string for a merge from the standard input, fieldmode
// only F3h or F4h. Step 17: without an input table, message 1 naming
// "-input" and EX_FAILED.
int complete_ex_records(ExCommandContext* ctx);

// Steps 19 to 21: releases pool kind 5, runs the request in one drvoopen
// at 0x20200000, turns its outcome into the exit code (reporting what the
// engine could not) and calls drvoclse unless the stub did not start the
// request. Returns the exit code.
int run_ex_request(ExCommandContext* ctx);
