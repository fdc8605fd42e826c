// Reading the items of a keyword group (shared by every group analyser).
//
//   next_group_item  finds the next item and its keyword and value.
//   refuse_item      message 156 naming an item.
//   value_empty, count_names, count_bytes, value_is, has_items
//                    small tests on values the analysers share.
//
// A value's end: plain values run to the first blank; file names, tmpdir=
// and reconst= values may hold quoted parts ('...', two quotes standing for
// one) in which a blank belongs to the value, because a quoted part typed
// across two words is joined with a real blank; condition expressions also
// end at a tab.
//
// Example: in " reclen=80 file='a b',c overwrite" the items are reclen=
// with 80, file= with 'a b',c (two names) and overwrite.
#include "commands/dravoex/group_items.h"

#include <cstring>

#include "commands/dravoex/ex_messages.h"

namespace {

// One past the value that begins at value.
const char* value_end(const char* value, ValueForm form, bool* closed) {
  bool quoted = false;
  const char* p = value;
  for (; *p != '\0'; ++p) {
    if (*p == '\'' && form != VALUE_PLAIN) {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    if (*p == ' ') break;
    if (*p == '\t' && form == VALUE_CONDITION) break;
  }
  *closed = !quoted;
  return p;
}

bool keyword_matches(const char* item, const KeywordSpec& spec) {
  const size_t n = std::strlen(spec.keyword);
  if (std::strncmp(item, spec.keyword, n) != 0) return false;
  if (spec.form != VALUE_NONE) return true;
  return item[n] == '\0' || item[n] == ' ';
}

}  // namespace

int next_group_item(ExCommandContext* ctx, const char** cursor, const KeywordSpec* keywords, size_t keyword_count,
                    const char* group_name, GroupItem* item) {
  const char* p = *cursor;
  if (*p == '\0') return 0;
  if (*p != ' ') {
    ex_fail_naming(ctx, MSG_OPTION_INVALID, group_name);
    return -1;
  }
  while (*p == ' ') ++p;
  if (*p == '\0') {
    *cursor = p;
    return 0;
  }

  *item = GroupItem{kUnknownItem, p, p, p, true};
  for (size_t i = 0; i < keyword_count; ++i) {
    if (!keyword_matches(p, keywords[i])) continue;
    item->id = keywords[i].id;
    item->value = p + std::strlen(keywords[i].keyword);
    item->end = keywords[i].form == VALUE_NONE ? item->value
                                                : value_end(item->value, keywords[i].form, &item->quotes_closed);
    *cursor = item->end;
    return 1;
  }
  item->end = value_end(p, VALUE_PLAIN, &item->quotes_closed);
  *cursor = item->end;
  return 1;
}

int refuse_item(ExCommandContext* ctx, const GroupItem& item) {
  return ex_fail_piece(ctx, MSG_OPERAND_INVALID, item.start, item.end);
}

bool value_empty(const GroupItem& item) {
  return item.value == item.end || *item.value == ' ' || *item.value == kBlankMarker;
}

uint32_t count_names(const char* value, const char* end) {
  uint32_t names = 1;
  bool quoted = false;
  for (const char* p = value; p < end; ++p) {
    if (*p == '\'') quoted = !quoted;
    if (*p == ',' && !quoted) ++names;
  }
  return names;
}

uint32_t count_bytes(const char* begin, const char* end, char c) {
  uint32_t n = 0;
  for (const char* p = begin; p < end; ++p) n += *p == c ? 1 : 0;
  return n;
}

bool value_is(const char* begin, const char* end, const char* word) {
  const size_t n = std::strlen(word);
  return static_cast<size_t>(end - begin) == n && std::strncmp(begin, word, n) == 0;
}

bool has_items(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != ' ' && *p != kBlankMarker) return true;
  }
  return false;
}
