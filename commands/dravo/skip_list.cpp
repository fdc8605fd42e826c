// Records to skip at the start of each input, from -R (option_skip_list).
//
// The operand holds one element per input, separated by commas: the list
// gets one entry more than the operand has commas, all 0 to begin with.
// Each element is blanks and tabs, then nothing (the entry stays 0) or a
// number, then blanks and tabs up to the comma or the end:
//   "5,,2"   skip 5, 0 and 2 records of the first three inputs
//   "5x"     refused
// A character other than a digit, a comma, a blank or a tab, two numbers in
// one element or a number beyond 32 bits unsigned is one message 5 naming
// "-R"; a second -R is message 3.
#include "commands/dravo/command_lists.h"
#include "commands/dravo/command_messages.h"
#include "commands/dravo/option_operands.h"
#include "commands/dravo/option_table.h"
#include "common/pool.h"

int option_skip_list(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use) {
  if (ctx->skip_list_given) return option_error(ctx, MSG_OPTION_DUPLICATE, spec.name);

  uint32_t entries = 1;
  for (const char* p = use.operand; *p != '\0'; ++p) {
    if (*p == ',') ++entries;
  }
  const uint64_t size = sizeof(InputSkipList) + sizeof(uint32_t) * static_cast<uint64_t>(entries);
  auto* list = static_cast<InputSkipList*>(pool_alloc(ctx, POOL_SORT_WORK, size));
  if (list == nullptr) return STEP_FATAL;
  list->count = entries;
  for (uint32_t i = 0; i < entries; ++i) list->skip[i] = 0;

  const char* p = use.operand;
  for (uint32_t i = 0; i < entries; ++i) {
    p = skip_blanks(p);
    if (*p != ',' && *p != '\0') {
      if (!read_digits(&p, kLargestUnsigned32, &list->skip[i])) {
        return option_error(ctx, MSG_VALUE_INVALID, spec.name);
      }
      p = skip_blanks(p);
      if (*p != ',' && *p != '\0') return option_error(ctx, MSG_VALUE_INVALID, spec.name);
    }
    if (*p == ',') ++p;
  }
  ctx->opt->skip_list = list;
  ctx->skip_list_given = 1;
  return STEP_OK;
}
