// The options parsed after pass 2 (-e, -p, -M), and what their parsers
// share.
//
//   option_note_late   pass 2 handler: notes the option; its operand has
//                      been stepped over.
//   run_late_parsers   after a pass without error (and without -P): the
//                      parser of each noted option, -e, then -p, then -M.
//   late_operand       the operand of one use behind blanks and tabs.
//   late_constant_env  cdmode, altmode and text records for the constants.
//   keep_constant      a built constant copied into its own pool block.
//   skip_separators    commas, blanks and tabs between definitions.
#include "commands/dravo/late_parsers.h"

#include <cstring>

#include "commands/dravo/command_codes.h"
#include "commands/dravo/command_messages.h"
#include "commands/dravo/option_operands.h"
#include "commands/dravo/option_table.h"
#include "common/pool.h"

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

const char* late_operand(const OptionUse& use) {
  if (use.operand == nullptr) return nullptr;
  const char* text = skip_blanks(use.operand);
  return *text == '\0' ? nullptr : text;
}

ConstantEnv late_constant_env(const CommandContext* ctx) {
  const DRVOPRIM* prim = ctx->prim;
  ConstantEnv env{};
  env.cdmode = prim->cdmode;
  env.altmode = prim->altmode;
  env.text_records = prim->fieldmode == kFieldModeSplit || prim->fieldmode == kFieldModeFixed;
  return env;
}

uint8_t* keep_constant(CommandContext* ctx, const ConstantBytes& constant, size_t block_size) {
  if (block_size < constant.size) block_size = constant.size;
  auto* block = static_cast<uint8_t*>(pool_alloc(ctx, POOL_SORT_WORK, block_size));
  if (block == nullptr) return nullptr;
  std::memset(block, 0, block_size);
  std::memcpy(block, constant.bytes, constant.size);
  return block;
}

const char* skip_separators(const char* p) {
  while (*p == ',' || is_blank_or_tab(*p)) ++p;
  return p;
}
