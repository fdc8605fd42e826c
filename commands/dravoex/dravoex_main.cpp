// The dravoex command (kzr8exmain): start-up, the command line turned into
// keyword groups, the analysis into the extended parameter records, the
// run and the exit code.
//
//   dravoex_main        the whole command, ending in ex_exit_command.
//   prepare_ex_request  from the command-line words to records ready to run.
//
// Order of one run:
//   no argument, or just "-h"   usage text, exit 0, nothing set up;
//   start-up                    context, messages, installed version
//                               (ex_start.h);
//   words                       argument files, blank markers, the first
//                               word, the help request (command_words.h);
//   groups                      grouping, -option and -record first,
//                               -define, an output group when none was
//                               given (group_list.h, define_substitution.h);
//   analysis                    UCS-2 byte order, kzr8exanalyze,
//                               check_consistency, defaults;
//   end of parsing              after a failure: the usage text when help
//                               was requested, exit 1; after a help request
//                               without failure: the usage text, exit 0;
//   run                         drvoopen, drvoclse, the exit-code policy
//                               (request_finish.h).
//
// Example: dravoex -sort key=1.8asc -input reclen=80 file=in -output
// file=out sorts the 80-byte records of in by their first 8 bytes into out.
#include "commands/dravoex/dravoex_main.h"

#include <cstring>

#include "commands/dravoex/command_words.h"
#include "commands/dravoex/consistency_checks.h"
#include "commands/dravoex/define_substitution.h"
#include "commands/dravoex/ex_start.h"
#include "commands/dravoex/group_analysis.h"
#include "commands/dravoex/group_list.h"
#include "commands/dravoex/request_finish.h"
#include "commands/shared/exit_policy.h"
#include "commands/shared/usage_text.h"

namespace {

// Steps 9 to 17, once the words are ready.
int analyse_words(ExCommandContext* ctx, const TextList& words) {
  TextList groups{};
  if (build_groups(ctx, words, &groups) != EX_OK) return EX_FAILED;
  order_groups(&groups);
  if (apply_defines(ctx, &groups) != EX_OK) return EX_FAILED;
  if (ensure_output_group(ctx, &groups) != EX_OK) return EX_FAILED;
  if (read_ex_ucs2_byte_order(ctx) != EX_OK) return EX_FAILED;
  if (kzr8exanalyze(ctx, groups) != EX_OK) return EX_FAILED;
  if (check_consistency(ctx) != EX_OK) return EX_FAILED;
  return complete_ex_records(ctx);
}

}  // namespace

int prepare_ex_request(ExCommandContext* ctx, int argc, char** argv) {
  TextList words{static_cast<uint32_t>(argc - 1), 0, argv + 1};
  if (expand_ex_argument_files(ctx, &words) != EX_OK) return exit_code_for_failure(ctx);
  if (mark_blanks(ctx, &words) != EX_OK) return exit_code_for_failure(ctx);
  if (check_first_word(ctx, words) != EX_OK) return exit_code_for_failure(ctx);
  ctx->help_requested = help_requested(words) ? 1 : 0;

  if (analyse_words(ctx, words) != EX_OK) {
    if (ctx->help_requested) print_dravoex_usage();
    return exit_code_for_failure(ctx);
  }
  if (ctx->help_requested) {
    print_dravoex_usage();
    return 0;
  }
  return kExPrepareRun;
}

void dravoex_main(int argc, char** argv) {
  if (argc <= 1 || (argc == 2 && std::strcmp(argv[1], "-h") == 0)) {
    print_dravoex_usage();
    ex_exit_command(nullptr, 0);
  }
  ExCommandContext* ctx = nullptr;
  if (ex_command_start(&ctx) != 0) ex_exit_command(ctx, 1);

  int exit_code = prepare_ex_request(ctx, argc, argv);
  if (exit_code == kExPrepareRun) exit_code = run_ex_request(ctx);
  ex_exit_command(ctx, exit_code);
}
