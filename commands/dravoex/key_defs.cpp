// Sort keys and summation fields (part of kzr8exoprand).
//
//   kzr8exoprkey  key=: one KeyEntry per item position.length type
//                 [letters]. Letters: a ascending 10h, r descending 20h
//                 (not both; ascending when neither); b d i j n m N the
//                 option bits 01h 02h 04h 08h 10h 20h 80h (m: a kanji key,
//                 which the function group links to a vok= definition);
//                 w the wide-character bit 02h of the second options byte,
//                 not with n or N.
//   kzr8exoprsum  field=: one SummationField per item position.length type
//                 [letters]; the letters i u z b d are the summation letters
//                 of commands/shared/summation_letters.h.
//
// Examples: key=1.4zdl,5.2ascr gives (1, 4, 162, 10h) and (5, 2, 161, 20h);
// key=1.4asc3.2zdl gives two keys; key=1.4zdl, gives message 7 with 1;
// field=10.5zdliz gives format bytes 161 and 177, field=10.5zdlbz message 8.
#include "commands/dravoex/converter_text.h"
#include "commands/dravoex/ex_messages.h"
#include "commands/dravoex/name_tables.h"
#include "commands/dravoex/operand_converters.h"
#include "commands/shared/summation_letters.h"
#include "common/msgnum.h"
#include "dravonix/dvxfield.h"

namespace {

constexpr uint8_t kNumericOptions = KEYATTR_ARITHMETIC | KEYATTR_TEXT_NUMBER;   // n and N
constexpr uint8_t kWide = 0x02;
static_assert(kSummationLettersDravoex.end_characters[2] == kBlankMarker, "the letters end at the blank marker");

// One key item at *p into entry; *p moves behind its letters.
bool read_key(const ExCommandContext* ctx, const char** p, KeyEntry* entry) {
  const char* q = *p;
  if (!read_position_length(&q, &entry->position, &entry->length)) return false;
  const int type = read_field_type(ctx, &q);
  if (type < 0) return false;
  entry->type = static_cast<uint8_t>(type);
  for (; !ends_letters(*q); ++q) {
    size_t width = 0;
    int bit;
    if (*q == 'a') {
      entry->order |= ORDER_ASCENDING;
    } else if (*q == 'r') {
      entry->order |= ORDER_DESCENDING;
    } else if (*q == 'w') {
      entry->options2 |= kWide;
    } else if ((bit = name_code_prefix(kExKeyOptionLetters, q, &width)) >= 0) {
      entry->options |= static_cast<uint8_t>(bit);
    } else {
      return false;
    }
  }
  *p = q;
  if (entry->order == (ORDER_ASCENDING | ORDER_DESCENDING)) return false;
  if (entry->order == 0) entry->order = ORDER_ASCENDING;
  return (entry->options2 & kWide) == 0 || (entry->options & kNumericOptions) == 0;
}

// One summation item at *p into field; *p moves behind its letters.
bool read_sum_field(const ExCommandContext* ctx, const char** p, SummationField* field) {
  const char* q = *p;
  if (!read_position_length(&q, &field->position, &field->length)) return false;
  const int type = read_field_type(ctx, &q);
  if (type < 0) return false;
  field->type = static_cast<uint8_t>(type);
  if (!read_summation_letters(&q, kSummationLettersDravoex, field)) return false;
  *p = q;
  return true;
}

// The loop both converters share: items until the blank or NUL that ends
// the operand. read fills entry `index`; free(index) tells a free entry.
template <typename Table, typename Read>
int convert_items(ExCommandContext* ctx, Table* table, const char* text, MessageNumber msg, const char* name,
                  Read read) {
  const char* p = text;
  for (;;) {
    skip_separators(&p);
    uint32_t index = 0;
    while (index < table->count && table->entry(index).type != 0) ++index;
    if (!is_digit(*p)) return ex_fail_index(ctx, msg, index);
    if (index >= table->count) return ex_fail_logic(ctx, name, kExLogicNoRoom);
    if (!read(&p, &table->entry(index))) return ex_fail_index(ctx, msg, index);
    if (ends_operand(*p)) return EX_OK;
  }
}

// The two tables seen alike by convert_items.
struct KeyListView {
  DRVOKEY* keys;    // the key list
  uint32_t count;   // its room
  KeyEntry& entry(uint32_t i) { return keys->keys[i]; }
};

struct SumTableView {
  SummationBlock* block;   // the summation table
  uint32_t count;          // its room
  SummationField& entry(uint32_t i) { return block->fields[i]; }
};

}  // namespace

int kzr8exoprkey(DRVOKEY* keys, const char* text, ExCommandContext* ctx) {
  KeyListView table{keys, keys->count};
  return convert_items(ctx, &table, text, MSG_KEY_FIELD, "kzr8exoprkey",
                       [ctx](const char** p, KeyEntry* e) { return read_key(ctx, p, e); });
}

int kzr8exoprsum(SummationBlock* fields, const char* text, ExCommandContext* ctx) {
  SumTableView table{fields, fields->count};
  return convert_items(ctx, &table, text, MSG_SUMMATION_FIELD, "kzr8exoprsum",
                       [ctx](const char** p, SummationField* f) { return read_sum_field(ctx, p, f); });
}
