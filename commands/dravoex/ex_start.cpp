// Start-up and end of the dravoex process (the first part of kzr8exmain).
//
//   ex_command_start         creates the ExCommandContext, sets up the
//                            messages and checks the installed version.
//   read_ex_ucs2_byte_order  the UCS-2 byte order of the environment.
//   ex_command_release       gives back everything the context holds.
//   ex_exit_command          releases the context and ends the process;
//                            every exit of the command goes through it.
//
// Before msg_init has succeeded no catalogue message can be printed, so two
// failures print fixed texts on the standard error stream instead: the
// English text, or the Japanese catalogue text of the same message when
// the user's default language is Japanese.
#include "commands/dravoex/ex_start.h"

#include <cstdlib>
#include <cstring>

#include "commands/dravoex/ex_messages.h"
#include "commands/shared/exit_policy.h"
#include "common/env.h"
#include "common/msg.h"
#include "common/msgcat.h"
#include "common/pool.h"
#include "platform/fileio.h"
#include "platform/language.h"

namespace {

constexpr int kStandardError = 2;
constexpr int kResultNoMemory = 52;
constexpr int kResultEnvNoMemory = 50;
constexpr int kResultBadEnvironment = 226;

constexpr char kNoMemoryText[] = "An necessary Dravonix working area cannot be secured.\r\n";
constexpr char kBadEnvironmentText[] = "Invalid environment variable is specified.\r\n";

// A fixed text, or the Japanese catalogue text of message msg_no.
void print_fixed_text(const char* english, int msg_no) {
  const char* text = english;
  if (user_default_lang_id() == LANG_ID_JAPANESE) {
    const char* japanese = msg_catalogue_text(msg_catalogue_japanese, msg_no);
    if (japanese != nullptr) text = japanese;
  }
  file_write_full(kStandardError, text, std::strlen(text), nullptr);
}

}  // namespace

int ex_command_start(ExCommandContext** out) {
  *out = nullptr;
  int status = 0;
  auto* ctx = static_cast<ExCommandContext*>(pool_create(nullptr, 0, sizeof(ExCommandContext), 0, &status));
  if (ctx == nullptr) {
    print_fixed_text(kNoMemoryText, EXMSG_NO_MEMORY);
    return 1;
  }
  *out = ctx;

  if (msg_init(ctx, nullptr, kExMessageLevel, 1, 0) != 0) {
    if (ctx->header.result_code == kResultNoMemory) print_fixed_text(kNoMemoryText, EXMSG_NO_MEMORY);
    if (ctx->header.result_code == kResultBadEnvironment) {
      print_fixed_text(kBadEnvironmentText, EXMSG_BAD_ENVIRONMENT);
    }
    return 1;
  }

  if (check_installed_version(ctx) != 0) {
    msg_put(ctx, 0, EXMSG_LOAD_FAILED, kExMessageLevel, "dvxsort.dll");
    return 1;
  }
  return 0;
}

int read_ex_ucs2_byte_order(ExCommandContext* ctx) {
  char* value = env_get(ctx, "DVDBG_UCS2TYPE");
  if (value == nullptr) value = env_get(ctx, "DRAVO_UCS2TYPE");
  if (value == ENV_NO_MEMORY) {
    ctx->header.result_code = kResultEnvNoMemory;
    return EX_FAILED;
  }
  ctx->ucs2_byte_order = EX_UCS2_DEFAULT;
  if (value != nullptr && std::strcmp(value, "LITTLE_ENDIAN") == 0) ctx->ucs2_byte_order = EX_UCS2_LITTLE_ENDIAN;
  if (value != nullptr && std::strcmp(value, "BIG_ENDIAN") == 0) ctx->ucs2_byte_order = EX_UCS2_BIG_ENDIAN;
  return EX_OK;
}

void ex_command_release(ExCommandContext* ctx) {
  if (ctx == nullptr) return;
  msg_close(ctx);
  pool_free(ctx, POOL_TEMP);
  pool_free(ctx, POOL_SORT_WORK);
  pool_free(ctx, POOL_REQUEST);
  pool_free(ctx, POOL_DESTROY);
}

void ex_exit_command(ExCommandContext* ctx, int exit_code) {
  ex_command_release(ctx);
  std::exit(exit_code);
}
