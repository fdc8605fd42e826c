// Pass 1 of dravo: argument files.
//
//   expand_argument_files  scans the words from the first; a word that
//                          begins with "-a" names an argument file (the
//                          rest of the word, or the next word); the file's
//                          tokens take the place of those words.
//   read_argument_file     the reader used for it: the shared
//                          argument-file reader, its tokens kept in the
//                          context.
//
// Example: "-s -a args.txt in" with args.txt holding "-z 80 -o out" becomes
// "-s -z 80 -o out in". A word that begins with "-a" is taken as an
// argument file wherever it stands, also behind an option that would have
// taken it as its operand.
#include "commands/dravo/argument_pass.h"

#include <cstring>

#include "commands/dravo/command_messages.h"
#include "commands/shared/argument_file.h"

namespace {

constexpr char kArgumentFileOption[] = "-a";

}  // namespace

int read_argument_file(CommandContext* ctx, const char* file_name) {
  ArgumentTokens tokens{};
  if (expand_argument_file(ctx, file_name, &tokens) != 0) return STEP_FATAL;
  ctx->arg_token_count = tokens.count;
  ctx->arg_tokens = tokens.tokens;
  return STEP_OK;
}

int expand_argument_files(CommandContext* ctx, CommandLine* line, ArgumentFileReader reader) {
  for (int i = 0; i < line->count; ++i) {
    const char* word = line->words[i];
    if (std::strncmp(word, kArgumentFileOption, 2) != 0) continue;

    int taken = 1;   // words the option takes from the list
    const char* name = word + 2;
    if (*name == '\0') {
      if (i + 1 >= line->count) return option_error(ctx, MSG_SYNTAX, kArgumentFileOption);
      name = line->words[i + 1];
      taken = 2;
    }
    ctx->arg_token_count = 0;
    ctx->arg_tokens = nullptr;
    int status = reader(ctx, name);
    if (status != STEP_OK) return status;
    if (ctx->arg_token_count == 0) {
      option_error(ctx, MSG_OPTION_INVALID, kArgumentFileOption);
      return STEP_FATAL;
    }

    const int tokens = static_cast<int>(ctx->arg_token_count);
    char** words = splice_argument_tokens(ctx, line->words, static_cast<uint32_t>(line->count),
                                          static_cast<uint32_t>(i), static_cast<uint32_t>(taken), ctx->arg_tokens,
                                          ctx->arg_token_count);
    if (words == nullptr) return STEP_FATAL;

    line->words = words;
    line->count = line->count - taken + tokens;
    ctx->argument_file_used = 1;
    i += tokens - 1;   // go on with the first word behind the tokens
  }
  return STEP_OK;
}
