// The record-passing entries of the engine library, as this build has them.
//
// drvoput, drvoget and drvomrge (unchecked) and kzr5chkp, kzr5chkg and
// kzr5chkm (checked) are the put, get and merge slots of DRVOFUNC. Record
// passing is not part of this build, so every call is refused the way the
// checked entries refuse a call out of order: with a request handle,
// message 18, 19 or 20 at level 2 and the result code 101, 102 or 103 (the
// request's first result code goes to DRVOREC +4); without one, only the
// result code is stored. The initialiser refuses requests that would need
// these entries, so a caller meets these refusals only when it calls them
// anyway. These entries are replaced when record passing is built.
#include "common/msg.h"
#include "dravonix/drvo.h"
#include "engine/api/result_codes.h"
#include "engine/api/sort_context.h"

namespace {

constexpr int kMsgPutMisuse = 18;    // "Invalid use for drvoput function."
constexpr int kMsgGetMisuse = 19;    // "Invalid use for drvoget function."
constexpr int kMsgMergeMisuse = 20;  // "Invalid use for drvomrge function."

int32_t refuse(DRVOREC* rec, int result_code, int msg) {
  if (rec == nullptr) return -1;
  auto* ctx = static_cast<SortContext*>(rec->request_handle);
  if (ctx == nullptr) {
    rec->result_code = result_code;
    return -1;
  }
  msg_put(ctx, result_code, msg, MSGLEVEL_ERROR);
  rec->result_code = ctx->header.result_code;
  return -1;
}

}  // namespace

int32_t drvoput(DRVOREC* rec) { return refuse(rec, RC_PUT_MISUSE, kMsgPutMisuse); }
int32_t drvoget(DRVOREC* rec) { return refuse(rec, RC_GET_MISUSE, kMsgGetMisuse); }
int32_t drvomrge(DRVOREC* rec) { return refuse(rec, RC_MERGE_MISUSE, kMsgMergeMisuse); }
int32_t kzr5chkp(DRVOREC* rec) { return refuse(rec, RC_PUT_MISUSE, kMsgPutMisuse); }
int32_t kzr5chkg(DRVOREC* rec) { return refuse(rec, RC_GET_MISUSE, kMsgGetMisuse); }
int32_t kzr5chkm(DRVOREC* rec) { return refuse(rec, RC_MERGE_MISUSE, kMsgMergeMisuse); }
