// Pass 3 of the procedure-definition reader (read_procdef_keys): DRVOKEY
// from the key "Keys" of the process section (not read for Copy).
//
// The value, a key item text of the windowed front end:
//
//   0.8ascr, 10.4zdl -x4161,6141 0.10ascm M dicBS20.10asc
//   |        |        |           |        kanji group: runs to the end
//   |        |        |           kanji key (m)
//   |        |        collating item: weight of byte 41 := 61, 61 := 41
//   |        zdl, ascending
//   asc, descending
//
// The text is read by the key list scanner of common/key_item_text.h under
// this file's rules (kProcdefKeyRules): items are separated by blanks,
// tabs, commas and '-'. A key item is position.length (at most ten digits
// each), a three-letter type of kKeyTypes and letters: a (keeps the order),
// r (descending), any type; for asc and ebc also b d i j n (option bits
// 0x01 0x02 0x04 0x08 0x10), w l (second options 0x02 0x01) and m (kanji
// key, option 0x20). The letter n asks for arithmetic comparison, bit
// 0x10, as on the command line and in the front end.
//
// Two steps over the value: the first counts the key items and moves the
// kanji group into a buffer of its own (blanking it out in the value); the
// second, the scan, fills one KeyEntry per counted item. A position at the
// end with no type behind it ("0.8asc 12") is not counted, so it is no key:
// it is passed over, not refused. Every col key points to one
// collating table, 256 zero bytes changed by the collating items (x and
// groups of four hexadecimal digits XXYY: byte XX weighs YY, anywhere in
// the value): a byte no item names weighs 0, so without items every
// record is equal on a col key. (The windowed front end starts from the
// identity instead, and -x on the command line changes the identity; a
// storage file read here is the file's own definition.) Each kanji key gets a
// definition of its own built from the kanji group:
//   std[BSOKC...]                   form 1, up to four attribute letters
//   dic[BSOKC...]pos.len{asc|ebc}   form 2 with the reading field
// Every failure but a missing "Keys" ends the pass without a notice.
#include <cstring>
#include <iterator>
#include <vector>

#include "commands/dravo/command_lists.h"
#include "commands/dravo/procdef_state.h"
#include "common/field_types.h"
#include "common/key_item_text.h"
#include "dravonix/dvxfield.h"

