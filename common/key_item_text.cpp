// The reader of key list texts (key_item_text.h).
//
//   scan_key_text    the walk over the items: separators and minus signs,
//                    where collating items may stand, the key limit
//   read_key         one key item: position, ".", length, type, letters
//   read_collating   one collating item: its groups of four digits
//   read_number      the digits of a position or length under the rules
//
// Example under the front end's rules: "-x4142 0.4ascr,3.2pdl" gives the
// collating item "-x4142" (41 weighs 42), the key item "0.4ascr" (asc,
// descending) and the key item "3.2pdl" (ascending).
#include "common/key_item_text.h"

#include "common/field_types.h"
#include "common/hex_digit.h"

namespace {

constexpr size_t kMostCountedDigits = 10;
constexpr uint64_t kMostValueAll = 0xFFFFFFFFu;   // KEYTEXT_DIGITS_ALL: the engine's 32-bit fields
constexpr uint64_t kMostValueTen = 0x7FFFFFFFu;   // KEYTEXT_DIGITS_TEN

// The option letters and what each adds to the key entry.
struct OptionLetter {
  char letter;
  uint8_t options;    // KeyAttributeBit bits of KeyEntry.options
  uint8_t options2;   // CharacterForm bits of KeyEntry.options2
};
constexpr OptionLetter kOptionLetters[] = {
    {'b', KEYATTR_SKIP_BLANKS, 0}, {'d', KEYATTR_DICTIONARY, 0}, {'i', KEYATTR_NO_CONTROLS, 0},
    {'j', KEYATTR_FOLD_CASE, 0},   {'n', KEYATTR_ARITHMETIC, 0}, {'w', 0, CHARFORM_CHARS},
    {'l', 0, CHARFORM_COLLATE},    {'m', KEYATTR_KANJI, 0},
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The entry of an option letter the rules take, or nullptr.
const OptionLetter* option_letter(char c, const KeyTextRules& rules) {
  for (const char* p = rules.option_letters; *p != '\0'; ++p) {
    if (*p != c) continue;
    for (const OptionLetter& o : kOptionLetters) {
      if (o.letter == c) return &o;
    }
  }
  return nullptr;
}

bool in_list(const uint8_t* codes, size_t count, uint8_t code) {
  for (size_t i = 0; i < count; ++i) {
    if (codes[i] == code) return true;
  }
  return false;
}

// Digits at t[*i] into *value; false when there is none or the value is
// more than the rules allow.
bool read_number(std::string_view t, size_t* i, KeyTextDigits digits, uint64_t* value) {
  const size_t start = *i;
  uint64_t v = 0;
  if (digits == KEYTEXT_DIGITS_TEN) {
    while (*i < t.size() && *i - start < kMostCountedDigits && is_digit(t[*i])) {
      v = v * 10 + static_cast<uint64_t>(t[(*i)++] - '0');
    }
    *value = v;
    return *i > start && v <= kMostValueTen;
  }
  for (; *i < t.size() && is_digit(t[*i]); ++*i) {
    if (*i - start < kMostCountedDigits) v = v * 10 + static_cast<uint64_t>(t[*i] - '0');
  }
  *value = v;
  return *i > start && v <= kMostValueAll;
}

// A key item at t[*i]; *i behind its letters.
KeyTextFault read_key(std::string_view t, size_t* i, const KeyTextRules& rules, KeyTextItem* item) {
  if (*i >= t.size() || !is_digit(t[*i])) return KEYTEXT_NOT_A_KEY;
  if (!read_number(t, i, rules.digits, &item->position) || *i >= t.size() || t[*i] != '.') return KEYTEXT_NO_POINT;
  ++*i;
  if (!read_number(t, i, rules.digits, &item->length) || item->length == 0) return KEYTEXT_BAD_LENGTH;

  char name[4] = {};
  for (size_t k = 0; k < 3 && *i + k < t.size(); ++k) name[k] = t[*i + k];
  item->type_index = field_type_index(rules.types, rules.type_count, name);
  if (item->type_index < 0) return KEYTEXT_BAD_TYPE;
  item->type = rules.types[item->type_index];
  *i += 3;

  const bool option_type = in_list(rules.option_types, rules.option_type_count, item->type);
  item->order = ORDER_ASCENDING;
  for (; *i < t.size() && !is_digit(t[*i]) && t[*i] != ' ' && t[*i] != ',' && t[*i] != '\t'; ++*i) {
    const char c = t[*i];
    if (c == 'r') {
      item->order = ORDER_DESCENDING;
      continue;
    }
    if (c == 'a') {
      if (!rules.a_keeps_order) item->order = ORDER_ASCENDING;
      continue;
    }
    const OptionLetter* letter = option_type ? option_letter(c, rules) : nullptr;
    if (letter == nullptr) return KEYTEXT_BAD_OPTION;
    item->options |= letter->options;
    item->options2 |= letter->options2;
  }
  // Arithmetic comparison and character-wise text exclude each other: the
  // engine refuses the pair when it sets the key up.
  if (rules.arithmetic_excludes_wide && (item->options & KEYATTR_ARITHMETIC) != 0 &&
      (item->options2 & CHARFORM_CHARS) != 0) {
    return KEYTEXT_BAD_OPTION;
  }
  return KEYTEXT_OK;
}

// A collating item from its "x" at t[*i]; *i at the blank, tab or end
// behind it.
KeyTextFault read_collating(std::string_view t, size_t* i, KeyTextItem* item) {
  ++*i;
  for (;;) {
    const size_t start = *i;
    while (*i < t.size() && t[*i] != ' ' && t[*i] != '\t' && t[*i] != ',') ++*i;
    if (*i - start != 4) return KEYTEXT_BAD_COLLATING;
    int d[4];
    for (size_t k = 0; k < 4; ++k) {
      d[k] = hex_digit_value(t[start + k]);
      if (d[k] < 0) return KEYTEXT_BAD_COLLATING;
    }
    item->weights.emplace_back(static_cast<uint8_t>(d[0] * 16 + d[1]), static_cast<uint8_t>(d[2] * 16 + d[3]));
    while (*i < t.size() && t[*i] == ',') ++*i;
    if (*i >= t.size() || t[*i] == ' ' || t[*i] == '\t') return KEYTEXT_OK;
  }
}

}  // namespace

bool is_key_text_separator(char c, const KeyTextRules& rules) {
  return c == ' ' || c == ',' || c == '\t' || (c == '-' && rules.minus == KEYTEXT_MINUS_SEPARATES);
}

KeyTextScan scan_key_text(std::string_view t, const KeyTextRules& rules, size_t key_limit,
                          std::vector<KeyTextItem>* items) {
  items->clear();
  size_t keys = 0;
  bool collating_after_key = false;
  size_t i = 0;
  for (;;) {
    while (i < t.size() && is_key_text_separator(t[i], rules)) ++i;
    if (i >= t.size()) return {};
    const size_t start = i;
    const bool minus = rules.minus != KEYTEXT_MINUS_SEPARATES && t[i] == '-';
    if (minus) ++i;
    KeyTextItem item;
    KeyTextFault fault = KEYTEXT_OK;
    if (i < t.size() && t[i] == 'x' && (minus || !rules.collating_needs_minus)) {
      item.collating = true;
      item.begin = start;
      fault = read_collating(t, &i, &item);
      collating_after_key = keys > 0;
    } else {
      if (keys >= key_limit) return {};
      if (collating_after_key && !rules.collating_between_keys) return {KEYTEXT_NOT_A_KEY, start};
      item.begin = i;
      fault = read_key(t, &i, rules, &item);
      ++keys;
    }
    if (fault != KEYTEXT_OK) return {fault, start};
    item.end = i;
    items->push_back(std::move(item));
    if (rules.minus == KEYTEXT_MINUS_AFTER_KEY && !items->back().collating) {
      while (i < t.size() && (t[i] == '-' || is_key_text_separator(t[i], rules))) ++i;
    }
  }
}
