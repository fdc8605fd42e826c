// Key texts of a COBOL indexed output: their check, their pairs, the
// IndexDescription built from them, the messages of a failed check and the
// storage loader's index builder (index_keys.h).
//
// The check reads the text once from left to right and answers the first
// fault it meets; the numbers are compared whole (after their leading
// zeros), so "(000010,005)" is position 10, length 5, and a position of six
// significant digits is a position fault, not a form fault.
#include "gui/cobolindex/index_keys.h"

#include <cstring>

#include "dravonix/drvo.h"
#include "dravonix/dvxfield.h"
#include "gui/services/messages.h"
#include "gui/text/message_ids.h"
#include "gui/workarea/work_area.h"

namespace {

constexpr uint8_t kTypeAscending = FT_ASC;  // the asc key type of every index segment
constexpr size_t kItemBytes = 12;
constexpr size_t kHeadBytes = 8;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits at text[*at]. false when there is none. *digits is
// the number of significant digits (leading zeros dropped); *value holds the
// number when it has at most `max_digits` of them.
bool read_number(const std::string& text, size_t* at, size_t max_digits, uint32_t* value, bool* too_long) {
  size_t i = *at;
  while (i < text.size() && text[i] == '0') ++i;
  size_t start_significant = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  if (i == *at) return false;
  const size_t significant = i - start_significant;
  *too_long = significant > max_digits;
  uint32_t v = 0;
  if (!*too_long) {
    for (size_t k = start_significant; k < i; ++k) v = v * 10 + static_cast<uint32_t>(text[k] - '0');
  }
  *value = v;
  *at = i;
  return true;
}

// The whole check; fills key when it is given.
int check(const std::string& text, IndexKey* key) {
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  if (at == text.size()) return 0;
  bool duplicates = false;
  if (text[at] == 'D') {
    duplicates = true;
    ++at;
  }
  if (at >= text.size() || text[at] != '(') return kIndexKeyForm;
  ++at;
  std::vector<IndexKeyPair> pairs;
  uint32_t total = 0;
  for (;;) {
    uint32_t position = 0;
    uint32_t length = 0;
    bool too_long = false;
    if (!read_number(text, &at, 5, &position, &too_long)) return kIndexKeyForm;
    if (too_long || position > kIndexMaxPosition) return kIndexKeyPosition;
    if (at >= text.size() || text[at] != ',') return kIndexKeyForm;
    ++at;
    if (!read_number(text, &at, 3, &length, &too_long)) return kIndexKeyForm;
    if (too_long || length < 1 || length > kIndexMaxKeyLength) return kIndexKeyLength;
    if (position + length > kIndexMaxEnd) return kIndexKeyEnd;
    total += length;
    if (total > kIndexMaxKeyLength) return kIndexKeyTotalLength;
    pairs.push_back(IndexKeyPair{position, length});
    if (at < text.size() && text[at] == '/') {
      ++at;
      continue;
    }
    break;
  }
  if (at >= text.size() || text[at] != ')' || at + 1 != text.size()) return kIndexKeyForm;
  if (key != nullptr) {
    key->duplicates = duplicates;
    key->pairs = std::move(pairs);
    return static_cast<int>(key->pairs.size());
  }
  return static_cast<int>(pairs.size());
}

void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  // The engine reads the description in host order (little endian here).
  std::memcpy(out.data() + at, &v, sizeof v);
}

}  // namespace

int check_index_key_text(const std::string& text) { return check(text, nullptr); }

bool parse_index_key_text(const std::string& text, IndexKey* key) { return check(text, key) >= 1; }

std::string strip_leading_blanks(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  return text.substr(at);
}

