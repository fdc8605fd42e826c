// The front end's two readings of a key list text (KeyItemText): the text
// of the parameter window's key combo, of the key field dialog's list and
// of the stored "Keys" values. Both go through the shared scanner of
// common/key_item_text.h, with the rules below, so the key field dialog
// lists exactly the items the run accepts.
//
//   kDialogKeyRules  the key field dialog's reading (scan_key_items)
//   kRunKeyRules     the run's key list (gui/param/key_items.h): the same,
//                    but behind a key item runs of minus signs separate too
//   key_item_error   a scan's fault as the message and field names shown
//   key_item_params  the message parameters of such an error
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

#include "common/key_item_text.h"
#include "dravonix/dvxfield.h"
#include "gui/text/show_message.h"

// Option bits of a key item as the engine's key list carries them.
constexpr uint8_t kKeyOptBlanks = KEYATTR_SKIP_BLANKS;  // b
constexpr uint8_t kKeyOptDict = KEYATTR_DICTIONARY;     // d
constexpr uint8_t kKeyOptCtrl = KEYATTR_NO_CONTROLS;    // i
constexpr uint8_t kKeyOptUpper = KEYATTR_FOLD_CASE;     // j
constexpr uint8_t kKeyOptArith = KEYATTR_ARITHMETIC;    // n
constexpr uint8_t kKeyOpt2Wide = CHARFORM_CHARS;        // w (second option byte)

extern const KeyTextRules kDialogKeyRules;
extern const KeyTextRules kRunKeyRules;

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
KeyItemError key_item_error(KeyTextFault fault);
MessageParams key_item_params(const KeyItemError& error);
size_t key_item_count(const std::vector<KeyItem>& items);
