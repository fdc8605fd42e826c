// Pass 2 of dravo: the words of the command line turned into the request's
// records.
#pragma once

#include "commands/dravo/command_context.h"

// The words after the program name: the process's own, or after an
// argument file a new list from pool kind 5 (argument_pass.h).
struct CommandLine {
  int count;      // number of words
  char** words;   // the words
};

struct OptionSpec;
struct OptionUse;

// How pass 2 reads a word.
enum WordKind {
  WORD_INPUT_NAME = 0,   // no leading '-': an input file name
  WORD_KEY_ITEMS,        // '-' and a digit: key items
  WORD_LONE_DASH,        // "-" alone
  WORD_FLAGS,            // '-' and a flag letter: flag letters
  WORD_OPTION,           // '-' and any other letter: one option with its operand
};
WordKind classify_word(const char* word);

// The operand of the option word line.words[*index] as pass 2 takes it:
// the rest of the word behind blanks and tabs (-t: exactly as it stands),
// or when nothing is left the next word, whatever it holds; *index then
// moves onto that word. nullptr when the next word would be the operand
// and there is none (*index unchanged).
const char* take_operand(const CommandLine& line, int* index, const OptionSpec* spec);

// Walks the command line the way pass 2 reads it and calls visit for every
// use of the option `letter`, in order. A word that pass 2 takes as the
// operand of another option is that operand and nothing else: in
// "-o -e" the "-e" is an output name, not a use of -e. Stops at the first
// status visit returns other than STEP_OK and returns it.
typedef int (*OptionVisitor)(CommandContext* ctx, const OptionUse& use, void* state);
int for_each_option_use(CommandContext* ctx, const CommandLine& line, char letter,
                        OptionVisitor visit, void* state);

// Reads every word in order: input file names, key items, flag letters and
// options with their operands (option_table.h). Sets DRVOPRIM.optionfunc
// to 0x80 (engine messages to the standard error stream) first. Stops at
// the first error: STEP_OK, STEP_ERROR (reported) or STEP_FATAL.
int parse_options(CommandContext* ctx, const CommandLine& line);
