// Reading the items of a keyword group.
//
// Inside a group, items are separated by blanks (runs of them; leading
// blanks are skipped). Each item begins with a keyword, compared as bytes:
// a keyword that ends in '=' is followed by its value, a keyword without
// '=' matches only when the item ends right behind it. How far a value
// runs depends on the keyword (ValueForm). An item that does not follow a
// blank is refused with message 4 naming the group.
#pragma once

#include <cstddef>
#include <cstdint>

#include "commands/dravoex/ex_context.h"

// How far the value of a keyword runs.
enum ValueForm : uint8_t {
  VALUE_NONE = 0,        // a keyword without '=': the item is the keyword alone
  VALUE_PLAIN = 1,       // to the first blank
  VALUE_QUOTED = 2,      // to the first blank outside single quotes ('...', two quotes one quote)
  VALUE_CONDITION = 3,   // to the first blank or tab outside single quotes
};

struct KeywordSpec {
  const char* keyword;   // "file=", "overwrite", ...
  ValueForm form;        // how far its value runs
  int id;                // the caller's code for it
};

struct GroupItem {
  int id;                // KeywordSpec.id; kUnknownItem when no keyword matched
  const char* start;     // the item's first byte
  const char* value;     // the first byte behind the keyword
  const char* end;       // one past the item's last byte
  bool quotes_closed;    // VALUE_QUOTED / VALUE_CONDITION: no quote left open
};

constexpr int kUnknownItem = -1;

// The next item of the text at *cursor (the text behind the group word).
// Returns 1 with *item filled and *cursor moved behind it; 0 at the end of
// the text; -1 after message 4 naming group_name when an item does not
// follow a blank. An item that matches no keyword comes back with id
// kUnknownItem and runs to the first blank.
int next_group_item(ExCommandContext* ctx, const char** cursor, const KeywordSpec* keywords, size_t keyword_count,
                    const char* group_name, GroupItem* item);

template <size_t N>
int next_group_item(ExCommandContext* ctx, const char** cursor, const KeywordSpec (&keywords)[N],
                    const char* group_name, GroupItem* item) {
  return next_group_item(ctx, cursor, keywords, N, group_name, item);
}

// Message 156 naming the item; EX_FAILED.
int refuse_item(ExCommandContext* ctx, const GroupItem& item);

// Whether the value is empty: a blank, a blank marker or the end right
// behind the '='.
bool value_empty(const GroupItem& item);

// Number of names of a file= or tmpdir= value: the commas outside quotes,
// plus one.
uint32_t count_names(const char* value, const char* end);

// Number of bytes c in [begin, end).
uint32_t count_bytes(const char* begin, const char* end, char c);

// Whether [begin, end) holds exactly the text word.
bool value_is(const char* begin, const char* end, const char* word);

// Whether the text behind a group word holds anything but blanks and blank
// markers.
bool has_items(const char* text);
