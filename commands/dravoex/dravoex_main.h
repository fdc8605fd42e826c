// The dravoex command from its arguments to its exit code (kzr8exmain).
#pragma once

#include "commands/dravoex/ex_context.h"

// Result of prepare_ex_request when the request is ready to run.
constexpr int kExPrepareRun = -1;

// Everything between start-up and the run: argument files, blank markers,
// the first word, the help request, grouping, ordering, -define, the
// output group, the UCS-2 byte order, the analysis, the consistency rules
// and the defaults; after a failure the usage text when help was
// requested. Returns kExPrepareRun, or the exit code to end with (0 after
// a help request without failure, else 1). argc and argv are the process's
// own (argv[0] the program name).
int prepare_ex_request(ExCommandContext* ctx, int argc, char** argv);

// The whole command; never returns.
[[noreturn]] void dravoex_main(int argc, char** argv);
