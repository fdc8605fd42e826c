// The run's key list from the key combo text (key_items.h): the count
// check and the entries.
//
// The count check is its own walk: it looks at the shape only (digits,
// ".", digits, letters) and skips collating items unread, so it refuses
// an item in the order the run has always refused it (an upper-case type
// passes it and is refused by the entries). The entries then come from the
// front end's scanner (gui/keys/key_item_grammar.h, kRunKeyRules), the
// same reading the key field dialog lists its items by.
#include "gui/param/key_items.h"

#include <cstring>

#include "gui/keys/key_item_grammar.h"
#include "gui/services/messages.h"
#include "gui/text/message_ids.h"

namespace {

bool is_separator(char c) { return c == ' ' || c == ',' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Shows the message of a fault (423 or 424 with the names of its fields).
void refuse(Messages& m, KeyTextFault fault) {
  const KeyItemError error = key_item_error(fault);
  m.show(error.message, key_item_params(error));
}

}  // namespace

int count_key_items(Messages& messages, const std::string& t) {
  int count = 0;
  size_t i = 0;
  for (;;) {
    while (i < t.size()) {
      if (is_separator(t[i])) {
        ++i;
      } else if (t[i] == '-') {
        ++i;
        if (i < t.size() && t[i] == 'x') {
          while (i < t.size() && t[i] != ' ' && t[i] != '\t') ++i;
        }
      } else {
        break;
      }
    }
    if (i == t.size()) return count;
    if (!is_digit(t[i])) {
      refuse(messages, KEYTEXT_NOT_A_KEY);
      return -1;
    }
    while (i < t.size() && is_digit(t[i])) ++i;
    if (i == t.size() || t[i] != '.') {
      refuse(messages, KEYTEXT_NO_POINT);
      return -1;
    }
    ++i;
    if (i == t.size() || !is_digit(t[i])) {
      refuse(messages, KEYTEXT_BAD_LENGTH);
      return -1;
    }
    while (i < t.size() && is_digit(t[i])) ++i;
    if (i == t.size() || !is_letter(t[i])) {
      refuse(messages, KEYTEXT_BAD_TYPE);
      return -1;
    }
    while (i < t.size() && is_letter(t[i])) ++i;
    ++count;
  }
}

bool parse_key_items(Messages& messages, const std::string& t, size_t count, uint8_t* table,
                     std::vector<KeyEntry>* keys) {
  keys->clear();
  std::vector<KeyTextItem> items;
  const KeyTextScan scan = scan_key_text(t, kRunKeyRules, count, &items);
  for (const KeyTextItem& item : items) {
    if (item.collating) {
      for (const auto& [code, weight] : item.weights) table[code] = weight;
      continue;
    }
    KeyEntry e;
    std::memset(&e, 0, sizeof e);
    e.position = static_cast<uint32_t>(item.position);
    e.length = static_cast<uint32_t>(item.length);
    e.type = item.type;
    e.order = item.order;
    e.options = item.options;
    e.options2 = item.options2;
    if (e.type == FT_COL) e.extra.collating_table = table;
    keys->push_back(e);
  }
  if (scan.fault == KEYTEXT_OK) return true;
  refuse(messages, scan.fault);
  return false;
}
