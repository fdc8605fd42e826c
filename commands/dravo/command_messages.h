// The catalogue messages dravo prints itself, and the one way it prints
// them: level 2, result code 0 (the engine's own failures are reported by
// the engine).
#pragma once

#include "commands/dravo/command_context.h"
#include "common/msg.h"

enum CommandMessage {
  MSG_OPTION_MISSING = 1,       // "Option (%s) is not specified."
  MSG_OPTIONS_EXCLUSIVE = 2,    // "Exclusive options (%s), (%s) are specified."
  MSG_OPTION_DUPLICATE = 3,     // "Duplicate options (%s) are specified."
  MSG_OPTION_INVALID = 4,       // "Invalid option (%s) is specified."
  MSG_VALUE_INVALID = 5,        // "Invalid value (%s) is specified."
  MSG_SYNTAX = 6,               // "Syntax error (%s)."
  MSG_KEY_FIELD = 7,            // "The mistake is found in the key-field(%d) specification."
  MSG_SUMMATION_FIELD = 8,      // "The mistake is found in the summation-field(%d) specification."
  MSG_RECONSTRUCTION_FIELD = 9, // "The mistake is found in the reconstruction-field(%d) specification."
  MSG_SELECTION_FIELD = 10,     // "The mistake is found in the selection-field(%d) specification."
  MSG_BAD_ENVIRONMENT = 11,     // "Invalid environment variable is specified."
  MSG_DRVOPRIM = 14,            // "The mistake is found in DRVOPRIM(%s) specified by the drvoopen function."
  MSG_NO_MEMORY = 23,           // "An necessary Dravonix working area cannot be secured."
  MSG_SAME_FILE = 28,           // "Same file(%s) is specified."
  MSG_OPEN_FAILED = 32,         // "Error occurred during file (%s) open.(%s)"
  MSG_LOGIC = 43,               // "Logical error occurred at Dravonix.(%s-%d)"
  MSG_LOAD_FAILED = 85,         // "Error occurred during %s loading."
};

constexpr int kCommandMessageLevel = 2;
constexpr int kResultLogicError = 250;   // result code of message 43

// Prints a command-line error naming one option and gives STEP_ERROR.
inline int option_error(CommandContext* ctx, CommandMessage msg, const char* name) {
  msg_put(ctx, 0, msg, kCommandMessageLevel, name);
  return STEP_ERROR;
}
