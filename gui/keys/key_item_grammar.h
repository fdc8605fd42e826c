// The grammar of a key list text (KeyItemText): the text of the parameter
// window's key combo, of the key field dialog's list and of the stored
// "Keys" values. One scanner serves every reader of such a text, so the key
// field dialog lists exactly the items the run accepts.
//
// Items are separated by runs of blanks, commas and tabs; one minus sign may
// stand before an item.
//   key item        position digits, ".", length digits (not 0), one of the
//                   sixteen three-letter type codes (case-sensitive), then
//                   letters up to a blank, comma, tab, digit or the end: "a"
//                   ascending or "r" descending for every type, and for "asc"
//                   also the option letters b d i j n w (n and w not both).
//                   A digit right after the letters starts the next item.
//                   The minus sign is dropped from the item's text.
//   collating item  a minus sign, "x", then groups of four hexadecimal
//                   digits (character code, weight) separated by commas, up
//                   to a blank, a tab or the end; its text keeps the minus.
//                   Collating items stand before the first key item or after
//                   the last one.
//
//   scan_key_items(text, items, error)
//       splits the text into items; on the first fault fills error (message
//       423 or 424 and the names of the fields at fault) and returns false.
//       An empty text gives no items.
//   key_item_count(items)
//       the number of key items (collating items are not counted).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Option bits of a key item as the engine's key list carries them.
constexpr uint8_t kKeyOptBlanks = 0x01;   // b
constexpr uint8_t kKeyOptDict = 0x02;     // d
constexpr uint8_t kKeyOptCtrl = 0x04;     // i
constexpr uint8_t kKeyOptUpper = 0x08;    // j
constexpr uint8_t kKeyOptArith = 0x10;    // n
constexpr uint8_t kKeyOpt2Wide = 0x02;    // w (second option byte)

enum class KeyItemKind { kKey, kCollating };

struct KeyItem {
  KeyItemKind kind = KeyItemKind::kKey;
  std::string text;        // the item as listed (see above)
  uint64_t position = 0;   // the value of at most the first ten position digits
  uint64_t length = 0;     // likewise for the length
  int type_index = 0;      // row of the key type table
  bool reverse = false;    // "r" read
  uint8_t options = 0;     // kKeyOpt* bits
  uint8_t options2 = 0;    // kKeyOpt2Wide
  std::vector<std::pair<uint8_t, uint8_t>> collating;  // (code, weight) of a collating item
};

struct KeyItemError {
  int message = 0;   // 423 or 424
  int name1 = 0;     // string id of the first %s
  int name2 = 0;     // string id of the second %s (424 only)
};

bool scan_key_items(const std::string& text, std::vector<KeyItem>* items, KeyItemError* error);
size_t key_item_count(const std::vector<KeyItem>& items);
