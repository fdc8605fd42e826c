// The command-line words of dravoex before they are grouped (part of
// kzr8exmain).
//
//   expand_ex_argument_files  "-a file" and "-afile" stand for the tokens
//                             of the file (the shared argument-file
//                             reader); tokens are never expanded again.
//   mark_blanks               a blank inside one word becomes the blank
//                             marker, so that a real blank is left to
//                             separate the items of a group.
//   check_first_word          the command line starts with a group word.
//   help_requested            some word is exactly "-h".
//
// Example: dravoex -sort -a args -output "file=a b" with args holding
// "-input reclen=80" gives the words -sort -input reclen=80 -output
// file=a<01>b.
#include "commands/dravoex/command_words.h"

#include <cstring>

#include "commands/dravoex/ex_messages.h"
#include "commands/shared/argument_file.h"
#include "common/pool.h"

namespace {

constexpr char kArgumentFileOption[] = "-a";

}  // namespace

int expand_ex_argument_files(ExCommandContext* ctx, TextList* words) {
  for (uint32_t i = 0; i < words->count; ++i) {
    const char* word = words->texts[i];
    if (std::strncmp(word, kArgumentFileOption, 2) != 0) continue;

    uint32_t taken = 1;   // words the option takes from the list
    const char* name = word + 2;
    if (*name == '\0') {
      if (i + 1 >= words->count) {
        ex_fail_naming(ctx, MSG_SYNTAX, kArgumentFileOption);
        return EX_OK;   // the bare "-a" stays; the group analysis refuses it
      }
      name = words->texts[i + 1];
      taken = 2;
    }
    ArgumentTokens tokens{};
    if (expand_argument_file(ctx, name, &tokens) != 0) return EX_FAILED;
    ctx->arg_token_count = tokens.count;
    ctx->arg_tokens = tokens.tokens;
    if (tokens.count == 0) return ex_fail_naming(ctx, MSG_OPTION_INVALID, kArgumentFileOption);

    char** list = splice_argument_tokens(ctx, words->texts, words->count, i, taken, tokens.tokens, tokens.count);
    if (list == nullptr) return EX_FAILED;
    words->texts = list;
    words->count = words->count - taken + tokens.count;
    i += tokens.count - 1;   // go on with the first word behind the tokens
  }
  return EX_OK;
}

int mark_blanks(ExCommandContext* ctx, TextList* words) {
  auto* list = static_cast<char**>(pool_alloc(ctx, POOL_TEMP, sizeof(char*) * (words->count + 1ull)));
  if (list == nullptr) return EX_FAILED;
  for (uint32_t i = 0; i < words->count; ++i) {
    const size_t n = std::strlen(words->texts[i]);
    auto* copy = static_cast<char*>(pool_alloc(ctx, POOL_TEMP, n + 1));
    if (copy == nullptr) return EX_FAILED;
    for (size_t k = 0; k < n; ++k) copy[k] = words->texts[i][k] == ' ' ? kBlankMarker : words->texts[i][k];
    copy[n] = '\0';
    list[i] = copy;
  }
  words->texts = list;
  return EX_OK;
}

int check_first_word(ExCommandContext* ctx, const TextList& words) {
  if (words.count > 0 && words.texts[0][0] != '-') return ex_fail_naming(ctx, MSG_SYNTAX, words.texts[0]);
  return EX_OK;
}

bool help_requested(const TextList& words) {
  for (uint32_t i = 0; i < words.count; ++i) {
    if (std::strcmp(words.texts[i], "-h") == 0) return true;
  }
  return false;
}
