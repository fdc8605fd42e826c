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
//                word, for every option alike ("-e" as the last word too).
//                -t keeps its operand exactly as typed. -e, -p and -M are
//                only noted: their parsers run after the pass.
//   "-j"         a letter that is no option: message 4 naming the word as
//                typed, after its operand has been taken.
//   "-"          alone: message 4 naming it.
// The first failure ends the pass; later words are not looked at.
//
// classify_word and take_operand are this reading of one word;
// for_each_option_use walks a whole command line with them, so the parsers
// that run after the pass (-e, -p, -M) see exactly the option uses the pass
// saw: a word that the pass took as another option's operand ("-o -e") is
// never a use of its own.
#include "commands/dravo/option_pass.h"

#include "commands/dravo/command_lists.h"
#include "commands/dravo/command_messages.h"
#include "commands/dravo/key_items.h"
#include "commands/dravo/option_operands.h"
#include "commands/dravo/option_table.h"

namespace {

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
  const char* operand = take_operand(line, index, spec);
  if (spec == nullptr) {
    return option_error(ctx, operand == nullptr ? MSG_SYNTAX : MSG_OPTION_INVALID, word);
  }
  if (operand == nullptr) return option_error(ctx, MSG_SYNTAX, word);
  return spec->handler(ctx, *spec, OptionUse{word, operand});
}

}  // namespace

WordKind classify_word(const char* word) {
  if (word[0] != '-') return WORD_INPUT_NAME;
  if (is_digit(word[1])) return WORD_KEY_ITEMS;
  if (word[1] == '\0') return WORD_LONE_DASH;
  const OptionSpec* spec = find_option(word[1]);
  if (spec != nullptr && spec->kind == OPERAND_NONE) return WORD_FLAGS;
  return WORD_OPTION;
}

const char* take_operand(const CommandLine& line, int* index, const OptionSpec* spec) {
  const char* word = line.words[*index];
  const char* operand = nullptr;
  if (spec != nullptr && spec->kind == OPERAND_RAW) {
    operand = word[2] != '\0' ? word + 2 : nullptr;
  } else {
    const char* rest = skip_blanks(word + 2);
    operand = *rest != '\0' ? rest : nullptr;
  }
  if (operand != nullptr) return operand;
  if (*index + 1 >= line.count) return nullptr;
  return line.words[++*index];
}

int for_each_option_use(CommandContext* ctx, const CommandLine& line, char letter,
                        OptionVisitor visit, void* state) {
  for (int i = 0; i < line.count; ++i) {
    const char* word = line.words[i];
    if (classify_word(word) != WORD_OPTION) continue;
    const OptionSpec* spec = find_option(word[1]);
    const char* operand = take_operand(line, &i, spec);
    if (word[1] != letter) continue;
    int status = visit(ctx, OptionUse{word, operand}, state);
    if (status != STEP_OK) return status;
  }
  return STEP_OK;
}

int parse_options(CommandContext* ctx, const CommandLine& line) {
  ctx->prim->optionfunc = DRVO_OPT_MESSAGES_TO_STDERR;
  ctx->word_count = static_cast<uint32_t>(line.count);
  for (int i = 0; i < line.count; ++i) {
    const char* word = line.words[i];
    int status;
    switch (classify_word(word)) {
      case WORD_INPUT_NAME: status = add_input_file(ctx, word); break;
      case WORD_KEY_ITEMS: status = parse_key_items(ctx, word + 1); break;
      case WORD_LONE_DASH: status = option_error(ctx, MSG_OPTION_INVALID, word); break;
      case WORD_FLAGS: status = parse_flag_word(ctx, word); break;
      default: status = parse_operand_word(ctx, line, &i); break;
    }
    if (status != STEP_OK) return status;
  }
  return STEP_OK;
}
