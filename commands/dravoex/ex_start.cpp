// Start-up and end of the dravoex process (the first part of kzr8exmain).
// The steps both commands share are in commands/shared/command_start.h;
// these routines put them to the ExCommandContext.
//
//   ex_command_start         creates the ExCommandContext, sets up the
//                            messages and checks the installed version.
//   read_ex_ucs2_byte_order  the UCS-2 byte order of the environment.
//   ex_command_release       gives back everything the context holds.
//   ex_exit_command          releases the context and ends the process;
//                            every exit of the command goes through it.
#include "commands/dravoex/ex_start.h"

#include <cstdlib>

#include "commands/shared/command_start.h"

static_assert(EX_UCS2_DEFAULT == SHARED_UCS2_DEFAULT && EX_UCS2_LITTLE_ENDIAN == SHARED_UCS2_LITTLE_ENDIAN &&
                  EX_UCS2_BIG_ENDIAN == SHARED_UCS2_BIG_ENDIAN,
              "the context keeps the shared byte-order values");

int ex_command_start(ExCommandContext** out) {
  void* context = nullptr;
  int started = start_command_context(sizeof(ExCommandContext), &context);
  *out = static_cast<ExCommandContext*>(context);
  return started;
}

int read_ex_ucs2_byte_order(ExCommandContext* ctx) {
  int order = read_ucs2_byte_order(ctx);
  if (order < 0) return EX_FAILED;
  ctx->ucs2_byte_order = static_cast<uint8_t>(order);
  return EX_OK;
}

void ex_command_release(ExCommandContext* ctx) { release_command_context(ctx); }

void ex_exit_command(ExCommandContext* ctx, int exit_code) {
  ex_command_release(ctx);
  std::exit(exit_code);
}
