// The field-separator literal of a record definition, as the record
// definition dialog takes it and as the option loader re-checks it:
//   quoted       a single quote, 1 to 16 characters, a closing single quote
//                and nothing after it; backslash-quote and backslash-
//                backslash each stand for one character. A backslash before
//                any other character is refused: the run's decoding would
//                stop there and cut the separator short.
//   hexadecimal  "x" or "X" and 2 to 32 hexadecimal digits, an even number.
//
//   check_field_separator(text, record_separator_index)
//       0 when the literal is sound, else the message that refuses it, in
//       this order: quoted 800 no closing quote, 801 nothing between the
//       quotes, 275 more than 16 characters, 802 anything after the closing
//       quote or a lone backslash; hexadecimal 803 another character, 801
//       no digit, 804 an odd number of digits, 275 more than 32 digits, 805
//       a digit pair sequence equal to the record separator (0 CR LF:
//       "0d" then "0a"; 1 CR: "0d"; 2 LF: "0a"; any case), tested from the
//       first pair two digits at a time; anything else 806. A record
//       separator index of -1 skips the 805 test (a stored literal is read
//       before its record separator).
#pragma once

#include <string>

constexpr size_t kSeparatorMaxChars = 16;
constexpr size_t kSeparatorMaxHexDigits = 32;
constexpr int kNoRecordSeparatorTest = -1;

int check_field_separator(const std::string& text, int record_separator_index);
