// How dravoex prints the catalogue messages of
// commands/shared/catalogue_messages.h: level 2, result code 0 (250 for
// message 43). A piece of the command line quoted in a message has its
// blank markers turned back into blanks first.
#pragma once

#include <cstddef>
#include <string>

#include "commands/dravoex/ex_context.h"
#include "commands/shared/catalogue_messages.h"

constexpr int kExLogicNoRoom = 162;        // message 43: a table has no free entry left
constexpr int kExLogicOpenQuote = 166;     // message 43: a quoted file name runs to the end

// The bytes [begin, end) as a text with blank markers turned into blanks.
std::string shown_text(const char* begin, const char* end);
// The same for a NUL-terminated text.
std::string shown_text(const char* text);

// A message with no argument.
int ex_fail(ExCommandContext* ctx, MessageNumber msg);
// A message naming one text (blank markers shown as blanks); EX_FAILED.
int ex_fail_naming(ExCommandContext* ctx, MessageNumber msg, const char* text);
// A message naming the piece [begin, end) of the command line; EX_FAILED.
int ex_fail_piece(ExCommandContext* ctx, MessageNumber msg, const char* begin, const char* end);
// Message 2 naming two options; EX_FAILED.
int ex_fail_exclusive(ExCommandContext* ctx, const char* first, const char* second);
// A message with the 0-based index of a faulty table entry; EX_FAILED.
int ex_fail_index(ExCommandContext* ctx, MessageNumber msg, uint32_t index);
// Message 43 with the reporting routine and a number, result code 250; EX_FAILED.
int ex_fail_logic(ExCommandContext* ctx, const char* routine, int number);
