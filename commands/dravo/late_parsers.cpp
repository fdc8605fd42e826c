// The options parsed after pass 2 (-e, -p, -M).
//
//   option_note_late           pass 2 handler: notes the option; its operand
//                              has been stepped over.
//   run_late_parsers           after a pass without error (and without -P):
//                              the parser of each noted option, -e, then -p,
//                              then -M.
//   parse_reconstruction_defs  -e: not built yet.
//   parse_selection_defs       -p: not built yet.
//   parse_kanji_defs           -M: not built yet.
//
// Until their own work lands, the three parsers refuse their option with
// message 4 naming it, so a command line that uses one ends with that
// message, the usage text and exit code 1, after every error of pass 2.
#include "commands/dravo/late_parsers.h"

#include "commands/dravo/command_messages.h"
#include "commands/dravo/option_table.h"

namespace {

struct LateOption {
  char letter;                           // the option letter
  uint8_t CommandContext::*noted;        // its flag in the context
  LateParser parser;                     // its parser
};

constexpr LateOption kLateOptions[] = {
    {'e', &CommandContext::reconstruction_noted, parse_reconstruction_defs},
    {'p', &CommandContext::selection_noted, parse_selection_defs},
    {'M', &CommandContext::kanji_noted, parse_kanji_defs},
};

}  // namespace

int option_note_late(CommandContext* ctx, const OptionSpec& spec, const OptionUse&) {
  for (const LateOption& late : kLateOptions) {
    if (late.letter == spec.letter) ctx->*late.noted = 1;
  }
  return STEP_OK;
}

int run_late_parsers(CommandContext* ctx, const CommandLine& line) {
  for (const LateOption& late : kLateOptions) {
    if (!(ctx->*late.noted)) continue;
    int status = late.parser(ctx, line);
    if (status != STEP_OK) return status;
  }
  return STEP_OK;
}

int parse_reconstruction_defs(CommandContext* ctx, const CommandLine&) {
  return option_error(ctx, MSG_OPTION_INVALID, "-e");
}

int parse_selection_defs(CommandContext* ctx, const CommandLine&) {
  return option_error(ctx, MSG_OPTION_INVALID, "-p");
}

int parse_kanji_defs(CommandContext* ctx, const CommandLine&) {
  return option_error(ctx, MSG_OPTION_INVALID, "-M");
}
