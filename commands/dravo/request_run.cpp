// The run and result of dravo (the end of kzr8main).
//
//   run_request  drvoopen, the exit code, drvoclse.
//
// The request runs inside drvoopen (files on both sides). After a success
// the exit code follows the completion code in DRVOREC (summation
// outcomes), or the zero-record setting when the run wrote nothing. After a
// failure the command speaks only where the engine could not
// (commands/shared/request_outcome.h; result 228 gets no message here); a
// request context whose message set-up did not complete is followed by
// the usage text.
// drvoclse is not called when the stub did not start the request (-2);
// when it fails the exit code becomes 1.
//
// DRVOPRIM's memory words are set right before drvoopen: no caller area,
// and memsize as -y asked. Without an area the engine writes its context
// address and pool limit back into them; a caller that reused the records
// would otherwise hand the engine a block that drvoclse has freed.
//
// While the request runs, SIGINT, SIGTERM, SIGHUP and SIGPIPE cancel it
// through the engine (commands/shared/run_signals.h); after drvoclse the
// command ends with the signal's usual status, unless the request
// succeeded all the same (drvoopen 0, drvoclse not failing): its exit code
// then stands.
#include "commands/dravo/request_run.h"

#include "commands/dravo/request_defaults.h"
#include "commands/shared/exit_policy.h"
#include "commands/shared/request_outcome.h"
#include "commands/shared/run_signals.h"
#include "commands/shared/usage_text.h"

int run_request(CommandContext* ctx) {
  ctx->prim->memarea = nullptr;
  ctx->prim->memsize = ctx->configured_memsize;

  const int failure_code = exit_code_for_failure(ctx);
  run_signals_begin(ctx->rec);
  const int32_t result = drvoopen(kDravoInterfaceWord, ctx->func, ctx->prim, ctx->rec,
                                  keys_for_engine(ctx), ctx->file, ctx->opt);
  int exit_code;
  if (result == 0) {
    exit_code = exit_code_after_success(ctx, ctx->rec);
  } else {
    const RequestFailureSpeech speech{"kzr8main", false, ctx->last_file_error};
    if (report_request_failure(ctx, ctx->rec, speech)) print_dravo_usage();
    exit_code = failure_code;
  }

  bool succeeded = result == 0;
  if (result != -2 && drvoclse(kDravoInterfaceWord, ctx->func, ctx->prim, ctx->rec) == -1) {
    exit_code = failure_code;
    succeeded = false;
  }
  // Returns with a signal caught only where its default action does not
  // end a process, or after a success.
  if (run_signals_end(succeeded) != 0 && !succeeded) exit_code = failure_code;
  return exit_code;
}
