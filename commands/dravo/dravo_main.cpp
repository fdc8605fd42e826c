// The dravo command (kzr8main): start-up, the two passes over the command
// line, the checks, the run and the exit code.
//
//   dravo_main       the whole command, ending in exit_command.
//   prepare_request  from the command-line words to records ready to run.
//
// Order of one run:
//   no argument      usage text, exit 0, before anything is set up;
//   start-up         context, messages, installed version, UCS-2 byte
//                    order, records (command_start.h);
//   pass 1           argument files expanded (argument_pass.h);
//   pass 2           options, key items and input names (option_pass.h);
//   late parsers     -e, -p, -M (late_parsers.h);
//   checks           the option combination (option_checks.h);
//   end of parsing   after any error or -h: the usage text (not with -P)
//                    and exit 1, or 0 with -h; else the defaults
//                    (request_defaults.h);
//   run              drvoopen, drvoclse, the exit-code policy
//                    (request_run.h).
#include "commands/dravo/dravo_main.h"

#include "commands/dravo/command_start.h"
#include "commands/dravo/late_parsers.h"
#include "commands/dravo/option_checks.h"
#include "commands/dravo/option_pass.h"
#include "commands/dravo/request_defaults.h"
#include "commands/dravo/request_run.h"
#include "commands/shared/exit_policy.h"
#include "commands/shared/usage_text.h"

int prepare_request(CommandContext* ctx, int argc, char** argv, ArgumentFileReader reader) {
  CommandLine line{argc - 1, argv + 1};
  int status = expand_argument_files(ctx, &line, reader);
  if (status == STEP_OK) status = parse_options(ctx, line);
  if (status == STEP_OK && !ctx->procdef_used) status = run_late_parsers(ctx, line);
  if (status == STEP_OK && !ctx->procdef_used) status = check_options(ctx, argc - 1);
  if (status == STEP_FATAL) return exit_code_for_failure(ctx);

  if (status != STEP_OK || ctx->help_given) {
    if (!ctx->procdef_used) print_dravo_usage();
    return ctx->help_given ? 0 : exit_code_for_failure(ctx);
  }
  if (complete_records(ctx) != STEP_OK) return exit_code_for_failure(ctx);
  return kPrepareRun;
}

void dravo_main(int argc, char** argv) {
  if (argc <= 1) {
    print_dravo_usage();
    exit_command(nullptr, 0);
  }
  CommandContext* ctx = nullptr;
  if (command_start(&ctx) != 0) exit_command(ctx, 1);

  int exit_code = prepare_request(ctx, argc, argv, read_argument_file);
  if (exit_code == kPrepareRun) exit_code = run_request(ctx);
  exit_command(ctx, exit_code);
}
