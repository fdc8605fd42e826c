// Kanji key definitions of -M (parse_kanji_defs).
//
// A key with the letter m (option bit 0x20) is a kanji key: the engine
// orders it by an image built from character attributes and, in the
// dictionary form, from a reading field of the record. -M supplies these
// definitions, one DVKANJI each:
//   std | dic | tel      the form (Kkey_form 1, 2, 4)
//   B S O K C            up to four attribute letters, codes 0x01 0x02
//                        0x04 0x08 0x10, in the order written; the first
//                        other character ends the list, a fifth letter is
//                        a fault
//   10.20sji             optional, when a digit follows: the reading field,
//                        position.length and ebc asc sji or vok (0xB1
//                        0xA1 0xB3 0xDA)
// Commas, blanks and tabs separate definitions; all -M uses add to one
// chain (CommandContext.kanji_chain) in the order written. Only the grammar
// is checked here; what a form demands is the engine's check.
//
// After the last -M use the n-th kanji key of DRVOKEY gets the n-th
// definition; further kanji keys get the last one, and definitions beyond
// the number of kanji keys stay unused. Every fault, a missing operand
// included, is message 5 "-M", before any key has been given a definition.
//
// Example: -M std,dicB5.6asc with three kanji keys: the first key gets the
// std definition, the second and the third the dic one.
#include <cstring>

#include "commands/dravo/command_codes.h"
#include "commands/dravo/command_messages.h"
#include "commands/dravo/late_parsers.h"
#include "commands/dravo/name_tables.h"
#include "commands/dravo/option_operands.h"
#include "commands/dravo/option_table.h"
#include "common/pool.h"

namespace {

constexpr int kMostAttributes = 4;

// One link of the chain: a definition and its successor.
struct KanjiLink {
  KanjiLink* next;        // the next definition written; nullptr at the end
  DVKANJI definition;     // what a kanji key points to
};

struct KanjiScan {
  KanjiLink* last;        // the chain's last link; nullptr while it is empty
};

// One kanji-def at *p into def; false when the text breaks the grammar.
bool read_kanji_def(const CommandContext* ctx, const char** p, DVKANJI* def) {
  const CommandNameTables& names = *ctx->names;
  const char* q = *p;
  const int form = name_code(names.kanji_key_forms, q);
  if (form < 0) return false;
  def->Kkey_form = static_cast<uint8_t>(form);
  q += names.kanji_key_forms.width;

  int attributes = 0;
  for (int code; (code = name_code(names.kanji_attribute_letters, q)) >= 0; ++q) {
    if (attributes == kMostAttributes) return false;
    def->attribute_codes[attributes++] = static_cast<uint8_t>(code);
  }

  if (is_digit(*q)) {
    if (!read_position_length(&q, &def->reading_position, &def->reading_length)) return false;
    const int type = name_code(names.kanji_dictionary_types, q);
    if (type < 0) return false;
    def->reading_type = static_cast<uint8_t>(type);
    q += names.kanji_dictionary_types.width;
  }
  *p = q;
  return true;
}

// The kanji-defs of one -M use, appended to the chain.
int parse_one_use(CommandContext* ctx, const OptionUse& use, void* state) {
  auto* scan = static_cast<KanjiScan*>(state);
  const char* p = late_operand(use);
  if (p == nullptr) return option_error(ctx, MSG_VALUE_INVALID, "-M");
  while (*p != '\0') {
    auto* link = static_cast<KanjiLink*>(pool_alloc(ctx, POOL_SORT_WORK, sizeof(KanjiLink)));
    if (link == nullptr) return STEP_FATAL;
    std::memset(link, 0, sizeof *link);
    if (!read_kanji_def(ctx, &p, &link->definition)) return option_error(ctx, MSG_VALUE_INVALID, "-M");
    if (scan->last == nullptr) {
      ctx->kanji_chain = link;
    } else {
      scan->last->next = link;
    }
    scan->last = link;
    p = skip_separators(p);
  }
  return STEP_OK;
}

// The n-th kanji key gets the n-th definition, later ones the last.
void hand_definitions_to_keys(CommandContext* ctx) {
  auto* current = static_cast<KanjiLink*>(ctx->kanji_chain);
  if (current == nullptr) return;
  for (uint32_t i = 0; i < ctx->key->count; ++i) {
    KeyEntry& key = ctx->key->keys[i];
    if ((key.options & KEYATTR_KANJI) == 0) continue;
    key.extra.kanji = &current->definition;
    if (current->next != nullptr) current = current->next;
  }
}

}  // namespace

int parse_kanji_defs(CommandContext* ctx, const CommandLine& line) {
  KanjiScan scan{nullptr};
  // Earlier definitions (none in a plain run) stay at the head of the chain.
  for (auto* link = static_cast<KanjiLink*>(ctx->kanji_chain); link != nullptr; link = link->next) {
    scan.last = link;
  }
  int status = for_each_option_use(ctx, line, 'M', parse_one_use, &scan);
  if (status != STEP_OK) return status;
  hand_definitions_to_keys(ctx);
  return STEP_OK;
}
