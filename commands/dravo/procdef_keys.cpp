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
// Items are separated by blanks, tabs, commas and '-'. A key item is
// position.length, a three-letter type and letters: a, r (order, any type);
// for asc and ebc also b d i j n (option bits 0x01 0x02 0x04 0x08 0x10),
// w l (second options 0x02 0x01) and m (kanji key, option 0x20). The letter
// n asks for arithmetic comparison, bit 0x10, as on the command line and in
// the front end.
//
// Two steps over the value: the first counts the key items and moves the
// kanji group into a buffer of its own (blanking it out in the value); the
// second fills one KeyEntry per counted item. A position at the end with no
// type behind it ("0.8asc 12") is not counted, so it is no key: it is
// passed over, not refused. Every col key points to one
// collating table, the identity changed by the collating items (x and
// groups of four hexadecimal digits XXYY: byte XX weighs YY), as -x builds
// it on the command line. Each kanji key gets a definition of its own built
// from the kanji group:
//   std[BSOKC...]                   form 1, up to four attribute letters
//   dic[BSOKC...]pos.len{asc|ebc}   form 2 with the reading field
// Every failure but a missing "Keys" ends the pass without a notice.
#include <cstring>

#include "commands/dravo/command_lists.h"
#include "commands/dravo/procdef_state.h"
#include "dravonix/dvxfield.h"

namespace {

constexpr uint32_t kMostPositionDigits = 10;
constexpr uint32_t kMostDigits = 10;
constexpr size_t kTableSize = 256;
constexpr int kMostAttributes = 4;
constexpr uint8_t kFormStandard = 1;
constexpr uint8_t kFormDictionary = 2;

struct TypeName {
  const char* name;
  uint8_t code;   // FieldTypeCode
};
constexpr TypeName kKeyTypes[] = {
    {"asc", FT_ASC}, {"bit", FT_BIT}, {"fbi", FT_FBI}, {"ufb", FT_UFB}, {"fbl", FT_FBL}, {"ufl", FT_UFL},
    {"ifl", FT_IFL}, {"pdl", FT_PDL}, {"pdu", FT_PDU}, {"zdl", FT_ZDL}, {"zdu", FT_ZDU}, {"als", FT_ALS},
    {"ats", FT_ATS}, {"alo", FT_ALO}, {"ato", FT_ATO}, {"ebc", FT_EBC}, {"col", FT_COL},
};

struct Letter {
  char letter;
  uint8_t options;    // KeyEntry.options bits
  uint8_t options2;   // KeyEntry.options2 bits
};
constexpr Letter kTextLetters[] = {
    {'b', KEYATTR_SKIP_BLANKS, 0}, {'d', KEYATTR_DICTIONARY, 0}, {'i', KEYATTR_NO_CONTROLS, 0},
    {'j', KEYATTR_FOLD_CASE, 0},   {'n', KEYATTR_ARITHMETIC, 0}, {'w', 0, 0x02},
    {'l', 0, 0x01},                {'m', KEYATTR_KANJI, 0},
};

constexpr char kAttributeLetters[] = "BSOKC";
constexpr uint8_t kAttributeCodes[] = {0x01, 0x02, 0x04, 0x08, 0x10};

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '-'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_attribute(char c) { return c != '\0' && std::strchr(kAttributeLetters, c) != nullptr; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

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

// A collating item at *p ('x'): groups XXYY separated by commas, up to a
// blank, a tab or the end.
bool read_collating_item(const char** p, uint8_t* table) {
  const char* q = *p + 1;
  for (;;) {
    size_t n = 0;
    while (q[n] != '\0' && q[n] != ' ' && q[n] != '\t' && q[n] != ',') ++n;
    if (n != 4) return false;
    int d[4];
    for (int k = 0; k < 4; ++k) {
      d[k] = hex_value(q[k]);
      if (d[k] < 0) return false;
    }
    table[d[0] * 16 + d[1]] = static_cast<uint8_t>(d[2] * 16 + d[3]);
    q += 4;
    while (*q == ',') ++q;
    if (*q == '\0' || *q == ' ' || *q == '\t') break;
  }
  *p = q;
  return true;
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
  if (std::strcmp(p, "asc") == 0) {
    kanji->reading_type = FT_ASC;
  } else if (std::strcmp(p, "ebc") == 0) {
    kanji->reading_type = FT_EBC;
  } else {
    return nullptr;
  }
  return kanji;
}

// One key item at *p into entry; *p behind its letters.
bool read_key_item(ProcdefReader* r, const char** p, KeyEntry* entry, const uint8_t* table,
                   const char* group, bool has_group) {
  const char* q = *p;
  if (!procdef_digits(&q, kMostPositionDigits, &entry->position) || *q++ != '.') return false;
  if (!procdef_digits(&q, kMostDigits, &entry->length) || entry->length == 0) return false;

  const TypeName* type = nullptr;
  for (const TypeName& t : kKeyTypes) {
    if (std::strncmp(q, t.name, 3) == 0) type = &t;
  }
  if (type == nullptr) return false;
  q += 3;
  entry->type = type->code;
  if (type->code == FT_COL) entry->extra.collating_table = table;

  const bool text_type = type->code == FT_ASC || type->code == FT_EBC;
  entry->order = ORDER_ASCENDING;
  for (; *q != '\0' && *q != ' ' && *q != ',' && *q != '\t' && !is_digit(*q); ++q) {
    if (*q == 'r') {
      entry->order = ORDER_DESCENDING;
      continue;
    }
    if (*q == 'a') continue;
    if (!text_type) return false;
    const Letter* letter = nullptr;
    for (const Letter& l : kTextLetters) {
      if (l.letter == *q) letter = &l;
    }
    if (letter == nullptr) return false;
    entry->options |= letter->options;
    entry->options2 |= letter->options2;
    if (letter->options == KEYATTR_KANJI) {
      if (!has_group) return false;
      entry->extra.kanji = build_kanji(r, group);
      if (entry->extra.kanji == nullptr) return false;
    }
  }
  *p = q;
  return true;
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
  for (size_t i = 0; i < kTableSize; ++i) table[i] = static_cast<uint8_t>(i);
  CommandContext* ctx = r->ctx;
  if (list_replace(ctx, LIST_KEYS, count) != 0) return kPassFailed;

  const char* p = r->value;
  for (;;) {
    while (is_separator(*p)) ++p;
    if (*p == '\0') break;
    if (*p == 'x') {
      if (!read_collating_item(&p, table)) return kPassFailed;
      continue;
    }
    // Every counted key is read. What can follow the last one is only a
    // position without a type ("0.8asc 12"), which the count passed over:
    // it is no key and is ignored.
    if (list_count(ctx, LIST_KEYS) == count) break;
    auto* entry = static_cast<KeyEntry*>(list_next_slot(ctx, LIST_KEYS));
    if (entry == nullptr || !read_key_item(r, &p, entry, table, group, has_group)) return kPassFailed;
    list_commit(ctx, LIST_KEYS);
  }
  return kPassOk;
}
