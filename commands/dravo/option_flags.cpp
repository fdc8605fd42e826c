// Handlers of dravo's flag letters (pass 2). Flag letters combine in one
// word (-su); each sets its flag in the context, which the checks after the
// pass read, and its field or bit in DRVOPRIM.
//
//   option_sort       -s  function 's'
//   option_merge      -m  function 'm'
//   option_copy       -c  function 'c'
//   option_fifo       -f  optionfunc 0x01: equal keys keep their input order
//   option_suppress   -u  optionfunc 0x02: records with equal keys suppressed
//   option_reverse    -r  optionfunc 0x40: reverse order
//   option_overwrite  -v  fileoprat 0x13: an output may be one of the inputs
//   option_stdout     -w  fileoprat 0x20: output to the standard output
//   option_help       -h  usage text and exit code 0 after the pass
//
// A letter given twice is no error; -s with -m and the like are refused
// by the checks after the pass, which name both options.
#include "commands/dravo/command_codes.h"
#include "commands/dravo/option_table.h"

int option_sort(CommandContext* ctx, const OptionSpec&, const OptionUse&) {
  ctx->prim->function = 's';
  ctx->sort_given = 1;
  return STEP_OK;
}

int option_merge(CommandContext* ctx, const OptionSpec&, const OptionUse&) {
  ctx->prim->function = 'm';
  ctx->merge_given = 1;
  return STEP_OK;
}

int option_copy(CommandContext* ctx, const OptionSpec&, const OptionUse&) {
  ctx->prim->function = 'c';
  ctx->copy_given = 1;
  return STEP_OK;
}

int option_fifo(CommandContext* ctx, const OptionSpec&, const OptionUse&) {
  ctx->prim->optionfunc |= DRVO_OPT_KEEP_INPUT_ORDER;
  ctx->fifo_given = 1;
  return STEP_OK;
}

int option_suppress(CommandContext* ctx, const OptionSpec&, const OptionUse&) {
  ctx->prim->optionfunc |= DRVO_OPT_SUPPRESS;
  ctx->suppress_given = 1;
  return STEP_OK;
}

int option_reverse(CommandContext* ctx, const OptionSpec&, const OptionUse&) {
  ctx->prim->optionfunc |= DRVO_OPT_REVERSE;
  ctx->reverse_given = 1;
  return STEP_OK;
}

int option_overwrite(CommandContext* ctx, const OptionSpec&, const OptionUse&) {
  ctx->prim->fileoprat |= DRVO_FILE_OUTPUT_MAY_BE_INPUT;
  ctx->overwrite_given = 1;
  return STEP_OK;
}

int option_stdout(CommandContext* ctx, const OptionSpec&, const OptionUse&) {
  ctx->prim->fileoprat |= DRVO_FILE_STDOUT;
  ctx->stdout_given = 1;
  return STEP_OK;
}

int option_help(CommandContext* ctx, const OptionSpec&, const OptionUse&) {
  ctx->help_given = 1;
  return STEP_OK;
}
