// Pass 2 of dravo (parse_options): one word after the other, from the first.
//
//   "name"       a word that does not begin with '-' is an input file name.
//   "-1.8asc"    '-' and a digit: a list of key items (key_items.h).
//   "-su"        flag letters, read one by one while they are flag letters;
//                any other letter behind a flag letter is message 6 naming
//                the whole word (-sz80).
//   "-z80"       any other letter is one option with an operand: the rest
//   "-z 80"      of the word behind blanks and tabs, or when nothing is left
//   "-z" "80"    the next word, whatever it holds (-o -s makes -s the
//                output name); with no next word, message 6 naming the
//                word. -t keeps its operand exactly as typed.
//   "-j"         a letter that is no option: message 4 naming the word as
//                typed, after its operand has been taken.
//   "-"          alone: message 4 naming it.
// The first failure ends the pass; later words are not looked at.
#include "commands/dravo/option_pass.h"

#include "commands/dravo/command_lists.h"
#include "commands/dravo/command_messages.h"
#include "commands/dravo/key_items.h"
#include "commands/dravo/option_operands.h"
#include "commands/dravo/option_table.h"

namespace {

constexpr uint8_t kMessagesToStandardError = 0x80;

// A word of flag letters, from its second character.
int parse_flag_word(CommandContext* ctx, const char* word) {
  for (const char* p = word + 1; *p != '\0'; ++p) {
    const OptionSpec* spec = find_option(*p);
    if (spec == nullptr || spec->kind != OPERAND_NONE) return option_error(ctx, MSG_SYNTAX, word);
    int status = spec->handler(ctx, *spec, OptionUse{word, nullptr});
    if (status != STEP_OK) return status;
  }
  return STEP_OK;
}

// A word that holds one option letter with its operand; *index moves past
// the next word when that is the operand.
int parse_operand_word(CommandContext* ctx, const CommandLine& line, int* index) {
  const char* word = line.words[*index];
  const OptionSpec* spec = find_option(word[1]);

  const char* operand = nullptr;
  if (spec != nullptr && spec->kind == OPERAND_RAW) {
    operand = word[2] != '\0' ? word + 2 : nullptr;
  } else {
    const char* rest = skip_blanks(word + 2);
    operand = *rest != '\0' ? rest : nullptr;
  }
  if (operand == nullptr) {
    if (*index + 1 >= line.count) return option_error(ctx, MSG_SYNTAX, word);
    operand = line.words[++*index];
  }

  if (spec == nullptr) return option_error(ctx, MSG_OPTION_INVALID, word);
  return spec->handler(ctx, *spec, OptionUse{word, operand});
}

}  // namespace

int parse_options(CommandContext* ctx, const CommandLine& line) {
  ctx->prim->optionfunc = kMessagesToStandardError;
  for (int i = 0; i < line.count; ++i) {
    const char* word = line.words[i];
    int status;
    if (word[0] != '-') {
      status = add_input_file(ctx, word);
    } else if (is_digit(word[1])) {
      status = parse_key_items(ctx, word + 1);
    } else if (word[1] == '\0') {
      status = option_error(ctx, MSG_OPTION_INVALID, word);
    } else if (const OptionSpec* spec = find_option(word[1]); spec != nullptr && spec->kind == OPERAND_NONE) {
      status = parse_flag_word(ctx, word);
    } else {
      status = parse_operand_word(ctx, line, &i);
    }
    if (status != STEP_OK) return status;
  }
  return STEP_OK;
}
