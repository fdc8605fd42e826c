// The option letters of dravo: what operand each takes and which routine
// handles it.
//
// Pass 2 (option_pass.h) finds a word's letter here, takes the operand the
// way the entry says and calls the handler. Every letter of the grammar has
// an entry.
#pragma once

#include "commands/dravo/command_context.h"

enum OperandKind : uint8_t {
  OPERAND_NONE = 0,   // a flag letter; flag letters combine in one word (-su)
  OPERAND_WORD,       // blanks and tabs behind the letter skipped; the rest of the word, else the next word
  OPERAND_RAW,        // the rest of the word exactly as it stands, else the next word exactly (-t)
  OPERAND_LATE,       // as OPERAND_WORD; the operand is only noted, its parser runs after the pass (-e, -p, -M)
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

// Flag letters (option_flags.cpp).
int option_sort(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);            // -s
int option_merge(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);           // -m
int option_copy(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);            // -c
int option_fifo(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);            // -f
int option_suppress(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);        // -u
int option_reverse(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);         // -r
int option_overwrite(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);       // -v
int option_stdout(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);          // -w
int option_help(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);            // -h

// Single fields of the run (option_handlers.cpp).
int option_record_length(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);   // -z
int option_record_form(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);     // -Z
int option_message_level(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);   // -l
int option_check_level(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);     // -k
int option_message_file(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);    // -G
int option_memory_size(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);     // -y
int option_debug(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);           // -D
int option_output_file(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);     // -o
int option_argument_file(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);   // -a

// Text records and code sets (option_text.cpp).
int option_field_separator(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use); // -t
int option_text_fields(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);     // -T
int option_line_delimiter(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);  // -L
int option_code_set(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);        // -q
int option_ebcdic_variant(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);   // -Q

// Lists and tables.
int option_summation(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);       // -g (summation_defs.cpp)
int option_index_items(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);     // -X (index_defs.cpp)
int option_index_flags(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);     // -I (index_defs.cpp)
int option_file_systems(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);    // -F (file_systems.cpp)
int option_skip_list(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);       // -R (skip_list.cpp)
int option_collating(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);       // -x (collating_table.cpp)

// -e, -p, -M: noted here, parsed after the pass (late_parsers.h).
int option_note_late(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);

// -P: the procedure-definition file, read at once (procdef_reader.cpp).
int option_procdef(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use);
