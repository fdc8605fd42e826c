// The options parsed after pass 2: -e (reconstruction), -p (selection) and
// -M (kanji keys). Pass 2 only notes them and steps over their operands;
// their parsers then read the command line again (after argument-file
// expansion), in the order -e, -p, -M, and build their blocks.
//
// The parsers find their option uses with for_each_option_use
// (option_pass.h), the same reading of the words as pass 2: a word that
// pass 2 took as the operand of another option is never an option of its
// own ("-o -e" names an output file "-e"), and the operand of a late
// option is the word pass 2 stepped over ("-e -p" gives -e the operand
// "-p", which is no recon-def, and no -p option).
#pragma once

#include <cstddef>

#include "commands/dravo/command_context.h"
#include "commands/dravo/option_pass.h"
#include "common/constant_encode.h"

struct OptionUse;

// One late parser: reads every use of its option on the command line.
// STEP_OK, STEP_ERROR after its message, STEP_FATAL when memory ran out.
typedef int (*LateParser)(CommandContext* ctx, const CommandLine& line);

// Runs the parser of every noted option, in the order -e, -p, -M; the
// first that fails ends the chain with its status.
int run_late_parsers(CommandContext* ctx, const CommandLine& line);

// Parsers of the three options.
int parse_reconstruction_defs(CommandContext* ctx, const CommandLine& line);   // -e (reconstruction_defs.cpp)
int parse_selection_defs(CommandContext* ctx, const CommandLine& line);        // -p (selection_defs.cpp)
int parse_kanji_defs(CommandContext* ctx, const CommandLine& line);            // -M (kanji_defs.cpp)

// ---- Shared by the three parsers ----

// The operand of one use: its text behind leading blanks and tabs, or
// nullptr when nothing is left (the caller reports message 5).
const char* late_operand(const OptionUse& use);

// The record set-up constants are built for: DRVOPRIM cdmode, altmode and
// whether the records are text records.
ConstantEnv late_constant_env(const CommandContext* ctx);

// A zero-filled block of block_size bytes (at least the constant's size)
// from pool kind 4 holding the constant; it lives until the command ends.
// nullptr when memory ran out (reported by the pool).
uint8_t* keep_constant(CommandContext* ctx, const ConstantBytes& constant, size_t block_size);

// Skips commas, blanks and tabs between two definitions.
const char* skip_separators(const char* p);
