// The end of a request, shared by dravo and dravoex.
//
//   exit_code_after_success  the exit-code policy on a request that ran.
//   report_request_failure   the messages of a drvoopen that failed before
//                            the engine could report it itself.
//
// The engine reports its own failures once its message set-up has
// completed (msg_file_requested on the request's context). Before that,
// and when the stub could not even make a request context, the command is
// the only one who can tell the user, so it prints the catalogue message
// that fits the result code.
#include "commands/shared/request_outcome.h"

#include <cstdio>

#include "commands/shared/catalogue_messages.h"
#include "commands/shared/exit_policy.h"
#include "common/msg.h"
#include "common/msgnum.h"

namespace {

constexpr int kLogicErrorLine = 140;   // number message 43 carries for an unknown stub status

void report_without_request(void* context, int32_t stub_code, const char* main_routine) {
  switch (stub_code) {
    case DRVO_RC_NO_ENGINE:
      msg_put(context, 0, MSG_LOAD_FAILED, kCommandMessageLevel, "dvxsort.dll");
      break;
    case RC_NO_WORK_AREA:
    case RC_POOL_EXHAUSTED:
    case RC_BAD_AREA:
      msg_put(context, 0, MSG_NO_WORK_AREA, kCommandMessageLevel);
      break;
    default:
      msg_put(context, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, kCommandMessageLevel, main_routine, kLogicErrorLine);
      break;
  }
}

}  // namespace

int exit_code_after_success(void* context, const DRVOREC* rec) {
  int exit_code = exit_code_for_completion(context, rec->result_code);
  const SortContextPublished* request = rec->request_handle;
  if (request != nullptr && request->final_output_count == 0) exit_code = exit_code_for_zero_records(context);
  return exit_code;
}

bool report_request_failure(void* context, const DRVOREC* rec, const RequestFailureSpeech& speech) {
  SortContextPublished* request = rec->request_handle;
  if (request == nullptr) {
    report_without_request(context, rec->result_code, speech.main_routine);
    return false;
  }
  if (msg_file_requested(request) != 0) return false;

  switch (request->header.result_code) {
    case RC_POOL_EXHAUSTED:
      msg_put(context, 0, MSG_NO_WORK_AREA, kCommandMessageLevel);
      break;
    case RC_PARAMETER:
      msg_put(context, 0, MSG_DRVOPRIM, kCommandMessageLevel, "msglevel");
      break;
    case RC_SAME_FILE:
      msg_put(context, 0, MSG_SAME_FILE, kCommandMessageLevel, "with msgfile");
      break;
    case RC_OPEN_FAILED: {
      char number[16];
      std::snprintf(number, sizeof number, "%d", speech.file_error);
      msg_put(context, 0, MSG_FILE_OPEN, kCommandMessageLevel, "with msgfile", number);
      break;
    }
    case RC_BAD_ENVIRONMENT:
      msg_put(context, 0, MSG_BAD_ENVIRONMENT, kCommandMessageLevel);
      break;
    case RC_STARTUP_FILE:
      if (speech.startup_file_message) msg_put(context, 0, MSG_STARTUP_FILE, kCommandMessageLevel);
      break;
    default:
      break;
  }
  return true;
}
