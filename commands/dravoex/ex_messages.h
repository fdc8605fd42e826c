// The catalogue messages dravoex prints itself, and the one way it prints
// them: level 2, result code 0 (250 for message 43). A piece of the
// command line quoted in a message has its blank markers turned back into
// blanks first.
#pragma once

#include <cstddef>
#include <string>

#include "commands/dravoex/ex_context.h"

enum ExMessage {
  EXMSG_OPTION_MISSING = 1,      // "Option (%s) is not specified."
  EXMSG_EXCLUSIVE = 2,           // "Exclusive options (%s), (%s) are specified."
  EXMSG_DUPLICATE = 3,           // "Duplicate options (%s) are specified."
  EXMSG_INVALID_OPTION = 4,      // "Invalid option (%s) is specified."
  EXMSG_INVALID_VALUE = 5,       // "Invalid value (%s) is specified."
  EXMSG_SYNTAX = 6,              // "Syntax error (%s)."
  EXMSG_KEY_FIELD = 7,           // "The mistake is found in the key-field(%d) specification."
  EXMSG_SUM_FIELD = 8,           // "The mistake is found in the summation-field(%d) specification."
  EXMSG_RECON_FIELD = 9,         // "The mistake is found in the reconstruction-field(%d) specification."
  EXMSG_SELECTION_FIELD = 10,    // "The mistake is found in the selection-field(%d) specification."
  EXMSG_BAD_ENVIRONMENT = 11,    // "Invalid environment variable is specified."
  EXMSG_STARTUP_FILE = 13,       // "The mistake is found in startup file."
  EXMSG_DRVOPRIM = 14,           // "The mistake is found in DRVOPRIM(%s) specified by the drvoopen function."
  EXMSG_NO_MEMORY = 23,          // "An necessary Dravonix working area cannot be secured."
  EXMSG_SAME_FILE = 28,          // "Same file(%s) is specified."
  EXMSG_OPEN_FAILED = 32,        // "Error occurred during file (%s) open.(%s)"
  EXMSG_LOGIC = 43,              // "Logical error occurred at Dravonix.(%s-%d)"
  EXMSG_LOAD_FAILED = 85,        // "Error occurred during %s loading."
  EXMSG_NO_OUTPUT_PATH = 144,    // "Output file path name is not specified."
  EXMSG_FUNCTIONS_EXCLUSIVE = 155, // "Exclusive options, -sort, -merge or -copy are specified."
  EXMSG_INVALID_OPERAND = 156,   // "Invalid operand (%s) is specified."
  EXMSG_OPERAND_MISSING = 159,   // "Operand (%s) is not specified."
  EXMSG_VOK_FIELD = 160,         // "The mistake is found in the vok-field(%d) specification."
  EXMSG_INDEX_FIELD = 161,       // "The mistake is found in the index-field(%d) specification."
};

constexpr int kExMessageLevel = 2;
constexpr int kExResultLogicError = 250;   // result code of message 43
constexpr int kExLogicNoRoom = 162;        // message 43: a table has no free entry left
constexpr int kExLogicOpenQuote = 166;     // message 43: a quoted file name runs to the end

// The bytes [begin, end) as a text with blank markers turned into blanks.
std::string shown_text(const char* begin, const char* end);
// The same for a NUL-terminated text.
std::string shown_text(const char* text);

// A message with no argument.
int ex_fail(ExCommandContext* ctx, ExMessage msg);
// A message naming one text (blank markers shown as blanks); EX_FAILED.
int ex_fail_naming(ExCommandContext* ctx, ExMessage msg, const char* text);
// A message naming the piece [begin, end) of the command line; EX_FAILED.
int ex_fail_piece(ExCommandContext* ctx, ExMessage msg, const char* begin, const char* end);
// Message 2 naming two options; EX_FAILED.
int ex_fail_exclusive(ExCommandContext* ctx, const char* first, const char* second);
// A message with the 0-based index of a faulty table entry; EX_FAILED.
int ex_fail_index(ExCommandContext* ctx, ExMessage msg, uint32_t index);
// Message 43 with the reporting routine and a number, result code 250; EX_FAILED.
int ex_fail_logic(ExCommandContext* ctx, const char* routine, int number);
