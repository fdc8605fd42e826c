// The character attribute table of the attribute stand-in (kcxattr.so).
//
// Each known character has five attributes, held as the bytes a kanji key
// image takes them in (the first byte the most significant):
//   1  radical: number of the character's radical in the 214 classic
//      radicals (2 bytes)
//   2  strokes: stroke count (2 bytes)
//   4  on reading: the Sino-Japanese reading in single-byte Vokkana
//      katakana, blank-padded (6 bytes)
//   8  kun reading: the native reading, the same way (6 bytes)
//   32 class: kind of character, from its JIS row: 0x01 0x01 first-level
//      kanji, 0x01 0x02 second-level kanji, 0x02 0x01 hiragana, 0x02 0x02
//      katakana, 0x03 0x00 anything else (2 bytes). A character without
//      attributes takes 0x08 0x00 in a key, so it orders after all these.
// Attribute 16, the character itself, is the Vokkana code.
//
// The table is a small built-in list of common kanji (attribute_table.cpp)
// merged with the installation's user attribute file, whose lines replace
// and add to it. The user attribute file is UTF-8 text; each line that is
// not empty and does not start with '#' or ';' holds, separated by blanks
// or tabs:
//     character  radical  strokes  on-reading  kun-reading
// e.g. "峠 46 9 - ﾄｳｹﾞ": the character (one JIS X 0208 or JIS X 0212
// character), two decimal numbers up to 65535, and the readings in
// half-width katakana (at most 6 bytes once converted, a voiced kana
// taking two) or "-" for none.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kcx {

// Error numbers of the attribute library (the first word of the handle
// block after a failure).
enum AttributeError : int32_t {
  ATTR_OK = 0,
  ATTR_NO_CONVERTER = 101,    // glibc cannot convert the built-in list or the user file
  ATTR_USER_FILE_READ = 102,  // the user attribute file cannot be read
  ATTR_USER_FILE_LINE = 103,  // a line of the user attribute file is not an attribute line
  ATTR_NOT_OPEN = 104,        // the handle block holds no open table
  ATTR_BAD_ARGUMENT = 105,    // a null block or buffer, or a negative count
  ATTR_ALREADY_OPEN = 106,    // the handle block holds an open table already
  ATTR_NO_MEMORY = 107,       // no memory for the table
};

// The attributes of one character.
struct AttributeEntry {
  uint16_t code;       // Vokkana code, first byte in the high half
  uint8_t radical[2];  // attribute 1
  uint8_t strokes[2];  // attribute 2
  uint8_t kind[2];     // attribute 32
  uint8_t on[6];       // attribute 4
  uint8_t kun[6];      // attribute 8
};

struct AttributeTable;

// Makes the table: the built-in list, then the lines of user_file (nullptr
// or "" for none). ATTR_OK with *out set, or an error number.
int32_t attribute_table_make(const char* user_file, AttributeTable** out);

// The entry of a character, or nullptr.
const AttributeEntry* attribute_table_find(const AttributeTable* table, uint16_t code);

// Frees a table (nullptr is fine).
void attribute_table_free(AttributeTable* table);

}  // namespace kcx
