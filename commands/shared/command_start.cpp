// Start-up and end pieces of both commands (the first part of kzr8main and
// kzr8exmain).
//
//   start_command_context    creates the context, sets up the messages and
//                            checks the installed version.
//   read_ucs2_byte_order     the UCS-2 byte order of the environment.
//   release_command_context  gives back everything the context holds.
//
// Before msg_init has succeeded no catalogue message can be printed, so two
// failures print fixed texts on the standard error stream instead: the
// English text, or the Japanese catalogue text of the same message when
// the user's default language is Japanese.
#include "commands/shared/command_start.h"

#include <cstring>

#include "commands/shared/exit_policy.h"
#include "common/env.h"
#include "common/msg.h"
#include "common/msgcat.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "dravonix/dvxcommon.h"
#include "platform/fileio.h"
#include "platform/language.h"

namespace {

constexpr int kStandardError = 2;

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

CommonContextHeader* header_of(void* context) { return static_cast<CommonContextHeader*>(context); }

}  // namespace

int start_command_context(size_t context_size, void** out) {
  *out = nullptr;
  int status = 0;
  void* ctx = pool_create(nullptr, 0, context_size, 0, &status);
  if (ctx == nullptr) {
    print_fixed_text(kNoMemoryText, MSG_NO_WORK_AREA);
    return 1;
  }
  *out = ctx;

  if (msg_init(ctx, nullptr, MSGLEVEL_ERROR, 1, 0) != 0) {
    if (header_of(ctx)->result_code == RC_POOL_EXHAUSTED) print_fixed_text(kNoMemoryText, MSG_NO_WORK_AREA);
    if (header_of(ctx)->result_code == RC_BAD_ENVIRONMENT) {
      print_fixed_text(kBadEnvironmentText, MSG_BAD_ENVIRONMENT);
    }
    return 1;
  }

  if (check_installed_version(ctx) != 0) {
    msg_put(ctx, 0, MSG_LOAD_FAILED, MSGLEVEL_ERROR, "dvxsort.dll");
    return 1;
  }
  return 0;
}

int read_ucs2_byte_order(void* context) {
  char* value = env_get(context, "DVDBG_UCS2TYPE");
  if (value == nullptr) value = env_get(context, "DRAVO_UCS2TYPE");
  if (value == ENV_NO_MEMORY) {
    header_of(context)->result_code = RC_NO_WORK_AREA;
    return -1;
  }
  if (value == nullptr) return SHARED_UCS2_DEFAULT;
  if (std::strcmp(value, "LITTLE_ENDIAN") == 0) return SHARED_UCS2_LITTLE_ENDIAN;
  if (std::strcmp(value, "BIG_ENDIAN") == 0) return SHARED_UCS2_BIG_ENDIAN;
  return SHARED_UCS2_DEFAULT;
}

void release_command_context(void* context) {
  if (context == nullptr) return;
  msg_close(context);
  pool_free(context, POOL_TEMP);
  pool_free(context, POOL_SORT_WORK);
  pool_free(context, POOL_REQUEST);
  pool_free(context, POOL_DESTROY);
}
