// File-name lists and the small text helpers of the edits that the
// parameter window, the record operation dialogs, the storage files and the
// run all read, kept below all of them.
//
// A file-name list is the text of the input (or output) combo: names
// separated by runs of blanks, commas and tabs; a name that starts with a
// double quote runs to the next double quote (quotes not part of the name,
// a missing closing quote runs to the end); any other name runs to the next
// blank, comma, tab or the end. A character right after a closing quote
// that is no separator starts the next name.
//
//   split_file_names     the names of a list, in order.
//   count_file_names     how many names a list holds.
//   first_name_length    length of the first name (quotes not counted).
//   contains_blank       true when one of the first n characters is a blank.
//   quote_name           the name in double quotes when it holds a blank.
//   append_file_name     a combo text with one more name: a blank before it
//                        unless the text was empty, quoted when needed.
//   check_numeric_edit   the numeric edit check: leading blanks skipped,
//                        digits then only blanks; -1 after message 423 with
//                        the kind's name (448 for an unknown kind, and for a
//                        text reaching the limit), else the digit count with
//                        the digits in *digits.
//   digits_value_capped  the value of such digits, capped above 32 bits.
//   read_edit_number     a Position or Length edit of the record operation
//                        dialogs (selection, summation, reconstruction).
//   parse_file_filters   the filters of string 34 ("label|patterns|...",
//                        its last character the separator): "*.*" becomes
//                        "*", ";"-separated patterns blank-separated.
//   parse_separator_literal
//                        decodes a field-separator literal ('text' with \'
//                        and \\ escapes, or x and hex pairs) into bytes; false
//                        (destination untouched) for any other literal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/services/file_dialogs.h"

class Messages;

std::vector<std::string> split_file_names(const std::string& text);
size_t count_file_names(const std::string& text);
std::vector<FileFilter> parse_file_filters(const std::string& text);
size_t first_name_length(const std::string& text);
bool contains_blank(const std::string& text, size_t n);
std::string quote_name(const std::string& name);
std::string append_file_name(const std::string& text, const std::string& name);

// Kinds of check_numeric_edit, with the string named in its message.
enum NumericEditKind : int {
  kNumRecordLength = 1,  // "Record Length"
  kNumLength = 2,        // "Length"
  kNumPosition = 3,      // "Position"
  kNumMemorySize = 4,    // "Memory Size"
  kNumPageNumber = 5,    // "Page number"
};
int check_numeric_edit(Messages& messages, std::string* digits, const std::string& text, int kind, size_t limit);

// The value of a run of decimal digits (as check_numeric_edit and the
// field readers leave them), capped at 2^32 so that any longer run stays
// above every limit the checks use.
uint64_t digits_value_capped(const std::string& digits);

// A Position or Length edit of a record operation dialog, at most `most`
// characters: leading zeros and blanks dropped unless the text is only
// those, then one run of digits with blanks around it. The digits as the
// item text writes them ("007" gives "7"); a text of zeros and blanks gives
// "0", or with keep_zeros its zeros as typed (" 00" gives "00"). false for
// any other form.
bool read_edit_number(const std::string& edit, size_t most, bool keep_zeros, std::string* digits);

// At most 16 decoded bytes; the result never holds a 0x00 byte (decoding
// stops there, as the NUL-terminated block the engine reads would).
bool parse_separator_literal(const std::string& literal, std::string* bytes);
