// Pass 1 of dravo: argument files (-a) replaced by the words they hold.
#pragma once

#include "commands/dravo/command_context.h"
#include "commands/dravo/option_pass.h"

// Reads one argument file into ctx->arg_token_count and ctx->arg_tokens:
// STEP_OK, or the failure after it has been reported (STEP_FATAL for a file
// that cannot be read: exit 1 without the usage text).
typedef int (*ArgumentFileReader)(CommandContext* ctx, const char* file_name);

// The reader dravo uses (commands/shared/argument_file.h): STEP_OK, or
// STEP_FATAL after the reader's message (a missing or unreadable file, a
// nested -a).
int read_argument_file(CommandContext* ctx, const char* file_name);

// Replaces every "-aname" word, and every "-a" word with the name word
// behind it, by the tokens of that file, in a new word list from pool kind
// 5; the scan goes on behind the inserted tokens, so tokens are never
// expanded again. A "-a" that is the last word is message 6 naming "-a"
// (STEP_ERROR); a file without tokens is message 4 naming "-a"
// (STEP_FATAL: no usage text). Sets ctx->argument_file_used.
int expand_argument_files(CommandContext* ctx, CommandLine* line, ArgumentFileReader reader);
