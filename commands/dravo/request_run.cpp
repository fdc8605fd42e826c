// The run and result of dravo (the end of kzr8main).
//
//   run_request          drvoopen, the exit code, drvoclse.
//   report_open_failure  the messages of a drvoopen that failed (below).
//
// The request runs inside drvoopen (files on both sides). After a success
// the exit code follows the completion code in DRVOREC (summation
// outcomes), or the zero-record setting when the run wrote nothing. After a
// failure the command speaks only where the engine could not:
//   no request context   stub code 2: message 85 "dvxsort.dll"; 50, 52, 53:
//                        message 23; anything else message 43.
//   a context whose message set-up did not complete: its result code picks
//                        message 23, 14, 28, 32 or 11 (or none), followed
//                        by the usage text.
//   a context whose message set-up completed: the engine has reported it.
// drvoclse is not called when the stub did not start the request (-2);
// when it fails the exit code becomes 1.
//
// DRVOPRIM's memory words are set right before drvoopen: no caller area,
// and memsize as -y asked. Without an area the engine writes its context
// address and pool limit back into them; a caller that reused the records
// would otherwise hand the engine a block that drvoclse has freed.
#include "commands/dravo/request_run.h"

#include <cstdio>

#include "commands/dravo/command_messages.h"
#include "commands/dravo/request_defaults.h"
#include "commands/shared/exit_policy.h"
#include "commands/shared/usage_text.h"
#include "common/msg.h"

namespace {

constexpr int kLogicErrorLine = 140;   // number message 43 carries for an unknown stub status

void report_open_failure(CommandContext* ctx) {
  const DRVOREC* rec = ctx->rec;
  SortContextPublished* request = rec->request_handle;
  if (request == nullptr) {
    switch (rec->result_code) {
      case DRVO_RC_NO_ENGINE:
        msg_put(ctx, 0, MSG_LOAD_FAILED, kCommandMessageLevel, "dvxsort.dll");
        break;
      case 50:
      case 52:
      case 53:
        msg_put(ctx, 0, MSG_NO_MEMORY, kCommandMessageLevel);
        break;
      default:
        msg_put(ctx, kResultLogicError, MSG_LOGIC, kCommandMessageLevel, "kzr8main", kLogicErrorLine);
        break;
    }
    return;
  }
  if (msg_file_requested(request) != 0) return;

  switch (request->header.result_code) {
    case 52:
      msg_put(ctx, 0, MSG_NO_MEMORY, kCommandMessageLevel);
      break;
    case 56:
      msg_put(ctx, 0, MSG_DRVOPRIM, kCommandMessageLevel, "msglevel");
      break;
    case 205:
      msg_put(ctx, 0, MSG_SAME_FILE, kCommandMessageLevel, "with msgfile");
      break;
    case 208: {
      char number[16];
      std::snprintf(number, sizeof number, "%d", ctx->last_file_error);
      msg_put(ctx, 0, MSG_OPEN_FAILED, kCommandMessageLevel, "with msgfile", number);
      break;
    }
    case 226:
      msg_put(ctx, 0, MSG_BAD_ENVIRONMENT, kCommandMessageLevel);
      break;
    default:
      break;
  }
  print_dravo_usage();
}

}  // namespace

int run_request(CommandContext* ctx) {
  ctx->prim->memarea = nullptr;
  ctx->prim->memsize = ctx->configured_memsize;

  const int failure_code = exit_code_for_failure(ctx);
  const int32_t result = drvoopen(kDravoInterfaceWord, ctx->func, ctx->prim, ctx->rec,
                                  keys_for_engine(ctx), ctx->file, ctx->opt);
  int exit_code;
  if (result == 0) {
    exit_code = exit_code_for_completion(ctx, ctx->rec->result_code);
    const SortContextPublished* request = ctx->rec->request_handle;
    if (request != nullptr && request->final_output_count == 0) {
      exit_code = exit_code_for_zero_records(ctx);
    }
  } else {
    report_open_failure(ctx);
    exit_code = failure_code;
  }

  if (result != -2 && drvoclse(kDravoInterfaceWord, ctx->func, ctx->prim, ctx->rec) == -1) {
    exit_code = failure_code;
  }
  return exit_code;
}