std::vector<uint8_t> build_index_description(const std::vector<std::string>& keys, uint8_t idx_flag) {
  std::vector<IndexKey> parsed(keys.size());
  size_t count = 0;
  for (size_t k = 0; k < keys.size(); ++k) {
    parse_index_key_text(keys[k], &parsed[k]);
    count += parsed[k].pairs.size();
  }
  std::vector<uint8_t> out(kHeadBytes + kItemBytes * count, 0);
  out[0] = idx_flag;
  put_u32(out, 4, static_cast<uint32_t>(count));
  size_t at = kHeadBytes;
  for (size_t k = 0; k < parsed.size(); ++k) {
    const IndexKey& key = parsed[k];
    for (size_t p = 0; p < key.pairs.size(); ++p) {
      put_u32(out, at, key.pairs[p].position);
      put_u32(out, at + 4, key.pairs[p].length);
      out[at + 8] = kTypeAscending;
      out[at + 9] = INDEX_ORDER_ASCENDING;
      uint8_t flags = k == 0 ? INDEX_KEY_PRIMARY : INDEX_KEY_ALTERNATE;
      flags |= key.duplicates ? INDEX_KEY_DUPLICATES : INDEX_KEY_UNIQUE;
      if (p + 1 == key.pairs.size()) flags |= INDEX_KEY_LAST_SEGMENT;
      out[at + 10] = flags;
      out[at + 11] = 0;
      at += kItemBytes;
    }
  }
  return out;
}

void show_key_check_error(Messages& messages, int error, KeyCheckPlace place) {
  const bool dialog = place == KeyCheckPlace::kDialog;
  const MessageParam key = dialog ? MessageParam::str(kStrKey) : MessageParam::of("Index Key");
  const MessageParam limit = MessageParam::of("limit(254)");
  switch (error) {
    case kIndexKeyForm:
      messages.show(kMsgSpecError, {key}, kSevWarning);
      break;
    case kIndexKeyPosition:
      if (dialog) {
        messages.show(kMsgExceeds31999, {MessageParam::str(kStrPosition)}, kSevWarning);
      } else {
        messages.show(kMsgOfExceeds31999, {MessageParam::str(kStrPosition), key}, kSevWarning);
      }
      break;
    case kIndexKeyTotalLength:
      messages.show(dialog ? kMsgExceeds : kMsgIndexKeyExceeds, {MessageParam::str(kStrKeyLength), limit},
                    kSevWarning);
      break;
    case kIndexKeyLength:
      messages.show(dialog ? kMsgValueTo254 : kMsgIndexValueTo254, {MessageParam::str(kStrKeyLength)},
                    kSevWarning);
      break;
    case kIndexKeyEnd:
      messages.show(kMsgExceeds32000, {key}, kSevWarning);
      break;
    default:  // no pair at all
      messages.show(dialog ? kMsgExceeds : kMsgIndexKeyExceeds, {MessageParam::of("Key items number"), limit},
                    kSevWarning);
      break;
  }
}

EngineBlock index_block_of(const std::vector<uint8_t>& description) {
  EngineBlock block;
  uint32_t count = 0;
  if (description.size() >= kHeadBytes) std::memcpy(&count, description.data() + 4, sizeof count);
  block.count = count;
  block.entries.assign(description.begin(), description.end());
  return block;
}

bool build_index_from_storage(GuiWorkArea& area, Messages& messages) {
  Definition& d = area.current;
  d.index_block.reset();
  if (!d.index_text) return false;
  const std::vector<std::string>& texts = d.index_text->items;
  if (texts.empty()) return false;
  for (size_t k = 0; k < texts.size(); ++k) {
    if (texts[k].empty()) {
      messages.show(kMsgErrorInOf, {MessageParam::of(k == 0 ? "Main Key" : "Sub Key"), MessageParam::of("Index Key")},
                    kSevWarning);
      return false;
    }
    const int pairs = check_index_key_text(texts[k]);
    if (pairs < 1) {
      show_key_check_error(messages, pairs, KeyCheckPlace::kStorage);
      return false;
    }
  }
  d.index_block = index_block_of(build_index_description(texts, d.index_compress_flags));
  return true;
}
