// The command-line words of dravoex before they are grouped: argument
// files, blank markers, the first word and the help request (start-up
// steps 5 to 8).
#pragma once

#include "commands/dravoex/ex_context.h"

// Step 5: every word that begins with "-a" names an argument file (the
// rest of the word, or the next word) whose tokens take the place of those
// words; the scan goes on behind the tokens. A bare "-a" as the last word
// gives message 6 naming "-a" and ends the scan, leaving the word for the
// group analysis to refuse. EX_FAILED when a file cannot be read (the
// reader has reported why) or holds no token (message 4 naming "-a").
int expand_ex_argument_files(ExCommandContext* ctx, TextList* words);

// Step 6: copies every word into pool kind 5 with each blank turned into
// the blank marker. EX_FAILED when memory runs out (reported).
int mark_blanks(ExCommandContext* ctx, TextList* words);

// Step 7: the first word must begin with '-'; otherwise message 6 naming it
// (blanks restored) and EX_FAILED.
int check_first_word(ExCommandContext* ctx, const TextList& words);

// Step 8: 1 when a word is exactly "-h".
bool help_requested(const TextList& words);
