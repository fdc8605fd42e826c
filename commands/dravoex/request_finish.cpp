// The end of dravoex (the last part of kzr8exmain).
//
//   complete_ex_records  the defaults of DRVOPRIM_EX and the one rule that
//                        needs them: an input group must exist.
//   run_ex_request       drvoopen, the exit code, drvoclse.
//
// The request runs inside drvoopen (files on both sides). After a success
// the exit code follows the completion code in DRVOREC (summation
// outcomes), or the zero-record setting when the run wrote nothing. After a
// failure the command speaks only where the engine could not
// (commands/shared/request_outcome.h, with message 13 for result 228). No
// usage text follows. drvoclse is not called when the stub did not
// start the request (-2); when it fails the exit code becomes 1.
//
// DRVOPRIM_EX's memory words are set right before drvoopen: no caller area,
// and memsize as memsize= asked. Without an area the engine writes its
// context address and pool limit back into them; a caller that reused the
// records would otherwise hand the engine a block that drvoclse has freed.
//
// While the request runs, SIGINT, SIGTERM, SIGHUP and SIGPIPE cancel it
// through the engine (commands/shared/run_signals.h); after drvoclse the
// command ends with the signal's usual status, unless the request
// succeeded all the same (drvoopen 0, drvoclse not failing): its exit code
// then stands.
#include "commands/dravoex/request_finish.h"

#include "commands/dravoex/ex_messages.h"
#include "commands/dravoex/name_tables.h"
#include "commands/shared/exit_policy.h"
#include "commands/shared/request_outcome.h"
#include "commands/shared/run_signals.h"
#include "common/pool.h"
#include "dravonix/dvxfield.h"
#include "dravonix/dvxplugin.h"

namespace {

bool native(uint8_t fs) { return fs == 0 || fs == FS_TYPE_NATIVE; }

}  // namespace

int complete_ex_records(ExCommandContext* ctx) {
  DRVOPRIM_EX* prim = ctx->prim;
  const DVINFILE_TBL* inputs = ctx->file->input_table;
  if (prim->function == 0) prim->function = 's';
  if (prim->recform == 0 && inputs != nullptr && inputs->entry_no > 0) {
    bool all_native = true;
    for (uint32_t i = 0; i < inputs->entry_no; ++i) all_native = all_native && native(inputs->entries[i].attr->fs_code);
    if (all_native) prim->recform = 'f';
  }
  prim->optionfunc |= DRVO_OPT_MESSAGES_TO_STDERR;
  if (prim->cdmode == 0) prim->cdmode = CODESET_ASCII;
  if (prim->function == 'm') {
    if (prim->input_string == 0 && inputs != nullptr && inputs->entry_no == 1 &&
        (inputs->entries[0].names == nullptr || inputs->entries[0].names->count == 0)) {
      prim->input_string = 1;
    }
  } else {
    prim->input_string = 0;
  }
  if (prim->fieldmode != FIELDMODE_SPLIT && prim->fieldmode != FIELDMODE_FIXED) prim->fieldmode = 0;
  if (inputs == nullptr) return ex_fail_naming(ctx, MSG_OPTION_MISSING, "-input");
  return EX_OK;
}

int run_ex_request(ExCommandContext* ctx) {
  pool_free(ctx, POOL_TEMP);
  ctx->arg_tokens = nullptr;
  ctx->arg_token_count = 0;
  ctx->prim->memarea = nullptr;
  ctx->prim->memsize = ctx->configured_memsize;

  const int failure_code = exit_code_for_failure(ctx);
  run_signals_begin(ctx->rec);
  const int32_t result = drvoopen(kDravoexInterfaceWord, ctx->func, ctx->prim, ctx->rec, ctx->key, ctx->file, ctx->opt);
  int exit_code;
  if (result == 0) {
    exit_code = exit_code_after_success(ctx, ctx->rec);
  } else {
    report_request_failure(ctx, ctx->rec, RequestFailureSpeech{"kzr8exmain", true, ctx->last_file_error});
    exit_code = failure_code;
  }
  bool succeeded = result == 0;
  if (result != -2 && drvoclse(kDravoexInterfaceWord, ctx->func, ctx->prim, ctx->rec) == -1) {
    exit_code = failure_code;
    succeeded = false;
  }
  if (run_signals_end(succeeded) != 0 && !succeeded) exit_code = failure_code;
  return exit_code;
}
