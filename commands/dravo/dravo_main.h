// The dravo command from its arguments to its exit code (kzr8main).
#pragma once

#include "commands/dravo/argument_pass.h"
#include "commands/dravo/command_context.h"

// Result of prepare_request when the request is ready to run.
constexpr int kPrepareRun = -1;

// Everything between start-up and the run: pass 1 (argument files through
// reader), pass 2, the late parsers, the checks, the usage text and exit
// code of a failed or -h command line, and the last touches to the
// records. Returns kPrepareRun, or the exit code to end with (0 or 1).
// argc and argv are the process's own (argv[0] the program name).
int prepare_request(CommandContext* ctx, int argc, char** argv, ArgumentFileReader reader);

// The whole command; never returns.
[[noreturn]] void dravo_main(int argc, char** argv);
