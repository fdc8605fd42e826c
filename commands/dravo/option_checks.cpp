// The checks of dravo's option combination (check_options), run after pass
// 2 when nothing has failed and no procedure-definition file was read.
//
// First a chain in which the first rule that matches reports and ends it:
//   1-6  exclusive options: -s/-m, -s/-c, -m/-c, -g/-f, -g/-u, -f/-u, -c
//        with -f, -g, -u, -r or -v, -m/-v (message 2 naming both);
//   7    neither -o nor -w (message 1 "-o"), except for a lone "-h";
//   8    text records on a file system other than the native one
//        (message 1 "-Z").
// Then, when the chain was quiet, four checks that each run even when an
// earlier one failed (so up to four messages):
//   9    col keys get the -x table, else message 7 for the first of them;
//   10   col selection conditions likewise, message 10;
//   11-14 a chain: key option n with wide characters (-T), EBCDIC text
//        (-q), standard output on a foreign file system (-F), no input
//        file (-m, or the standard input and what it cannot be);
//   15   a merge counts its inputs; 16 -T with -Z (message 4 "-Z").
// Last, when all passed: 17 variable records need a foreign file system
// on every side; 18 a Btrieve input gets the owner block in output slot 0.
#include "commands/dravo/option_checks.h"

#include <cstring>

#include "commands/dravo/command_codes.h"
#include "commands/dravo/command_lists.h"
#include "commands/dravo/command_messages.h"
#include "commands/dravo/name_tables.h"
#include "common/pool.h"
#include "dravonix/dvxfield.h"

