// The key list as text (the key combo, the storage and history files) and
// the engine key list built from it at OK.
//
// The grammar is the key list text of common/key_item_text.h under the
// front end's rules (gui/keys/key_item_grammar.h): items separated by runs
// of blanks, commas and tabs, each may be preceded by one minus sign, and
// behind a key item any run of minus signs separates too. A key item is
// position digits, ".", length digits, a three-letter key type
// (case-sensitive, the 16 codes of the key type table), then letters up to
// the next separator, digit or the end: "a" ascending, "r" descending, and
// for asc keys the option letters b d i j n (options) and w (options2), n
// and w not both. A collating item is "-x" and groups of four hex digits
// separated by commas (code, weight); it stands before the first or after
// the last key item. The key field dialog lists items by the same scanner;
// a test holds the two readers to the same answers.
//
//   count_key_items   checks the text's shape and counts its key items
//                     (collating items are skipped): the count, or -1
//                     after message 423 ("Key", "Key Length", "Key
//                     Format") or 424 ("Key Position" and "Key Length").
//   parse_key_items   builds one KeyEntry per key item (col keys point at
//                     the given 256-byte collating table) and writes the
//                     collating items into that table; false after message
//                     423 with "Key", "Key Length", "Key Format", "Key
//                     Option" or "Key Alterable Sequence", or 424.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dravonix/drvo.h"

class Messages;

int count_key_items(Messages& messages, const std::string& text);
bool parse_key_items(Messages& messages, const std::string& text, size_t count, uint8_t* collating_table,
                     std::vector<KeyEntry>* keys);
