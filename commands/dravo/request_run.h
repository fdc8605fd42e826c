// Running dravo's request through the engine load stub.
#pragma once

#include "commands/dravo/command_context.h"

// Calls drvoopen once at interface word 0x11600000 with the records, then
// drvoclse (unless the stub did not start the request), and returns the
// exit code of the exit-code policy. Failures of drvoopen that the engine
// has not reported itself are reported here.
int run_request(CommandContext* ctx);
