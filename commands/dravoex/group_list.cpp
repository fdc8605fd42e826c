// The keyword groups of dravoex (part of kzr8exmain).
//
//   build_groups         joins each word that begins with '-' with the
//                        words that follow it.
//   order_groups         the -option groups first, then the -record
//                        groups: the code set, the conversion mode and the
//                        record form are known before anything that
//                        depends on them is converted.
//   ensure_output_group  a request without -output writes the standard
//                        output through an output group without keywords.
//   group_is             whether a group text belongs to a group word.
//
// Example: -input reclen=80 file=a -option icode=eb -sort becomes the
// groups "-option icode=eb", "-input reclen=80 file=a", "-sort".
#include "commands/dravoex/group_list.h"

#include <cstring>
#include <vector>

#include "common/pool.h"

namespace {

constexpr char kOptionWord[] = "-option";
constexpr char kRecordWord[] = "-record";
constexpr char kOutputWord[] = "-output";

bool begins_with(const char* text, const char* word) { return std::strncmp(text, word, std::strlen(word)) == 0; }

}  // namespace

bool group_is(const char* text, const char* word) {
  const size_t n = std::strlen(word);
  return std::strncmp(text, word, n) == 0 && (text[n] == '\0' || text[n] == ' ');
}

int build_groups(ExCommandContext* ctx, const TextList& words, TextList* groups) {
  uint32_t count = 0;
  for (uint32_t i = 0; i < words.count; ++i) count += words.texts[i][0] == '-' ? 1 : 0;
  auto* list = static_cast<char**>(pool_alloc(ctx, POOL_TEMP, sizeof(char*) * static_cast<uint64_t>(count)));
  if (list == nullptr) return EX_FAILED;

  uint32_t made = 0;
  for (uint32_t i = 0; i < words.count;) {
    uint32_t end = i + 1;
    size_t bytes = std::strlen(words.texts[i]) + 1;
    for (; end < words.count && words.texts[end][0] != '-'; ++end) bytes += std::strlen(words.texts[end]) + 1;
    auto* text = static_cast<char*>(pool_alloc(ctx, POOL_TEMP, bytes));
    if (text == nullptr) return EX_FAILED;
    char* out = text;
    for (uint32_t k = i; k < end; ++k) {
      if (k > i) *out++ = ' ';
      const size_t n = std::strlen(words.texts[k]);
      std::memcpy(out, words.texts[k], n);
      out += n;
    }
    *out = '\0';
    list[made++] = text;
    i = end;
  }
  groups->count = made;
  groups->texts = list;
  return EX_OK;
}

void order_groups(TextList* groups) {
  std::vector<char*> ordered;
  ordered.reserve(groups->count);
  for (uint32_t i = 0; i < groups->count; ++i) {
    if (begins_with(groups->texts[i], kOptionWord)) ordered.push_back(groups->texts[i]);
  }
  for (uint32_t i = 0; i < groups->count; ++i) {
    if (begins_with(groups->texts[i], kRecordWord)) ordered.push_back(groups->texts[i]);
  }
  for (uint32_t i = 0; i < groups->count; ++i) {
    if (!begins_with(groups->texts[i], kOptionWord) && !begins_with(groups->texts[i], kRecordWord)) {
      ordered.push_back(groups->texts[i]);
    }
  }
  for (uint32_t i = 0; i < groups->count; ++i) groups->texts[i] = ordered[i];
}

int ensure_output_group(ExCommandContext* ctx, TextList* groups) {
  for (uint32_t i = 0; i < groups->count; ++i) {
    if (begins_with(groups->texts[i], kOutputWord)) return EX_OK;
  }
  auto* list = static_cast<char**>(pool_alloc(ctx, POOL_TEMP, sizeof(char*) * (groups->count + 1ull)));
  auto* text = static_cast<char*>(pool_alloc(ctx, POOL_TEMP, sizeof kOutputWord));
  if (list == nullptr || text == nullptr) return EX_FAILED;
  std::memcpy(list, groups->texts, sizeof(char*) * groups->count);
  std::memcpy(text, kOutputWord, sizeof kOutputWord);
  list[groups->count] = text;
  groups->texts = list;
  groups->count += 1;
  return EX_OK;
}
