// -define substitution (part of kzr8exmain).
//
//   apply_defines   merges the definition groups, checks their items and
//                   rewrites every other group with them.
//   substitute_key  replaces every occurrence of one key in one text.
//   find_text       plain byte search.
//
// A definition group is "-define" followed by a blank and items
// @KEY=definition separated by single blanks; all definition groups act as
// one. Each key (everything before the item's first '=', '@' included) is
// replaced, in the order of definition, wherever its bytes occur in a
// group's whole text, case-sensitively and with no regard to word
// boundaries: @A also replaces the start of @AB. The search goes on behind
// each inserted definition, so a definition never meets its own key, but a
// key defined later is applied to the result: a definition may use keys
// defined after it, never those before it.
//
// Example: -define @IN=in.dat -input reclen=80 file=@IN gives the single
// group "-input reclen=80 file=in.dat".
#include "commands/dravoex/define_substitution.h"

#include <cstring>
#include <string>
#include <vector>

#include "commands/dravoex/ex_messages.h"
#include "commands/dravoex/group_list.h"
#include "common/pool.h"

namespace {

constexpr char kDefineWord[] = "-define";
constexpr size_t kDefineWordLength = sizeof kDefineWord - 1;

struct Definition {
  std::string key;          // "@KEY"
  std::string definition;   // what replaces it
};

// Step 3: the items of every definition group, in list order, as one text.
std::string merged_items(const std::vector<const char*>& definition_groups) {
  std::string merged;
  for (const char* group : definition_groups) {
    merged += group + kDefineWordLength + 1;
    merged += ' ';
  }
  while (!merged.empty() && merged.back() == ' ') merged.pop_back();
  return merged;
}

// Steps 5 and 6: the items split into keys and definitions; false when an
// item breaks a rule.
bool parse_definitions(const std::string& items, std::vector<Definition>* out) {
  if (items.empty() || items[0] != '@') return false;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == ' ' && (i + 1 >= items.size() || items[i + 1] != '@')) return false;
  }
  size_t start = 0;
  while (start < items.size()) {
    size_t end = items.find(' ', start);
    if (end == std::string::npos) end = items.size();
    const std::string item = items.substr(start, end - start);
    const size_t eq = item.find('=');
    if (eq == std::string::npos || eq + 1 >= item.size()) return false;
    Definition d{item.substr(0, eq), item.substr(eq + 1)};
    for (const Definition& earlier : *out) {
      if (earlier.key == d.key) return false;
    }
    out->push_back(d);
    start = end + 1;
  }
  return true;
}

}  // namespace

const char* find_text(const char* text, const char* pattern) { return std::strstr(text, pattern); }

char* substitute_key(const char* text, const char* key, const char* definition, ExCommandContext* ctx) {
  const size_t key_length = std::strlen(key);
  const size_t definition_length = std::strlen(definition);
  size_t occurrences = 0;
  for (const char* p = find_text(text, key); p != nullptr; p = find_text(p + key_length, key)) ++occurrences;
  if (occurrences == 0) return const_cast<char*>(text);

  const size_t length = std::strlen(text) - occurrences * key_length + occurrences * definition_length;
  auto* out = static_cast<char*>(pool_alloc(ctx, POOL_TEMP, length + 1));
  if (out == nullptr) return nullptr;
  char* w = out;
  const char* from = text;
  for (const char* p = find_text(text, key); p != nullptr; p = find_text(from, key)) {
    std::memcpy(w, from, static_cast<size_t>(p - from));
    w += p - from;
    std::memcpy(w, definition, definition_length);
    w += definition_length;
    from = p + key_length;
  }
  std::strcpy(w, from);
  return out;
}

int apply_defines(ExCommandContext* ctx, TextList* groups) {
  std::vector<const char*> definition_groups;
  std::vector<char*> others;
  for (uint32_t i = 0; i < groups->count; ++i) {
    char* text = groups->texts[i];
    if (std::strcmp(text, kDefineWord) == 0) continue;   // "-define" alone is dropped
    if (group_is(text, kDefineWord)) {
      definition_groups.push_back(text);
    } else {
      others.push_back(text);
    }
  }
  if (definition_groups.empty()) {
    // Only bare "-define" groups may have been dropped.
    groups->count = static_cast<uint32_t>(others.size());
    for (uint32_t i = 0; i < groups->count; ++i) groups->texts[i] = others[i];
    return EX_OK;
  }

  std::vector<Definition> definitions;
  if (!parse_definitions(merged_items(definition_groups), &definitions)) {
    return ex_fail_naming(ctx, MSG_VALUE_INVALID, kDefineWord);
  }
  for (char*& text : others) {
    for (const Definition& d : definitions) {
      text = substitute_key(text, d.key.c_str(), d.definition.c_str(), ctx);
      if (text == nullptr) return EX_FAILED;
    }
  }
  groups->count = static_cast<uint32_t>(others.size());
  for (uint32_t i = 0; i < groups->count; ++i) groups->texts[i] = others[i];
  return EX_OK;
}
