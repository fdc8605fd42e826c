// The sort's record passing: records the caller puts and takes one call at
// a time (record_put.cpp, record_get.cpp).
//
// The exported entries drvoput, kzr5chkp, drvoget and kzr5chkg
// (record_entries.cpp) are these routines: the unchecked ones do the work,
// the checked ones first judge the call against the request and its state.
// Each takes the caller's DRVOREC and answers as its entry does.
#pragma once

#include <cstdint>

#include "dravonix/drvo.h"
#include "engine/context/sort_context.h"

// The request a passing call names (drvoput, drvoget, drvomrge and their
// checked forms): rec's request handle, or nullptr after storing
// misuse_rc in rec when it names none (no message: there is no request to
// report through).
inline SortContext* passing_request(DRVOREC* rec, int32_t misuse_rc) {
  auto* ctx = static_cast<SortContext*>(rec->request_handle);
  if (ctx == nullptr) rec->result_code = misuse_rc;
  return ctx;
}

// drvoput: one record or block of records into the sort (request byte 16),
// or the end of the input (17). 0 accepted; 1 end of data processed; -1
// failure (DRVOREC +4 holds the request's result code).
int32_t record_put(DRVOREC* rec);

// kzr5chkp: record_put after the checks of a put call.
int32_t record_put_checked(DRVOREC* rec);

// drvoget: the next record or output buffer. 0 one is at +16/+20; 1 end
// of data (+24 = 17, +16 = 0); -1 failure.
int32_t record_get(DRVOREC* rec);

// kzr5chkg: record_get after the checks of a get call.
int32_t record_get_checked(DRVOREC* rec);
