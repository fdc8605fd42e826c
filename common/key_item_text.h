// The reader of key list texts (KeyItemText): the key combo of the front
// end, the "Keys" values of its storage and history files, and the same
// values read by dravo -P. Three readers take such a text: the key field
// dialog (it lists the items), the front end's run (it builds the engine's
// key list) and the procedure-file pass of dravo. They read one grammar;
// where they differ, the difference is a field of KeyTextRules, so each
// reader states its own in one place.
//
//   0.8ascr, 10.4zdl -x4161,6141
//   |        |       collating item: the weight of byte 41 := 61, of 61 := 41
//   |        zdl, ascending (no order letter)
//   asc, descending
//
// A key item is position digits, ".", length digits (a length of 0 is no
// length), a three-letter type of the reader's list (compared exactly and
// case sensitively), then letters up to a blank, comma, tab, digit or the
// end: a digit right behind the letters starts the next key item. The
// letters are "a" and "r" (the order) behind any type, and behind the
// reader's option types the option letters it takes:
//   b d i j n   KeyEntry.options 0x01 0x02 0x04 0x08 0x10 (KEYATTR_*)
//   w l         KeyEntry.options2 0x02 0x01 (CHARFORM_CHARS, _COLLATE)
//   m           KeyEntry.options 0x20, a kanji key (KEYATTR_KANJI)
// A
// collating item is "x" and groups of four hexadecimal digits (either case)
// joined by commas, ending at a blank, a tab or the end. Items are
// separated by runs of blanks, commas and tabs.
//
//   scan_key_text   reads the items of a text, up to the first fault; the
//                   items read before it stay in the list
//
// What the readers' rules say (the rows of their tables):
//
//                     key field dialog   front end's run    dravo -P
//   minus sign        one before an      and runs of them   a separator
//                     item               after a key item
//   collating item    needs its minus; before the first or  "x" anywhere
//                     after the last key item
//   types             the 16 of the key type table          the 16 and ebc
//   a / r             ascending / descending               a keeps the
//                                                           order, r descends
//   other letters     asc: b d i j n w, not n with w        asc, ebc: b d i
//                                                           j n w l m
//   digits            all read, the value of the first      at most ten, the
//                     ten, at most 32 bits                  value 31 bits
//
// The procedure files' kanji group ("M" and what follows) is taken out of
// the text by its reader before the scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

// What is wrong where a scan stops; each names the part of the item the
// front end's message names.
enum KeyTextFault : uint8_t {
  KEYTEXT_OK = 0,
  KEYTEXT_NOT_A_KEY,      // an item that does not begin with a digit, or a key item behind a collating
                          // item that followed a key item ("Key")
  KEYTEXT_NO_POINT,       // no "." behind the position, or a position beyond the reader's digits
                          // ("Key Position", "Key Length")
  KEYTEXT_BAD_LENGTH,     // no length digits, a length of 0 or beyond the reader's digits ("Key Length")
  KEYTEXT_BAD_TYPE,       // no type of the reader's list ("Key Format")
  KEYTEXT_BAD_OPTION,     // a letter the type does not take, or n with w ("Key Option")
  KEYTEXT_BAD_COLLATING,  // a group of a collating item that is not four hexadecimal digits ("Key Alterable Sequence")
};

// Where a minus sign may stand.
enum KeyTextMinus : uint8_t {
  KEYTEXT_MINUS_BEFORE_ITEM,  // one minus before an item: dropped before a key item, kept in a collating item's text
  KEYTEXT_MINUS_AFTER_KEY,    // as before an item, and runs of minus signs mixed with the separators behind a key item
  KEYTEXT_MINUS_SEPARATES,    // a minus separates items as a blank does
};

// How the position and length digits are read.
enum KeyTextDigits : uint8_t {
  KEYTEXT_DIGITS_ALL,  // every digit is read; the first ten give the value, which must fit 32 bits
  KEYTEXT_DIGITS_TEN,  // at most ten digits are read (a further digit is what follows the number);
                       // the value must fit 31 bits
};

// What one reader accepts.
struct KeyTextRules {
  const uint8_t* types;            // the key types, FieldTypeCodes, in the order of the reader's table
  size_t type_count;
  const uint8_t* option_types;     // the types that take option letters
  size_t option_type_count;
  const char* option_letters;      // the option letters the reader takes, of "bdijnwlm" (above)
  bool a_keeps_order;              // "a" leaves the order as it is; else it makes the key ascending
  bool arithmetic_excludes_wide;   // n (arithmetic) and w (character-wise) may not stand together
  KeyTextMinus minus;
  KeyTextDigits digits;
  bool collating_needs_minus;      // a collating item is "-x..." (else "x...")
  bool collating_between_keys;     // collating items may stand between key items
};

// One item of a text.
struct KeyTextItem {
  bool collating = false;   // a collating item, else a key item
  size_t begin = 0;         // its characters in the text: a key item without the minus before it,
  size_t end = 0;           // a collating item with it
  uint64_t position = 0;    // key item: the position's value
  uint64_t length = 0;      // key item: the length's value
  int type_index = 0;       // key item: its row of rules.types
  uint8_t type = 0;         // key item: its FieldTypeCode
  uint8_t order = 0;        // key item: ORDER_ASCENDING or ORDER_DESCENDING
  uint8_t options = 0;      // key item: the letters' KeyEntry.options bits
  uint8_t options2 = 0;     // key item: the letters' KeyEntry.options2 bits
  std::vector<std::pair<uint8_t, uint8_t>> weights;  // collating item: (byte, weight) per group, in order
};

// The outcome of a scan: KEYTEXT_OK, or the first fault and where the item
// it was found in begins.
struct KeyTextScan {
  KeyTextFault fault = KEYTEXT_OK;
  size_t at = 0;
};

// Reads the items of text into *items (cleared first). After key_limit key
// items the scan ends at the first item that is no collating item, unread
// (dravo -P counts its key items before it reads them; what it did not
// count is no key).
KeyTextScan scan_key_text(std::string_view text, const KeyTextRules& rules, size_t key_limit,
                          std::vector<KeyTextItem>* items);

// Whether c separates items under the rules.
bool is_key_text_separator(char c, const KeyTextRules& rules);
