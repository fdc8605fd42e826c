// The front end's rules for key list texts and the key field dialog's
// reading of them (key_item_grammar.h).
//
// The key types are the rows of the key type table (kKeyTypeCodes), so an
// item's type_index is its row there; the option letters are taken behind
// asc only. The dialog and the run differ in one place: behind a key item
// the run skips any run of minus signs with the separators, where the
// dialog takes at most one minus before the next item (so "0.4asc --1.2asc"
// runs but cannot be listed).
#include "gui/keys/key_item_grammar.h"

#include <cstdint>
#include <iterator>

#include "gui/text/message_ids.h"
#include "gui/workarea/name_tables.h"

namespace {

constexpr uint8_t kOptionTypes[] = {FT_ASC};

constexpr KeyTextRules front_end_rules(KeyTextMinus minus, bool collating_needs_minus) {
  return KeyTextRules{.types = kKeyTypeCodes,
                      .type_count = kKeyTypeCount,
                      .option_types = kOptionTypes,
                      .option_type_count = std::size(kOptionTypes),
                      .option_letters = "bdijnw",
                      .a_keeps_order = false,
                      .arithmetic_excludes_wide = true,
                      .minus = minus,
                      .digits = KEYTEXT_DIGITS_ALL,
                      .collating_needs_minus = collating_needs_minus,
                      .collating_between_keys = false};
}

}  // namespace

const KeyTextRules kDialogKeyRules = front_end_rules(KEYTEXT_MINUS_BEFORE_ITEM, true);
// The run's count check refuses an "x" without its minus before the scan,
// so the scan need not tell a minus it skipped behind a key item from one
// before the collating item.
const KeyTextRules kRunKeyRules = front_end_rules(KEYTEXT_MINUS_AFTER_KEY, false);

KeyItemError key_item_error(KeyTextFault fault) {
  switch (fault) {
    case KEYTEXT_OK: return {};
    case KEYTEXT_NOT_A_KEY: return {kMsgSpecError, kStrKey, 0};
    case KEYTEXT_NO_POINT: return {kMsgSpecPairError, kStrKeyPosition, kStrKeyLength};
    case KEYTEXT_BAD_LENGTH: return {kMsgSpecError, kStrKeyLength, 0};
    case KEYTEXT_BAD_TYPE: return {kMsgSpecError, kStrKeyFormat, 0};
    case KEYTEXT_BAD_OPTION: return {kMsgSpecError, kStrKeyOption, 0};
    case KEYTEXT_BAD_COLLATING: return {kMsgSpecError, kStrKeyAlterableSequence, 0};
  }
  return {kMsgSpecError, kStrKey, 0};
}

MessageParams key_item_params(const KeyItemError& error) {
  MessageParams params{MessageParam::str(error.name1)};
  if (error.name2 != 0) params.push_back(MessageParam::str(error.name2));
  return params;
}

bool scan_key_items(const std::string& t, std::vector<KeyItem>* items, KeyItemError* error) {
  items->clear();
  std::vector<KeyTextItem> scanned;
  const KeyTextScan scan = scan_key_text(t, kDialogKeyRules, SIZE_MAX, &scanned);
  if (scan.fault != KEYTEXT_OK) {
    *error = key_item_error(scan.fault);
    return false;
  }
  for (KeyTextItem& s : scanned) {
    KeyItem item;
    item.kind = s.collating ? KeyItemKind::kCollating : KeyItemKind::kKey;
    item.text = t.substr(s.begin, s.end - s.begin);
    item.position = s.position;
    item.length = s.length;
    item.type_index = s.type_index;
    item.reverse = s.order == ORDER_DESCENDING;
    item.options = s.options;
    item.options2 = s.options2;
    item.collating = std::move(s.weights);
    items->push_back(std::move(item));
  }
  return true;
}

size_t key_item_count(const std::vector<KeyItem>& items) {
  size_t n = 0;
  for (const KeyItem& k : items) n += k.kind == KeyItemKind::kKey ? 1 : 0;
  return n;
}
