// Start-up and end of the dravo process (the first part of kzr8main).
//
//   command_start    creates the CommandContext, sets up the messages,
//                    checks the installed version, reads the UCS-2 byte
//                    order and allocates the parameter records.
//   command_release  gives back everything the context holds.
//   exit_command     releases the context and ends the process; every exit
//                    of the command goes through it.
//
// Before msg_init has succeeded no catalogue message can be printed, so two
// failures print fixed texts on the standard error stream instead: the
// English text, or the Japanese catalogue text of the same message when
// the user's default language is Japanese.
#include "commands/dravo/command_start.h"

#include <cstdlib>
#include <cstring>

#include "commands/dravo/command_lists.h"
#include "commands/dravo/name_tables.h"
#include "commands/shared/exit_policy.h"
#include "common/env.h"
#include "common/msg.h"
#include "common/msgcat.h"
#include "common/pool.h"
#include "platform/fileio.h"
#include "platform/language.h"

namespace {

constexpr int kStandardError = 2;
constexpr int kLevelError = 2;
constexpr int kMsgNoMemory = 23;
constexpr int kMsgBadEnvironment = 11;
constexpr int kMsgLoadFailed = 85;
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

// 0, 1 or 2 from DVDBG_UCS2TYPE, or when that is unset from
// DRAVO_UCS2TYPE; -1 when the copy of a value could not be allocated.
int read_ucs2_byte_order(CommandContext* ctx) {
  char* value = env_get(ctx, "DVDBG_UCS2TYPE");
  if (value == nullptr) value = env_get(ctx, "DRAVO_UCS2TYPE");
  if (value == ENV_NO_MEMORY) return -1;
  if (value == nullptr) return UCS2_ORDER_DEFAULT;
  if (std::strcmp(value, "LITTLE_ENDIAN") == 0) return UCS2_ORDER_LITTLE_ENDIAN;
  if (std::strcmp(value, "BIG_ENDIAN") == 0) return UCS2_ORDER_BIG_ENDIAN;
  return UCS2_ORDER_DEFAULT;
}

// A zero-filled record of pool kind `kind`; nullptr after message 23.
template <typename Record>
Record* new_record(CommandContext* ctx, int kind) {
  auto* record = static_cast<Record*>(pool_alloc(ctx, kind, sizeof(Record)));
  if (record != nullptr) std::memset(record, 0, sizeof(Record));
  return record;
}

// Start-up step 7: the records and the first block of every list.
int allocate_records(CommandContext* ctx) {
  ctx->func = new_record<DRVOFUNC>(ctx, POOL_REQUEST);
  ctx->prim = ctx->func ? new_record<DRVOPRIM>(ctx, POOL_REQUEST) : nullptr;
  ctx->rec = ctx->prim ? new_record<DRVOREC>(ctx, POOL_REQUEST) : nullptr;
  ctx->file = ctx->rec ? new_record<DRVOFILE>(ctx, POOL_SORT_WORK) : nullptr;
  ctx->opt = ctx->file ? new_record<DRVOOPT>(ctx, POOL_SORT_WORK) : nullptr;
  if (ctx->opt == nullptr) return -1;
  return command_lists_create(ctx);
}

}  // namespace

int command_start(CommandContext** out) {
  *out = nullptr;
  int status = 0;
  auto* ctx = static_cast<CommandContext*>(pool_create(nullptr, 0, sizeof(CommandContext), 0, &status));
  if (ctx == nullptr) {
    print_fixed_text(kNoMemoryText, kMsgNoMemory);
    return 1;
  }
  *out = ctx;
  ctx->names = &kDravoNameTables;

  if (msg_init(ctx, nullptr, kLevelError, 1, 0) != 0) {
    if (ctx->header.result_code == kResultNoMemory) print_fixed_text(kNoMemoryText, kMsgNoMemory);
    if (ctx->header.result_code == kResultBadEnvironment) {
      print_fixed_text(kBadEnvironmentText, kMsgBadEnvironment);
    }
    return 1;
  }

  if (check_installed_version(ctx) != 0) {
    msg_put(ctx, 0, kMsgLoadFailed, kLevelError, "dvxsort.dll");
    return 1;
  }

  int order = read_ucs2_byte_order(ctx);
  if (order < 0) {
    ctx->header.result_code = kResultEnvNoMemory;
    return 1;
  }
  ctx->ucs2_byte_order = static_cast<uint8_t>(order);

  if (allocate_records(ctx) != 0) return 1;
  return 0;
}

void command_release(CommandContext* ctx) {
  if (ctx == nullptr) return;
  msg_close(ctx);
  pool_free(ctx, POOL_TEMP);
  pool_free(ctx, POOL_SORT_WORK);
  pool_free(ctx, POOL_REQUEST);
  pool_free(ctx, POOL_DESTROY);
}

void exit_command(CommandContext* ctx, int exit_code) {
  command_release(ctx);
  std::exit(exit_code);
}
