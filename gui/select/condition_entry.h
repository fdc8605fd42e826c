// One condition as the selection dialog's fields describe it, checked
// field by field and turned into its condition text ("Apply").
//
//   read_field_number  a Position or Length edit's text: leading zeros and
//                      blanks dropped (unless the text is only those), then
//                      one run of digits with blanks around it; the digits
//                      as the condition writes them ("007" gives "7", "000"
//                      gives "0"); false for any other form
//   check_condition_entry
//                      the checks in the dialog's order; on success the
//                      condition text, else the message, its parameters
//                      and the control that receives the focus
//
// Checks and their controls: compared position 455 (above 31999 or a bad
// form) and 443 (not below the record length R) on 4102; compared length
// 456 (bad form, outside the type's range) and 424 (position + length
// above 32000 or above R; not for bit, whose length is a mask) on 4103;
// comparing position 455 on 4106; comparing length 456 and 424 on 4107;
// comparing type 454 on 4108; value 459 on 4109 (empty; more than 512
// hexadecimal digits or 256 characters; a lone quote; not hexadecimal or
// an odd count; a decimal without a digit; a minus for ufb); code 457 on
// 4110 (character or hexadecimal for a numeric type, decimal for asc).
#pragma once

#include <cstdint>
#include <string>

#include "gui/text/show_message.h"

// The codes of a self-defined value, in the order of the Code list.
enum ValueCode : int { kValueCharacter = 0, kValueHex = 1, kValueDecimal = 2 };

struct ConditionEntry {
  std::string compared_position;
  std::string compared_length;
  int compared_type = 0;          // row of kSelectionTypes
  uint8_t option_bits = 0;        // b 0x01, d 0x02, i 0x04, j 0x08, n 0x40 (the key option dialog's byte)
  uint8_t wide_bits = 0;          // 0x02: w
  int operator_row = 0;           // row of kSelectionOperators
  bool field_pair = true;         // a comparing field (else a self-defined value)
  std::string comparing_position;
  std::string comparing_length;
  int comparing_type = 0;
  std::string value;
  int value_code = kValueCharacter;
  uint64_t record_length = 0;     // R, 0 when unknown
};

struct ConditionCheck {
  int message = 0;                // 0: the text is good
  MessageParams params;
  int control = 0;                // the control that gets the focus
  std::string text;               // the condition text
};

bool read_field_number(const std::string& edit, std::string* digits);

ConditionCheck check_condition_entry(const ConditionEntry& entry);
