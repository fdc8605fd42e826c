// The collating table of col fields, from -x (option_collating).
//
// The first -x makes the identity table (byte i weighs i); every item of
// this and any later -x changes one weight. An item is exactly four
// characters XXYY, two hexadecimal digits each (0-9, a-f, A-F), and sets
// the weight of byte XX to YY. Items are separated by runs of commas,
// blanks and tabs; a separator at the start counts as an empty item. An
// item of another length or a character that is no hexadecimal digit is
// message 4 naming "-x".
//
// Example: "-x 4161,6141" gives 'A' the weight of 'a' and 'a' the weight
// of 'A': the two swap places, they do not compare alike.
#include <cstring>

#include "commands/dravo/command_messages.h"
#include "commands/dravo/option_operands.h"
#include "commands/dravo/option_table.h"
#include "common/hex_digit.h"
#include "common/pool.h"

namespace {

constexpr size_t kTableSize = 256;
constexpr size_t kItemLength = 4;

bool is_item_separator(char c) { return c == ',' || is_blank_or_tab(c); }

}  // namespace

int option_collating(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use) {
  if (ctx->collating_table == nullptr) {
    auto* table = static_cast<uint8_t*>(pool_alloc(ctx, POOL_SORT_WORK, kTableSize));
    if (table == nullptr) return STEP_FATAL;
    for (size_t i = 0; i < kTableSize; ++i) table[i] = static_cast<uint8_t>(i);
    ctx->collating_table = table;
  }

  const char* p = use.operand;
  do {
    size_t length = 0;
    while (p[length] != '\0' && !is_item_separator(p[length])) ++length;
    if (length != kItemLength) return option_error(ctx, MSG_OPTION_INVALID, spec.name);
    int digits[kItemLength];
    for (size_t k = 0; k < kItemLength; ++k) {
      digits[k] = hex_digit_value(p[k]);
      if (digits[k] < 0) return option_error(ctx, MSG_OPTION_INVALID, spec.name);
    }
    ctx->collating_table[digits[0] * 16 + digits[1]] = static_cast<uint8_t>(digits[2] * 16 + digits[3]);
    p += kItemLength;
    while (is_item_separator(*p)) ++p;
  } while (*p != '\0');
  return STEP_OK;
}
