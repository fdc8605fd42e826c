// Start-up and end of the dravo process (the first part of kzr8main).
//
//   command_start    creates the CommandContext, sets up the messages and
//                    checks the installed version (command_start.h of the
//                    shared code), then reads the UCS-2 byte order and
//                    allocates the parameter records.
//   command_release  gives back everything the context holds.
//   exit_command     releases the context and ends the process; every exit
//                    of the command goes through it.
#include "commands/dravo/command_start.h"

#include <cstdlib>
#include <cstring>

#include "commands/dravo/command_lists.h"
#include "commands/dravo/name_tables.h"
#include "commands/shared/command_start.h"
#include "common/pool.h"

static_assert(UCS2_ORDER_DEFAULT == SHARED_UCS2_DEFAULT && UCS2_ORDER_LITTLE_ENDIAN == SHARED_UCS2_LITTLE_ENDIAN &&
                  UCS2_ORDER_BIG_ENDIAN == SHARED_UCS2_BIG_ENDIAN,
              "the context keeps the shared byte-order values");

namespace {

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
  void* context = nullptr;
  int started = start_command_context(sizeof(CommandContext), &context);
  auto* ctx = static_cast<CommandContext*>(context);
  *out = ctx;
  if (ctx != nullptr) ctx->names = &kDravoNameTables;
  if (started != 0) return started;

  int order = read_ucs2_byte_order(ctx);
  if (order < 0) return 1;
  ctx->ucs2_byte_order = static_cast<uint8_t>(order);

  if (allocate_records(ctx) != 0) return 1;
  return 0;
}

void command_release(CommandContext* ctx) { release_command_context(ctx); }

void exit_command(CommandContext* ctx, int exit_code) {
  command_release(ctx);
  std::exit(exit_code);
}
