// The index description of an indexed output, from -X and -I.
//
//   parse_index_defs    -X index-def,...: one IndexKeyItem per item.
//   option_index_items  the -X handler.
//   option_index_flags  -I flg: idx_flag bits.
//
// One -X item is: position digits, '.', length digits (at least one), a
// three-letter index type (asc 161, uc2 213, ut8 161; uc2 stays 213 under
// any byte order), then letters up to the end, a comma, a blank, a tab or a
// digit:
//   a r     order 0x10 / 0x20 (the last wins; a by default)
//   n d e   flags 0x04 unique, 0x02 duplicates, 0x40 last item of a key
//   s l t   flags2 0x01 0x02 0x04 (passed on unchanged)
// The first key is the main key: until an item with e has closed it, every
// item gets flag 0x10; after that every item, in this and any later -X,
// belongs to a sub key (0x20). Any fault is message 4 naming "-X".
//
// Example: "-X 1.8ascne,10.2asc,20.4asc" gives a main key of one item
// (flags 0x04|0x40|0x10) and two sub-key items (0x20).
//
// -I takes one or two of c (0x01 index compression), d (0x02 duplicate
// keys), n (0x04 unique keys), r (0x08 record compression); bits of
// repeated -I accumulate. d while idx_flag is exactly 0x04, n while it is
// exactly 0x02, another letter, or more than two (or no) characters: message
// 5 naming "-I". -I without -X has no effect: the description reaches the
// engine only when it holds an item.
#include "commands/dravo/index_defs.h"

#include <cstring>

#include "commands/dravo/command_lists.h"
#include "commands/dravo/command_messages.h"
#include "commands/dravo/name_tables.h"
#include "commands/dravo/option_operands.h"
#include "commands/dravo/option_table.h"

namespace {

constexpr char kIndexOption[] = "-X";
constexpr uint8_t kAscending = INDEX_ORDER_ASCENDING;
constexpr uint8_t kLastItemLetterBit = INDEX_KEY_LAST_SEGMENT;   // the letter e

bool ends_letters(char c) { return c == '\0' || c == ',' || is_blank_or_tab(c) || is_digit(c); }

// Reads one item at *p into item and moves *p behind its letters.
bool read_index_item(CommandContext* ctx, const char** p, IndexKeyItem* item) {
  const CommandNameTables& names = *ctx->names;
  const char* q = *p;
  if (!read_position_length(&q, &item->position, &item->length)) return false;
  const int type = name_code(names.index_types, q);
  if (type < 0) return false;
  item->type = static_cast<uint8_t>(type);
  q += names.index_types.width;

  item->order = kAscending;
  for (; !ends_letters(*q); ++q) {
    int code;
    if ((code = name_code(names.index_order_letters, q)) >= 0) {
      item->order = static_cast<uint8_t>(code);
    } else if ((code = name_code(names.index_flag_letters, q)) >= 0) {
      item->flags |= static_cast<uint8_t>(code);
    } else if ((code = name_code(names.index_flag2_letters, q)) >= 0) {
      item->flags2 |= static_cast<uint8_t>(code);
    } else {
      return false;
    }
  }

  if (!ctx->main_index_key_complete) {
    item->flags |= INDEX_KEY_PRIMARY;
    if ((item->flags & kLastItemLetterBit) != 0) ctx->main_index_key_complete = 1;
  } else {
    item->flags |= INDEX_KEY_ALTERNATE;
  }
  *p = q;
  return true;
}

struct IndexFlagLetter {
  char letter;
  uint8_t bit;
};
constexpr IndexFlagLetter kIndexFlagLetters[] = {
    {'c', INDEX_FLAG_INDEX_COMPRESSION},
    {'d', INDEX_FLAG_DUPLICATES},
    {'n', INDEX_FLAG_UNIQUE},
    {'r', INDEX_FLAG_RECORD_COMPRESSION},
};
constexpr size_t kMostIndexFlagLetters = 2;

}  // namespace

int parse_index_defs(CommandContext* ctx, const char* text) {
  const char* p = text;
  while (*p != '\0') {
    auto* item = static_cast<IndexKeyItem*>(list_next_slot(ctx, LIST_INDEX_ITEMS));
    if (item == nullptr) return STEP_FATAL;
    if (!read_index_item(ctx, &p, item)) return option_error(ctx, MSG_OPTION_INVALID, kIndexOption);
    list_commit(ctx, LIST_INDEX_ITEMS);
    while (*p == ',' || is_blank_or_tab(*p)) ++p;
  }
  return STEP_OK;
}

int option_index_items(CommandContext* ctx, const OptionSpec&, const OptionUse& use) {
  return parse_index_defs(ctx, use.operand);
}

int option_index_flags(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use) {
  const size_t length = std::strlen(use.operand);
  if (length == 0 || length > kMostIndexFlagLetters) return option_error(ctx, MSG_VALUE_INVALID, spec.name);
  for (const char* p = use.operand; *p != '\0'; ++p) {
    const IndexFlagLetter* found = nullptr;
    for (const IndexFlagLetter& l : kIndexFlagLetters) {
      if (l.letter == *p) found = &l;
    }
    if (found == nullptr) return option_error(ctx, MSG_VALUE_INVALID, spec.name);
    // The block may have moved while -X items were added: look it up each time.
    uint8_t& flags = index_items(ctx)->idx_flag;
    if (found->bit == INDEX_FLAG_DUPLICATES && flags == INDEX_FLAG_UNIQUE) {
      return option_error(ctx, MSG_VALUE_INVALID, spec.name);
    }
    if (found->bit == INDEX_FLAG_UNIQUE && flags == INDEX_FLAG_DUPLICATES) {
      return option_error(ctx, MSG_VALUE_INVALID, spec.name);
    }
    flags |= found->bit;
  }
  return STEP_OK;
}
