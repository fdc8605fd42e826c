// Key items (parse_key_items), read in pass 2 from every word that begins
// with '-' and a digit.
//
// One item is: position digits, '.', length digits (at least one), a
// three-letter type name of the key type table, then letters up to the
// end, a comma, a blank, a tab or a digit:
//   a r            order ascending 0x10 / descending 0x20 (the last wins; a by default)
//   b d i j n m N  option bits 0x01 0x02 0x04 0x08 0x10 0x20 0x40 (m: kanji key)
//   w              options2 0x02 (wide characters)
// Commas, blanks and tabs separate items; since a digit also ends the
// letters, "1.4asc5.2ebc" is two items. Positions are passed on as written;
// uc2 becomes the big-endian type 214 under the BIG_ENDIAN byte order.
//
// Example: "1.8asc,10.4zdlr" gives {1, 8, 161, 0x10} and {10, 4, 162, 0x20}.
#include "commands/dravo/key_items.h"

#include "commands/dravo/command_lists.h"
#include "commands/dravo/command_messages.h"
#include "commands/dravo/name_tables.h"
#include "commands/dravo/option_operands.h"
#include "dravonix/dvxfield.h"

namespace {

bool ends_letters(char c) { return c == '\0' || c == ',' || is_blank_or_tab(c) || is_digit(c); }

// Reads one item at *p into entry and moves *p behind its letters.
bool read_key_item(const CommandContext* ctx, const char** p, KeyEntry* entry) {
  const CommandNameTables& names = *ctx->names;
  const char* q = *p;
  if (!read_position_length(&q, &entry->position, &entry->length)) return false;

  int type = name_code(names.key_types, q);
  if (type < 0) return false;
  if (type == FT_UC2 && ctx->ucs2_byte_order == UCS2_ORDER_BIG_ENDIAN) type = FT_UC2_BE;
  entry->type = static_cast<uint8_t>(type);
  q += names.key_types.width;

  entry->order = ORDER_ASCENDING;
  for (; !ends_letters(*q); ++q) {
    int code;
    if ((code = name_code(names.key_order_letters, q)) >= 0) {
      entry->order = static_cast<uint8_t>(code);
    } else if ((code = name_code(names.key_option_letters, q)) >= 0) {
      entry->options |= static_cast<uint8_t>(code);
    } else if ((code = name_code(names.wide_letter, q)) >= 0) {
      entry->options2 |= static_cast<uint8_t>(code);
    } else {
      return false;
    }
  }
  *p = q;
  return true;
}

}  // namespace

int parse_key_items(CommandContext* ctx, const char* text) {
  const char* p = text;
  while (*p != '\0') {
    auto* entry = static_cast<KeyEntry*>(list_next_slot(ctx, LIST_KEYS));
    if (entry == nullptr) return STEP_FATAL;
    if (!read_key_item(ctx, &p, entry)) {
      msg_put(ctx, 0, MSG_KEY_FIELD, kCommandMessageLevel, static_cast<int>(list_count(ctx, LIST_KEYS)));
      return STEP_ERROR;
    }
    list_commit(ctx, LIST_KEYS);
    while (*p == ',' || is_blank_or_tab(*p)) ++p;
  }
  return STEP_OK;
}
