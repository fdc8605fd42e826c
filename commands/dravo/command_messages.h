// How dravo prints the catalogue messages of commands/shared/catalogue_messages.h:
// level 2, result code 0 (the engine reports its own failures).
#pragma once

#include "commands/dravo/command_context.h"
#include "commands/shared/catalogue_messages.h"
#include "common/msg.h"

// Prints a command-line error naming one option and gives STEP_ERROR.
inline int option_error(CommandContext* ctx, MessageNumber msg, const char* name) {
  msg_put(ctx, 0, msg, kCommandMessageLevel, name);
  return STEP_ERROR;
}
