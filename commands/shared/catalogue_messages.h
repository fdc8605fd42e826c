// The catalogue messages the commands print themselves, by one set of names
// for both dravo and dravoex (the engine reports its own failures). The
// comment of each is its English text.
#pragma once

enum CommandMessage {
  MSG_OPTION_MISSING = 1,         // "Option (%s) is not specified."
  MSG_OPTIONS_EXCLUSIVE = 2,      // "Exclusive options (%s), (%s) are specified."
  MSG_OPTION_DUPLICATE = 3,       // "Duplicate options (%s) are specified."
  MSG_OPTION_INVALID = 4,         // "Invalid option (%s) is specified."
  MSG_VALUE_INVALID = 5,          // "Invalid value (%s) is specified."
  MSG_SYNTAX = 6,                 // "Syntax error (%s)."
  MSG_KEY_FIELD = 7,              // "The mistake is found in the key-field(%d) specification."
  MSG_SUMMATION_FIELD = 8,        // "The mistake is found in the summation-field(%d) specification."
  MSG_RECONSTRUCTION_FIELD = 9,   // "The mistake is found in the reconstruction-field(%d) specification."
  MSG_SELECTION_FIELD = 10,       // "The mistake is found in the selection-field(%d) specification."
  MSG_BAD_ENVIRONMENT = 11,       // "Invalid environment variable is specified."
  MSG_STARTUP_FILE = 13,          // "The mistake is found in startup file."
  MSG_DRVOPRIM = 14,              // "The mistake is found in DRVOPRIM(%s) specified by the drvoopen function."
  MSG_NO_MEMORY = 23,             // "An necessary Dravonix working area cannot be secured."
  MSG_SAME_FILE = 28,             // "Same file(%s) is specified."
  MSG_OPEN_FAILED = 32,           // "Error occurred during file (%s) open.(%s)"
  MSG_LOGIC = 43,                 // "Logical error occurred at Dravonix.(%s-%d)"
  MSG_LOAD_FAILED = 85,           // "Error occurred during %s loading."
  MSG_NO_OUTPUT_PATH = 144,       // "Output file path name is not specified."
  MSG_FUNCTIONS_EXCLUSIVE = 155,  // "Exclusive options, -sort, -merge or -copy are specified."
  MSG_OPERAND_INVALID = 156,      // "Invalid operand (%s) is specified."
  MSG_OPERAND_MISSING = 159,      // "Operand (%s) is not specified."
  MSG_VOK_FIELD = 160,            // "The mistake is found in the vok-field(%d) specification."
  MSG_INDEX_FIELD = 161,          // "The mistake is found in the index-field(%d) specification."
};

// Both commands print their messages at level 2; message 43 carries
// result code 250, the others 0.
constexpr int kCommandMessageLevel = 2;
constexpr int kResultLogicError = 250;
