// Kanji key definitions and index keys (part of kzr8exoprand).
//
//   kzr8exoprvok    vok=: one DVKANJI per item dictionary [attributes]
//                   [position.length type]. Dictionary std 1, dic 2, tel 4;
//                   up to four attribute letters B 01h, S 02h, O 04h, K 08h,
//                   C 10h, each into the next attribute byte (std needs at
//                   least one); a reading field of type asc 161, euc 203,
//                   ebc 177, sji 179 or vok 218, which dic must have, std
//                   must not have and tel may have.
//   kzr8exoprindex  idxkey=: one DVFILE_IDX key item per item
//                   position.length type [letters]. Type asc 161, uc2 213,
//                   ut8 161 (uc2 stays 213 whatever the byte order);
//                   letters a / r order 10h / 20h (one of them, once);
//                   d 02h, n 04h, e 40h into the creation method (no d or n
//                   after d, n or e); t 04h, l 02h, s 01h into the further
//                   bits; n not with s. Items up to and including the first
//                   one with e make the main key (10h), later ones further
//                   keys (20h), counted across the idxkey= operands of one
//                   output.
//
// Examples: vok=stdBS fills attributes 01h 02h; vok=std and vok=dicB give
// message 160; idxkey=1.4asce,5.2asc gives methods 50h and 20h;
// idxkey=1.4ascdn gives message 161.
#include "commands/dravoex/converter_text.h"
#include "commands/dravoex/ex_messages.h"
#include "commands/dravoex/name_tables.h"
#include "commands/dravoex/operand_converters.h"
#include "dravonix/drvo.h"

namespace {

constexpr uint8_t kFormStandard = 1;
constexpr uint8_t kFormDictionary = 2;
constexpr int kAttributeSlots = 4;
constexpr uint8_t kSegmentS = 0x01;
constexpr uint8_t kSegmentL = 0x02;
constexpr uint8_t kSegmentT = 0x04;

// One vok= item at *p; *p moves behind it.
bool read_kanji_definition(const char** p, DVKANJI* d) {
  const char* q = *p;
  size_t width = 0;
  const int form = name_code_prefix(kExVokDictionaries, q, &width);
  if (form < 0) return false;
  d->Kkey_form = static_cast<uint8_t>(form);
  q += width;
  int attributes = 0;
  for (int code; (code = name_code_prefix(kExVokAttributes, q, &width)) >= 0; q += width) {
    if (attributes == kAttributeSlots) return false;
    d->attribute_codes[attributes++] = static_cast<uint8_t>(code);
  }
  if (form == kFormStandard && attributes == 0) return false;
  if (is_digit(*q)) {
    if (form == kFormStandard) return false;
    if (!read_position_length(&q, &d->reading_position, &d->reading_length)) return false;
    const int type = name_code_prefix(kExVokFieldTypes, q, &width);
    if (type < 0) return false;
    d->reading_type = static_cast<uint8_t>(type);
    q += width;
  } else if (form == kFormDictionary) {
    return false;
  }
  *p = q;
  return true;
}

// One idxkey= item at *p; *p moves behind its letters. main_open: no
// earlier item has closed the main key.
bool read_index_key(const char** p, DVFILE_IDX_KEY* k, bool main_open) {
  const char* q = *p;
  uint32_t position = 0;
  if (is_digit(*q) && !read_digits(&q, kLargest31Bit, &position)) return false;
  if (*q != '.') return false;
  ++q;
  uint32_t length = 0;
  if (!read_digits(&q, kLargest31Bit, &length) || length == 0) return false;
  size_t width = 0;
  const int type = name_code_prefix(kExIndexTypes, q, &width);
  if (type < 0) return false;
  q += width;

  uint8_t order = 0;
  uint8_t method = 0;
  uint8_t further = 0;
  for (; !ends_letters(*q); ++q) {
    switch (*q) {
      case 'a':
      case 'r':
        if (order != 0) return false;
        order = *q == 'a' ? INDEX_ORDER_ASCENDING : INDEX_ORDER_DESCENDING;
        break;
      case 'd':
      case 'n':
        if ((method & (INDEX_KEY_DUPLICATES | INDEX_KEY_UNIQUE | INDEX_KEY_LAST_SEGMENT)) != 0) return false;
        method |= *q == 'd' ? INDEX_KEY_DUPLICATES : INDEX_KEY_UNIQUE;
        break;
      case 'e': method |= INDEX_KEY_LAST_SEGMENT; break;
      case 't': further |= kSegmentT; break;
      case 'l': further |= kSegmentL; break;
      case 's': further |= kSegmentS; break;
      default: return false;
    }
  }
  if ((method & INDEX_KEY_UNIQUE) != 0 && (further & kSegmentS) != 0) return false;
  k->position = position;
  k->length = length;
  k->type = static_cast<uint8_t>(type);
  if (order == 0) order = INDEX_ORDER_ASCENDING;
  k->order = order;
  k->method = static_cast<uint8_t>(method | (main_open ? INDEX_KEY_PRIMARY : INDEX_KEY_ALTERNATE));
  k->further = further;
  *p = q;
  return true;
}

}  // namespace

int kzr8exoprvok(KanjiDefinitions* definitions, const char* text, ExCommandContext* ctx) {
  const char* p = text;
  for (;;) {
    skip_separators(&p);
    uint32_t index = 0;
    while (index < definitions->count && definitions->definitions[index].Kkey_form != 0) ++index;
    size_t width = 0;
    if (name_code_prefix(kExVokDictionaries, p, &width) < 0) return ex_fail_index(ctx, MSG_VOK_FIELD, index);
    if (index >= definitions->count) return ex_fail_logic(ctx, "kzr8exoprvok", kExLogicNoRoom);
    if (!read_kanji_definition(&p, &definitions->definitions[index])) {
      return ex_fail_index(ctx, MSG_VOK_FIELD, index);
    }
    if (ends_operand(*p)) return EX_OK;
  }
}

int kzr8exoprindex(DVFILE_IDX* index, const char* text, ExCommandContext* ctx) {
  const char* p = text;
  for (;;) {
    skip_separators(&p);
    uint32_t at = 0;
    bool main_open = true;
    for (; at < index->count && index->keys[at].length != 0; ++at) {
      if ((index->keys[at].method & INDEX_KEY_LAST_SEGMENT) != 0) main_open = false;
    }
    if (ends_operand(*p)) return ex_fail_index(ctx, MSG_INDEX_FIELD, at);
    if (at >= index->count) return ex_fail_logic(ctx, "kzr8exoprindex", kExLogicNoRoom);
    if (!read_index_key(&p, &index->keys[at], main_open)) return ex_fail_index(ctx, MSG_INDEX_FIELD, at);
    if (ends_operand(*p)) return EX_OK;
  }
}
