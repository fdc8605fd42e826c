// The option letters of dravo: what operand each takes and which routine
// handles it.
//
// Pass 2 (option_pass.h) finds a word's letter here, takes the operand the
// way the entry says and calls the handler. Every letter of the grammar has
// an entry; a letter whose handling is not built yet has refuse_option as
// its handler, which reports "Invalid option (-x) is specified." (message
// 4). Building an option means writing its handler and putting it into its
// entry; pass 2 does not change.
#pragma once

#include "commands/dravo/command_context.h"

enum OperandKind : uint8_t {
  OPERAND_NONE = 0,   // a flag letter; flag letters combine in one word (-su)
  OPERAND_WORD,       // blanks and tabs behind the letter skipped; the rest of the word, else the next word
  OPERAND_RAW,        // the rest of the word exactly as it stands, else the next word exactly (-t)
};

// One use of an option on the command line.
struct OptionUse {
  const char* word;      // the word that carries the letter, as typed
  const char* operand;   // the operand; nullptr for a flag letter
};

struct OptionSpec;

// Handles one use of an option: STEP_OK, STEP_ERROR after the message, or
// STEP_FATAL when memory ran out (reported by the allocator).
typedef int (*OptionHandler)(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);

struct OptionSpec {
  char letter;            // the option letter
  OperandKind kind;       // how its operand is taken
  const char* name;       // the option as messages name it ("-z")
  OptionHandler handler;  // what it does
};

// The entry of an option letter, or nullptr for a letter that is no option.
const OptionSpec* find_option(char letter);

// The handler of letters whose handling is not built yet: message 4 naming
// the option.
int refuse_option(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);

// Handlers (option_handlers.cpp, key_items.cpp).
int option_sort(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);            // -s
int option_help(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);            // -h
int option_record_length(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);   // -z
int option_record_form(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);     // -Z
int option_message_level(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);   // -l
int option_memory_size(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);     // -y
int option_line_delimiter(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);  // -L
int option_text_fields(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);     // -T
int option_output_file(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);     // -o
int option_argument_file(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);   // -a
