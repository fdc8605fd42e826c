// The index description of an indexed output, from the key QuellanIdx of a
// procedure-definition file (read_procdef_index, part of pass 4).
//
// The value is the main key and then the sub keys, separated by blanks;
// each key is an optional D (duplicate key values allowed, else unique), an
// opening bracket, items position,length separated by '/', and a closing
// bracket:
//
//   (0,4/10,2) D(20,6)
//     0,4    main key item            flags 0x10 | 0x04
//     10,2   main key item, last      flags 0x10 | 0x04 | 0x40
//     20,6   sub key item, last       flags 0x20 | 0x02 | 0x40
//
// Every item is asc (0xA1), ascending (0x10). The number of items is the
// number of commas of the value and must match what is read. Every break of
// the form fails the pass without a notice.
#include <cstring>

#include "commands/dravo/command_lists.h"
#include "commands/dravo/procdef_state.h"
#include "dravonix/drvo.h"
#include "dravonix/dvxfield.h"

namespace {

constexpr uint32_t kMostDigits = 10;

// One key at *p: its items appended with `membership` (main or sub key).
// false on any break of the form.
bool read_key(CommandContext* ctx, const char** p, uint8_t membership, uint32_t most_items) {
  const char* q = *p;
  while (*q == ' ') ++q;
  uint8_t key_flag = INDEX_KEY_UNIQUE;
  if (*q == 'D') {
    key_flag = INDEX_KEY_DUPLICATES;
    ++q;
  }
  if (*q == '\0') return false;
  ++q;   // the opening bracket, not checked
  for (;;) {
    if (list_count(ctx, LIST_INDEX_ITEMS) >= most_items) return false;
    uint32_t position = 0;
    uint32_t length = 0;
    if (!procdef_digits(&q, kMostDigits, &position) || *q++ != ',') return false;
    if (!procdef_digits(&q, kMostDigits, &length)) return false;
    auto* item = static_cast<IndexKeyItem*>(list_next_slot(ctx, LIST_INDEX_ITEMS));
    if (item == nullptr) return false;
    item->position = position;
    item->length = length;
    item->type = FT_ASC;
    item->order = INDEX_ORDER_ASCENDING;
    item->flags = static_cast<uint8_t>(membership | key_flag);
    list_commit(ctx, LIST_INDEX_ITEMS);
    if (*q == ')') {
      item->flags |= INDEX_KEY_LAST_SEGMENT;
      *p = q + 1;
      return true;
    }
    if (*q++ != '/') return false;
  }
}

}  // namespace

int read_procdef_index(ProcdefReader* r, uint8_t idx_flag) {
  CommandContext* ctx = r->ctx;
  uint32_t commas = 0;
  for (const char* c = r->value; *c != '\0'; ++c) commas += *c == ',';
  if (commas == 0) return kPassFailed;
  if (list_replace(ctx, LIST_INDEX_ITEMS, commas) != 0) return kPassFailed;
  index_items(ctx)->idx_flag = idx_flag;

  const char* p = r->value;
  if (!read_key(ctx, &p, INDEX_KEY_PRIMARY, commas)) return kPassFailed;
  for (;;) {
    while (*p == ' ') ++p;
    if (*p == '\0') break;
    if (!read_key(ctx, &p, INDEX_KEY_ALTERNATE, commas)) return kPassFailed;
  }
  return list_count(ctx, LIST_INDEX_ITEMS) == commas ? kPassOk : kPassFailed;
}
