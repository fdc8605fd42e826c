// Key item text and the engine key list (key_items.h).
#include "gui/param/key_items.h"

#include <cstring>

#include "gui/services/messages.h"
#include "gui/text/message_ids.h"
#include "gui/workarea/name_tables.h"

namespace {

bool is_separator(char c) { return c == ' ' || c == ',' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr uint8_t kTypeAsc = 161;
constexpr uint8_t kTypeCol = 202;

void refuse(Messages& m, int what) { m.show(kMsgSpecError, {MessageParam::str(what)}); }
void refuse_pair(Messages& m) {
  m.show(kMsgSpecPairError, {MessageParam::str(kStrKeyPosition), MessageParam::str(kStrKeyLength)});
}

// The value of a run of digits: at most the first ten are read, and the
// value is kept to 32 bits as the engine's field is.
uint32_t digits_value(const std::string& t, size_t* i) {
  uint64_t v = 0;
  size_t read = 0;
  while (*i < t.size() && is_digit(t[*i])) {
    if (read < 10) v = v * 10 + static_cast<uint64_t>(t[*i] - '0');
    ++read;
    ++*i;
  }
  return static_cast<uint32_t>(v);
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
      refuse(messages, kStrKey);
      return -1;
    }
    while (i < t.size() && is_digit(t[i])) ++i;
    if (i == t.size() || t[i] != '.') {
      refuse_pair(messages);
      return -1;
    }
    ++i;
    if (i == t.size() || !is_digit(t[i])) {
      refuse(messages, kStrKeyLength);
      return -1;
    }
    while (i < t.size() && is_digit(t[i])) ++i;
    if (i == t.size() || !is_letter(t[i])) {
      refuse(messages, kStrKeyFormat);
      return -1;
    }
    while (i < t.size() && is_letter(t[i])) ++i;
    ++count;
  }
}

bool parse_key_items(Messages& messages, const std::string& t, size_t count, uint8_t* table,
                     std::vector<KeyEntry>* keys) {
  keys->clear();
  size_t i = 0;
  for (;;) {
    while (i < t.size() && is_separator(t[i])) ++i;
    if (i == t.size()) return true;
    if (t[i] == '-') ++i;
    if (i < t.size() && t[i] == 'x') {
      ++i;
      for (;;) {
        size_t end = i;
        while (end < t.size() && !is_separator(t[end])) ++end;
        int d[4] = {-1, -1, -1, -1};
        if (end - i == 4) {
          for (int k = 0; k < 4; ++k) d[k] = hex_value(t[i + static_cast<size_t>(k)]);
        }
        if (end - i != 4 || d[0] < 0 || d[1] < 0 || d[2] < 0 || d[3] < 0) {
          refuse(messages, kStrKeyAlterableSequence);
          return false;
        }
        table[d[0] * 16 + d[1]] = static_cast<uint8_t>(d[2] * 16 + d[3]);
        i = end;
        while (i < t.size() && t[i] == ',') ++i;
        if (i == t.size() || t[i] == ' ' || t[i] == '\t') break;
      }
      continue;
    }
    if (keys->size() >= count) return true;  // nothing counted is left to read
    while (keys->size() < count && i < t.size()) {
      if (!is_digit(t[i])) {
        refuse(messages, kStrKey);
        return false;
      }
      KeyEntry e;
      std::memset(&e, 0, sizeof e);
      e.position = digits_value(t, &i);
      if (i == t.size() || t[i] != '.') {
        refuse_pair(messages);
        return false;
      }
      ++i;
      bool any_digit = i < t.size() && is_digit(t[i]);
      e.length = digits_value(t, &i);
      if (!any_digit || e.length == 0) {
        refuse(messages, kStrKeyLength);
        return false;
      }
      const KeyTypeEntry* type = nullptr;
      if (t.size() - i >= 3) {
        for (const KeyTypeEntry& k : kKeyTypes) {
          if (t.compare(i, 3, k.name) == 0) type = &k;
        }
      }
      if (!type) {
        refuse(messages, kStrKeyFormat);
        return false;
      }
      i += 3;
      e.type = type->field_type_code;
      if (e.type == kTypeCol) e.extra.collating_table = table;
      while (i < t.size() && !is_separator(t[i]) && !is_digit(t[i])) {
        const char c = t[i++];
        if (c == 'a') {
          e.order = 0x10;
        } else if (c == 'r') {
          e.order = 0x20;
        } else if (e.type == kTypeAsc && std::strchr("bdijn", c) && c != '\0') {
          static const char kLetters[] = "bdijn";
          static const uint8_t kBits[] = {0x01, 0x02, 0x04, 0x08, 0x10};
          e.options |= kBits[std::strchr(kLetters, c) - kLetters];
        } else if (e.type == kTypeAsc && c == 'w') {
          e.options2 |= 0x02;
        } else {
          refuse(messages, kStrKeyOption);
          return false;
        }
      }
      // Arithmetic comparison and multi-byte characters exclude each other
      // (the engine refuses the pair at set-up); the key field dialog
      // refuses it alike.
      if ((e.options & 0x10) && (e.options2 & 0x02)) {
        refuse(messages, kStrKeyOption);
        return false;
      }
      if (e.order == 0) e.order = 0x10;
      keys->push_back(e);
      while (i < t.size() && (is_separator(t[i]) || t[i] == '-')) ++i;
    }
  }
}