namespace {

bool is_native(uint8_t fs_code) { return fs_code == 0 || fs_code == FS_TYPE_NATIVE; }

int exclusive(CommandContext* ctx, const char* first, const char* second) {
  msg_put(ctx, 0, MSG_OPTIONS_EXCLUSIVE, kCommandMessageLevel, first, second);
  return STEP_ERROR;
}

// Rules 1 to 8: the first that matches reports.
int check_exclusive_and_required(CommandContext* ctx, int command_words) {
  if (ctx->sort_given && ctx->merge_given) return exclusive(ctx, "-s", "-m");
  if (ctx->sort_given && ctx->copy_given) return exclusive(ctx, "-s", "-c");
  if (ctx->merge_given && ctx->copy_given) return exclusive(ctx, "-m", "-c");
  if (ctx->summation_given && ctx->fifo_given) return exclusive(ctx, "-g", "-f");
  if (ctx->summation_given && ctx->suppress_given) return exclusive(ctx, "-g", "-u");
  if (ctx->fifo_given && ctx->suppress_given) return exclusive(ctx, "-f", "-u");
  if (ctx->copy_given) {
    if (ctx->fifo_given) return exclusive(ctx, "-c", "-f");
    if (ctx->summation_given) return exclusive(ctx, "-c", "-g");
    if (ctx->suppress_given) return exclusive(ctx, "-c", "-u");
    if (ctx->reverse_given) return exclusive(ctx, "-c", "-r");
    if (ctx->overwrite_given) return exclusive(ctx, "-c", "-v");
  }
  if (ctx->merge_given && ctx->overwrite_given) return exclusive(ctx, "-m", "-v");

  const bool lone_help = ctx->help_given && !ctx->argument_file_used && command_words == 1;
  if (list_count(ctx, LIST_OUTPUTS) == 0 && !ctx->stdout_given && !lone_help) {
    return option_error(ctx, MSG_OPTION_MISSING, "-o");
  }

  if (ctx->prim->recform == 0) {
    bool foreign = !is_native(ctx->file->output_fs_code);
    const FileSystemCodeList* codes = input_fs_codes(ctx);
    for (uint32_t i = 0; i < codes->count && !foreign; ++i) foreign = !is_native(codes->codes[i]);
    if (foreign) return option_error(ctx, MSG_OPTION_MISSING, "-Z");
  }
  return STEP_OK;
}

// Rule 9: every col key gets the collating table.
int give_keys_the_collating_table(CommandContext* ctx) {
  for (uint32_t i = 0; i < ctx->key->count; ++i) {
    KeyEntry& key = ctx->key->keys[i];
    if (key.type != FT_COL) continue;
    if (ctx->collating_table == nullptr) {
      msg_put(ctx, 0, MSG_KEY_FIELD, kCommandMessageLevel, static_cast<int>(i));
      return STEP_ERROR;
    }
    key.extra.collating_table = ctx->collating_table;
  }
  return STEP_OK;
}

// Rule 10: every condition on a col field gets the collating table.
int give_conditions_the_collating_table(CommandContext* ctx) {
  auto* block = static_cast<SelectionBlock*>(ctx->lists[LIST_SELECTIONS].block);
  for (uint32_t i = 0; i < block->count; ++i) {
    SelectionCondition& condition = block->conditions[i];
    if (condition.operand1_type != FT_COL) continue;
    if (ctx->collating_table == nullptr) {
      msg_put(ctx, 0, MSG_SELECTION_FIELD, kCommandMessageLevel, static_cast<int>(i));
      return STEP_ERROR;
    }
    condition.collating_table = ctx->collating_table;
  }
  return STEP_OK;
}

// Rules 11 to 14: the first that matches reports.
int check_text_and_streams(CommandContext* ctx) {
  DRVOPRIM* prim = ctx->prim;
  if ((prim->keyoption & KEYATTR_ARITHMETIC) != 0 && prim->keyoption2 != 0) {
    return option_error(ctx, MSG_OPTION_INVALID, "-T");
  }
  if (prim->cdmode == CODESET_EBCDIC &&
      (prim->fieldmode == kFieldModeSplit || prim->fieldmode == kFieldModeFixed)) {
    return option_error(ctx, MSG_OPTION_INVALID, "-q");
  }
  if (ctx->stdout_given && !is_native(ctx->file->output_fs_code)) {
    return option_error(ctx, MSG_OPTION_INVALID, "-F");
  }
  if (list_count(ctx, LIST_INPUT_NAMES) == 0) {
    if (ctx->merge_given) return option_error(ctx, MSG_OPTION_INVALID, "-m");
    prim->fileoprat |= DRVO_FILE_STDIN;
    const FileSystemCodeList* codes = input_fs_codes(ctx);
    if (codes->count == 0 || is_native(codes->codes[0])) {
      if (prim->recform == 'v') return option_error(ctx, MSG_OPTION_INVALID, "-Z");
    } else {
      return option_error(ctx, MSG_OPTION_INVALID, "-F");
    }
  }
  return STEP_OK;
}

// Rule 17: variable records live only on the foreign file systems.
int check_variable_records(CommandContext* ctx) {
  if (ctx->prim->recform != 'v' || ctx->procdef_used) return STEP_OK;
  if (is_native(ctx->file->output_fs_code)) return option_error(ctx, MSG_OPTION_INVALID, "-Z");
  const FileSystemCodeList* codes = input_fs_codes(ctx);
  for (uint32_t i = 0; i < codes->count; ++i) {
    if (is_native(codes->codes[i])) return option_error(ctx, MSG_OPTION_INVALID, "-Z");
  }
  return STEP_OK;
}

// Rule 18: a Btrieve input takes one output at most; the owner names get
// one slot per input file, and output slot 0 carries the owner block.
int hand_over_owner_block(CommandContext* ctx) {
  if (!ctx->btrieve_input) return STEP_OK;
  const uint32_t outputs = list_count(ctx, LIST_OUTPUTS);
  if (outputs >= 2) return option_error(ctx, MSG_OPTION_INVALID, "-o");
  if (list_reserve(ctx, LIST_OWNER_NAMES, list_count(ctx, LIST_INPUT_NAMES)) != 0) return STEP_FATAL;
  if (ctx->owner_block == nullptr) {
    ctx->owner_block = static_cast<OutputListEntry*>(pool_alloc(ctx, POOL_SORT_WORK, sizeof(OutputListEntry)));
    if (ctx->owner_block == nullptr) return STEP_FATAL;
    std::memset(ctx->owner_block, 0, sizeof(OutputListEntry));
  }
  ctx->owner_block->btrieve.owner_names = owner_names(ctx);
  OutputList* list = output_list(ctx);
  if (outputs == 1) ctx->file->output_name = list->entries[0]->file.path;
  list->entries[0] = ctx->owner_block;
  return STEP_OK;
}

}  // namespace

int check_options(CommandContext* ctx, int command_words) {
  int status = check_exclusive_and_required(ctx, command_words);
  if (status != STEP_OK) return status;

  bool failed = give_keys_the_collating_table(ctx) != STEP_OK;
  failed = give_conditions_the_collating_table(ctx) != STEP_OK || failed;
  failed = check_text_and_streams(ctx) != STEP_OK || failed;
  if (ctx->merge_given) ctx->prim->input_string = list_count(ctx, LIST_INPUT_NAMES);
  if (ctx->prim->fieldmode != 0 && ctx->prim->recform != 0) {
    failed = option_error(ctx, MSG_OPTION_INVALID, "-Z") != STEP_OK || failed;
  }
  if (failed) return STEP_ERROR;

  status = check_variable_records(ctx);
  if (status != STEP_OK) return status;
  return hand_over_owner_block(ctx);
}
