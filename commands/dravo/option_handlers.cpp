// Handlers of the options that set single fields of the run (pass 2).
//
//   option_record_length   -z recsize: reclen.
//   option_record_form     -Z f|v: recform.
//   option_message_level   -l 0..5: msglevel, one more than the digit.
//   option_check_level     -k 0..7: chklevel, one more than the digit.
//   option_message_file    -G msgfile: the message file of DRVOFILE.
//   option_memory_size     -y kilobytes: memsize in bytes, at most 0x7FFFFC00.
//   option_debug           -D t: debuginfo 1 (keep the work files).
//   option_output_file     -o outfile: one more output entry.
//   option_argument_file   -a: already expanded before the pass.
//
// Each refusal names the option: message 3 for a second use where only one
// is allowed, 5 for a value that is not one, 4 for anything else wrong
// (mostly characters behind a good value).
#include <cstring>

#include "commands/dravo/command_lists.h"
#include "commands/dravo/command_messages.h"
#include "commands/dravo/option_operands.h"
#include "commands/dravo/option_table.h"

namespace {

constexpr uint32_t kLargestMemorySize = 0x7FFFFC00;   // bytes: the largest memsize, (2^21 - 1) KiB
constexpr uint64_t kBytesPerKilobyte = 1024;
constexpr char kHighestMessageLevel = '5';
constexpr char kHighestCheckLevel = '7';

// A numeric operand: STEP_OK with *out, or the refusal.
int number_operand(CommandContext* ctx, const OptionSpec& spec, const char* operand, uint32_t* out) {
  switch (scan_number_operand(operand, kLargestSigned32, out)) {
    case NUMBER_OK:
      return STEP_OK;
    case NUMBER_TRAILING:
      return option_error(ctx, MSG_OPTION_INVALID, spec.name);
    default:
      return option_error(ctx, MSG_VALUE_INVALID, spec.name);
  }
}

// A single digit '0'..highest followed by nothing but blanks and tabs:
// STEP_OK with the digit's value, message 5 for another first character,
// message 4 for anything behind it.
int level_operand(CommandContext* ctx, const OptionSpec& spec, const char* operand, char highest,
                  uint8_t* out) {
  const char digit = operand[0];
  if (digit < '0' || digit > highest) return option_error(ctx, MSG_VALUE_INVALID, spec.name);
  if (*skip_blanks(operand + 1) != '\0') return option_error(ctx, MSG_OPTION_INVALID, spec.name);
  *out = static_cast<uint8_t>(digit - '0');
  return STEP_OK;
}

}  // namespace

int option_record_length(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use) {
  if (ctx->reclen_given) return option_error(ctx, MSG_OPTION_DUPLICATE, spec.name);
  uint32_t length = 0;
  int status = number_operand(ctx, spec, use.operand, &length);
  if (status != STEP_OK) return status;
  ctx->prim->reclen = length;
  ctx->reclen_given = 1;
  return STEP_OK;
}

int option_record_form(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use) {
  if (ctx->prim->recform != 0) return option_error(ctx, MSG_OPTION_DUPLICATE, spec.name);
  const char* form = use.operand;
  if ((form[0] != 'f' && form[0] != 'v') || form[1] != '\0') {
    return option_error(ctx, MSG_OPTION_INVALID, spec.name);
  }
  ctx->prim->recform = static_cast<uint8_t>(form[0]);
  return STEP_OK;
}

int option_message_level(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use) {
  uint8_t digit = 0;
  int status = level_operand(ctx, spec, use.operand, kHighestMessageLevel, &digit);
  if (status == STEP_OK) ctx->prim->msglevel = static_cast<uint8_t>(digit + 1);
  return status;
}

int option_check_level(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use) {
  uint8_t digit = 0;
  int status = level_operand(ctx, spec, use.operand, kHighestCheckLevel, &digit);
  if (status == STEP_OK) ctx->prim->chklevel = static_cast<uint8_t>(digit + 1);
  return status;
}

int option_message_file(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use) {
  if (ctx->file->message_file != nullptr) return option_error(ctx, MSG_OPTION_DUPLICATE, spec.name);
  ctx->file->message_file = use.operand;
  return STEP_OK;
}

int option_memory_size(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use) {
  // After -y 0 the size is still unset, so a second -y is accepted then.
  if (ctx->prim->memsize != 0) return option_error(ctx, MSG_OPTION_DUPLICATE, spec.name);
  uint32_t kilobytes = 0;
  int status = number_operand(ctx, spec, use.operand, &kilobytes);
  if (status != STEP_OK) return status;
  // Computed wide: 2097152 KiB and more would not fit 32 bits.
  const uint64_t bytes = static_cast<uint64_t>(kilobytes) * kBytesPerKilobyte;
  ctx->prim->memsize = bytes > kLargestMemorySize ? kLargestMemorySize : static_cast<uint32_t>(bytes);
  ctx->configured_memsize = ctx->prim->memsize;
  return STEP_OK;
}

int option_debug(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use) {
  if (std::strcmp(use.operand, "t") != 0) return option_error(ctx, MSG_VALUE_INVALID, spec.name);
  ctx->prim->debuginfo = 1;
  return STEP_OK;
}

int option_output_file(CommandContext* ctx, const OptionSpec&, const OptionUse& use) {
  return add_output_file(ctx, use.operand);
}

int option_argument_file(CommandContext*, const OptionSpec&, const OptionUse&) {
  return STEP_OK;
}
