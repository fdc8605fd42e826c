// The steps kzr5init and kzr5ex_init share around their set-up: the
// request's context, and the run of the set-up request.
#pragma once

#include <cstdint>

#include "dravonix/drvo.h"

struct SortContext;

// Creates the request's context in the caller's memory area (nullptr: a
// private heap) of memsize bytes, puts its address into DRVOREC at once (so
// drvoclse can release a failed request), and keeps the interface word, the
// function table, the current directory and the start time. The context,
// or nullptr with DRVOREC +4 set (the pool's status, or the work-area code
// when the directory's copy found no room).
SortContext* create_request_context(void* memarea, uint32_t memsize, uint32_t word, DRVOFUNC* func, DRVOREC* rec);

// A set-up step failed after reporting: DRVOREC +4 takes the request's
// first result code; -1.
int32_t request_failed(SortContext* ctx, DRVOREC* rec);

// Takes the set-up request on: drvoput/drvoget/drvomrge into DRVOFUNC unless
// check level 2 keeps the checked entries, state 1, the storage figures
// (messages 1071 twice, 1068), then the sort, merge or copy as far as one
// call can take it. 0 done or ready for record passing; -1 a step failed
// after reporting, with DRVOREC +4 and, after a run phase, +40 set; 1 a
// cancelled run phase when cancel_gives_1 (the classic interface), else -1.
int32_t run_request(SortContext* ctx, DRVOFUNC* func, DRVOREC* rec, bool cancel_gives_1);
