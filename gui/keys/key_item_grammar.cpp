// The key list text scanner (key_item_grammar.h).
#include "gui/keys/key_item_grammar.h"

#include <cstring>

#include "gui/text/message_ids.h"
#include "gui/workarea/name_tables.h"

namespace {

bool is_sep(char c) { return c == ' ' || c == ',' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool fail(KeyItemError* error, int message, int name1, int name2 = 0) {
  *error = KeyItemError{message, name1, name2};
  return false;
}

// Digits from i: their value (at most the first ten read) and the index
// after the last digit.
uint64_t read_digits(const std::string& t, size_t* i) {
  uint64_t v = 0;
  int n = 0;
  while (*i < t.size() && is_digit(t[*i])) {
    if (n++ < 10) v = v * 10 + static_cast<uint64_t>(t[*i] - '0');
    ++*i;
  }
  return v;
}

// A collating item from the "x" at i; i ends at the blank, tab or end.
bool read_collating(const std::string& t, size_t* i, KeyItem* item, KeyItemError* error) {
  ++*i;  // the x
  for (;;) {
    size_t start = *i;
    while (*i < t.size() && t[*i] != ' ' && t[*i] != '\t' && t[*i] != ',') ++*i;
    if (*i - start != 4) return fail(error, kMsgSpecError, kStrKeyAlterableSequence);
    int v[4];
    for (int k = 0; k < 4; ++k) {
      v[k] = hex_value(t[start + static_cast<size_t>(k)]);
      if (v[k] < 0) return fail(error, kMsgSpecError, kStrKeyAlterableSequence);
    }
    item->collating.emplace_back(static_cast<uint8_t>(v[0] * 16 + v[1]), static_cast<uint8_t>(v[2] * 16 + v[3]));
    while (*i < t.size() && t[*i] == ',') ++*i;
    if (*i >= t.size() || t[*i] == ' ' || t[*i] == '\t') return true;
  }
}

bool read_key(const std::string& t, size_t* i, KeyItem* item, KeyItemError* error) {
  const size_t start = *i;
  if (*i >= t.size() || !is_digit(t[*i])) return fail(error, kMsgSpecError, kStrKey);
  item->position = read_digits(t, i);
  if (*i >= t.size() || t[*i] != '.') return fail(error, kMsgSpecPairError, kStrKeyPosition, kStrKeyLength);
  ++*i;
  if (*i >= t.size() || !is_digit(t[*i])) return fail(error, kMsgSpecError, kStrKeyLength);
  size_t digits = *i;
  item->length = read_digits(t, i);
  bool all_zero = true;
  for (size_t k = digits; k < *i; ++k) all_zero = all_zero && t[k] == '0';
  if (all_zero) return fail(error, kMsgSpecError, kStrKeyLength);
  int type = -1;
  if (*i + 3 <= t.size()) {
    for (size_t k = 0; k < kKeyTypeCount; ++k) {
      if (std::strncmp(t.c_str() + *i, kKeyTypes[k].name, 3) == 0) type = static_cast<int>(k);
    }
  }
  if (type < 0) return fail(error, kMsgSpecError, kStrKeyFormat);
  item->type_index = type;
  *i += 3;
  const bool asc = type == 0;
  while (*i < t.size() && !is_sep(t[*i]) && !is_digit(t[*i])) {
    const char c = t[*i];
    if (c == 'a') {
      item->reverse = false;
    } else if (c == 'r') {
      item->reverse = true;
    } else if (!asc || !is_letter(c)) {
      return fail(error, kMsgSpecError, kStrKeyOption);
    } else if (c == 'b') {
      item->options |= kKeyOptBlanks;
    } else if (c == 'd') {
      item->options |= kKeyOptDict;
    } else if (c == 'i') {
      item->options |= kKeyOptCtrl;
    } else if (c == 'j') {
      item->options |= kKeyOptUpper;
    } else if (c == 'n') {
      item->options |= kKeyOptArith;
    } else if (c == 'w') {
      item->options2 |= kKeyOpt2Wide;
    } else {
      return fail(error, kMsgSpecError, kStrKeyOption);
    }
    ++*i;
  }
  // Arithmetic comparison and multi-byte characters exclude each other: the
  // engine refuses the pair when it sets the key up.
  if ((item->options & kKeyOptArith) && (item->options2 & kKeyOpt2Wide)) {
    return fail(error, kMsgSpecError, kStrKeyOption);
  }
  item->text = t.substr(start, *i - start);
  return true;
}

}  // namespace

bool scan_key_items(const std::string& t, std::vector<KeyItem>* items, KeyItemError* error) {
  items->clear();
  bool key_seen = false;
  bool collating_after_key = false;
  size_t i = 0;
  for (;;) {
    while (i < t.size() && is_sep(t[i])) ++i;
    if (i >= t.size()) return true;
    const size_t start = i;
    const bool minus = t[i] == '-';
    if (minus) ++i;
    KeyItem item;
    if (minus && i < t.size() && t[i] == 'x') {
      item.kind = KeyItemKind::kCollating;
      if (!read_collating(t, &i, &item, error)) return false;
      item.text = t.substr(start, i - start);
      collating_after_key = key_seen;
    } else {
      // A collating item between two key items is refused where the next
      // key item starts.
      if (collating_after_key) return fail(error, kMsgSpecError, kStrKey);
      if (!read_key(t, &i, &item, error)) return false;
      key_seen = true;
    }
    items->push_back(std::move(item));
  }
}

size_t key_item_count(const std::vector<KeyItem>& items) {
  size_t n = 0;
  for (const KeyItem& k : items) n += k.kind == KeyItemKind::kKey ? 1 : 0;
  return n;
}
