// The merge entries of record passing.
//
// Routines:
//   record_merge (drvomrge) - stores the caller's DRVOREC in the context and
//       runs one call of the request's merge driver (kzr5iofr, kzr5iorf or
//       kzr5iorr, chosen by the initialiser). A request that is no merge, or
//       whose merge ran inside drvoopen (files on both sides), has no driver
//       for the caller: message 20, result 103. Once the merge is complete,
//       a further call only answers 1 again, so that a stray call can
//       neither flush nor close the outputs a second time.
//   record_merge_checked (kzr5chkm) - first judges the call against the
//       request: the function, the request byte (when the caller gives the
//       records), the input number, a failure already recorded, record
//       passing on at least one side, and the state (1 or 6) are checked,
//       then DRVOREC must agree with what the merge wants (merge_status ' '
//       and merge_input naming the input it asked for, or '!' when it wants
//       none); any of these refused is message 20, result 103. A given
//       record without an address is message 21 (110), one whose length
//       does not fit the record length message 22 (111), both naming
//       "drvomrge". Then record_merge.
//
// Every refusal stores the request's first result code in DRVOREC +4 and
// answers -1; without a request handle only +4 = 103 is set.
#include "engine/api/passing/record_merge.h"

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/api/passing/record_passing.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/presorted/presorted_merge.h"

namespace {


int32_t merge_refused(SortContext* ctx, DRVOREC* rec) {
  msg_put(ctx, RC_MERGE_MISUSE, MSG_MERGE_MISUSE, MSGLEVEL_ERROR);
  rec->result_code = ctx->header.result_code;
  return -1;
}

// What the merge wants now, as DRVOREC must show it.
bool agrees_with_merge(const SortContext* ctx, const DRVOREC* rec) {
  const MergeControl* mc = ctx->merge_slots;
  if (mc == nullptr) return false;
  if (mc->input_wanted == 1)
    return rec->merge_status == DRVO_MERGE_WANTS_RECORD && rec->merge_input == mc->input_number;
  return rec->merge_status == DRVO_MERGE_WANTS_NOTHING;
}

}  // namespace

int32_t record_merge(DRVOREC* rec) {
  if (rec == nullptr) return -1;
  SortContext* ctx = passing_request(rec, RC_MERGE_MISUSE);
  if (ctx == nullptr) return -1;
  if (ctx->merge_proc == nullptr || ctx->function != FUNC_MERGE || (!ctx->input_by_caller && !ctx->output_by_caller))
    return merge_refused(ctx, rec);
  ctx->request = rec;
  if (ctx->state == STATE_COMPLETE) {
    rec->merged_record = nullptr;
    rec->merged_length = 0;
    if (ctx->input_by_caller) rec->merge_status = DRVO_MERGE_WANTS_NOTHING;
    return 1;
  }
  const int result = ctx->merge_proc(ctx);
  if (result == -1) rec->result_code = ctx->header.result_code;
  return result;
}

int32_t record_merge_checked(DRVOREC* rec) {
  if (rec == nullptr) return -1;
  SortContext* ctx = passing_request(rec, RC_MERGE_MISUSE);
  if (ctx == nullptr) return -1;
  const uint8_t request = rec->request_status;
  const bool gives = ctx->input_by_caller == 1;
  if (ctx->function != FUNC_MERGE ||
      (gives && request != DRVO_REQUEST_RECORD && request != DRVO_REQUEST_END) ||
      rec->merge_input >= ctx->merge_input_count || ctx->header.result_code != 0 ||
      (!ctx->input_by_caller && !ctx->output_by_caller) ||
      (ctx->state != STATE_READY && ctx->state != STATE_MERGE_OPEN)) {
    return merge_refused(ctx, rec);
  }
  if (gives && !agrees_with_merge(ctx, rec)) return merge_refused(ctx, rec);
  if (gives && request == DRVO_REQUEST_RECORD && rec->merge_status == DRVO_MERGE_WANTS_RECORD) {
    ctx->request = rec;
    if (merge_check_given_record(ctx, rec) != 0) {
      rec->result_code = ctx->header.result_code;
      return -1;
    }
  }
  if (ctx->merge_proc == nullptr) return merge_refused(ctx, rec);
  return record_merge(rec);
}