namespace {

constexpr uint32_t kMostDigits = 10;
constexpr size_t kTableSize = 256;
constexpr int kMostAttributes = 4;
constexpr uint8_t kFormStandard = 1;
constexpr uint8_t kFormDictionary = 2;

constexpr uint8_t kKeyTypes[] = {
    FT_ASC, FT_BIT, FT_FBI, FT_UFB, FT_FBL, FT_UFL, FT_IFL, FT_PDL, FT_PDU,
    FT_ZDL, FT_ZDU, FT_ALS, FT_ATS, FT_ALO, FT_ATO, FT_EBC, FT_COL,
};
// The character types: they take the option letters, and they are the
// types of a kanji key's reading field.
constexpr uint8_t kTextTypes[] = {FT_ASC, FT_EBC};
constexpr KeyTextRules kProcdefKeyRules = {.types = kKeyTypes,
                                           .type_count = std::size(kKeyTypes),
                                           .option_types = kTextTypes,
                                           .option_type_count = std::size(kTextTypes),
                                           .option_letters = "bdijnwlm",
                                           .a_keeps_order = true,
                                           .arithmetic_excludes_wide = false,
                                           .minus = KEYTEXT_MINUS_SEPARATES,
                                           .digits = KEYTEXT_DIGITS_TEN,
                                           .collating_needs_minus = false,
                                           .collating_between_keys = true};

constexpr char kAttributeLetters[] = "BSOKC";
constexpr uint8_t kAttributeCodes[] = {0x01, 0x02, 0x04, 0x08, 0x10};

bool is_separator(char c) { return is_key_text_separator(c, kProcdefKeyRules); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_attribute(char c) { return c != '\0' && std::strchr(kAttributeLetters, c) != nullptr; }

// Moves n characters at *p into the group buffer and blanks them out.
void take(char** p, size_t n, char* group, size_t* used) {
  for (size_t i = 0; i < n && **p != '\0'; ++i) {
    group[(*used)++] = **p;
    **p = ' ';
    ++*p;
  }
}

// The kanji group, from its 'M' to the end of the value, into group.
bool take_kanji_group(char* p, char* group) {
  size_t used = 0;
  *p++ = ' ';
  for (;;) {
    while (is_separator(*p)) ++p;
    if (*p == '\0') break;
    if (is_digit(*p)) return false;   // no key item after the kanji group
    const bool standard = std::strncmp(p, "std", 3) == 0;
    if (!standard && std::strncmp(p, "dic", 3) != 0 && std::strncmp(p, "tel", 3) != 0) return false;
    take(&p, 3, group, &used);
    for (int n = 0; n < kMostAttributes && is_attribute(*p); ++n) take(&p, 1, group, &used);
    if (standard) continue;
    while (is_digit(*p) || *p == '.') take(&p, 1, group, &used);
    take(&p, 3, group, &used);
  }
  group[used] = '\0';
  return true;
}

// First step: the key items counted, the kanji group moved out. false
// when an item does not begin with a digit or the kanji group is bad.
bool count_key_items(char* value, char* group, uint32_t* count, bool* has_group) {
  *count = 0;
  *has_group = false;
  char* p = value;
  for (;;) {
    while (is_separator(*p)) ++p;
    if (*p == '\0') return true;
    if (*p == 'M') {
      *has_group = true;
      return take_kanji_group(p, group);
    }
    if (*p == 'x') {   // a collating item: read by the second step
      while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
      continue;
    }
    if (!is_digit(*p)) return false;
    while (is_digit(*p) || *p == '.') ++p;
    if (*p == '\0') return true;   // no type: not a key
    for (int i = 0; i < 3 && *p != '\0'; ++i) ++p;
    ++*count;
    while (*p != '\0' && !is_digit(*p) && !is_separator(*p)) ++p;
  }
}

// A kanji definition built from the group text; nullptr when the text is
// not one or the work area is exhausted.
DVKANJI* build_kanji(ProcdefReader* r, const char* text) {
  auto* kanji = static_cast<DVKANJI*>(procdef_alloc(r, sizeof(DVKANJI)));
  if (kanji == nullptr) return nullptr;
  if (std::strncmp(text, "std", 3) == 0) {
    kanji->Kkey_form = kFormStandard;
  } else if (std::strncmp(text, "dic", 3) == 0) {
    kanji->Kkey_form = kFormDictionary;
  } else {
    return nullptr;
  }
  const char* p = text + 3;
  for (int n = 0; n < kMostAttributes && *p != '\0' && !is_digit(*p); ++n, ++p) {
    const char* at = is_attribute(*p) ? std::strchr(kAttributeLetters, *p) : nullptr;
    if (at == nullptr) return nullptr;
    kanji->attribute_codes[n] = kAttributeCodes[at - kAttributeLetters];
  }
  if (kanji->Kkey_form == kFormStandard) return *p == '\0' ? kanji : nullptr;

  if (!procdef_digits(&p, kMostDigits, &kanji->reading_position) || *p++ != '.') return nullptr;
  if (!procdef_digits(&p, kMostDigits, &kanji->reading_length)) return nullptr;
  const FieldType* reading = field_type_in(kTextTypes, p);
  if (reading == nullptr || p[3] != '\0') return nullptr;
  kanji->reading_type = reading->code;
  return kanji;
}

// The entry of a scanned key item; false when it is a kanji key and no
// kanji definition can be built for it.
bool fill_key_entry(ProcdefReader* r, const KeyTextItem& item, KeyEntry* entry, const uint8_t* table,
                    const char* group, bool has_group) {
  entry->position = static_cast<uint32_t>(item.position);
  entry->length = static_cast<uint32_t>(item.length);
  entry->type = item.type;
  entry->order = item.order;
  entry->options = item.options;
  entry->options2 = item.options2;
  if (item.type == FT_COL) entry->extra.collating_table = table;
  if ((item.options & KEYATTR_KANJI) == 0) return true;
  if (!has_group) return false;
  entry->extra.kanji = build_kanji(r, group);
  return entry->extra.kanji != nullptr;
}

}  // namespace

int read_procdef_keys(ProcdefReader* r) {
  if (r->process == PROCESS_COPY) return kPassOk;
  if (!procdef_require(r, r->process_section, "Keys")) return kPassFailed;
  auto* group = static_cast<char*>(procdef_alloc(r, r->file_size));
  if (group == nullptr) return kPassFailed;

  uint32_t count = 0;
  bool has_group = false;
  if (!count_key_items(r->value, group, &count, &has_group)) return kPassFailed;
  if (count == 0) return kPassOk;   // the default: no keys (a kanji group alone is ignored)

  auto* table = static_cast<uint8_t*>(procdef_alloc(r, kTableSize));
  if (table == nullptr) return kPassFailed;
  std::memset(table, 0, kTableSize);
  CommandContext* ctx = r->ctx;
  if (list_replace(ctx, LIST_KEYS, count) != 0) return kPassFailed;

  std::vector<KeyTextItem> items;
  if (scan_key_text(r->value, kProcdefKeyRules, count, &items).fault != KEYTEXT_OK) return kPassFailed;
  for (const KeyTextItem& item : items) {
    if (item.collating) {
      for (const auto& [code, weight] : item.weights) table[code] = weight;
      continue;
    }
    auto* entry = static_cast<KeyEntry*>(list_next_slot(ctx, LIST_KEYS));
    if (entry == nullptr || !fill_key_entry(r, item, entry, table, group, has_group)) return kPassFailed;
    list_commit(ctx, LIST_KEYS);
  }
  return kPassOk;
}
