// The merge entries of record passing (record_merge.cpp): drvomrge and its
// checked twin kzr5chkm (record_entries.cpp) are these routines.
#pragma once

#include <cstdint>

#include "dravonix/drvo.h"

// drvomrge: one call of the request's merge driver (merge_proc). 0 one step
// done (a record handed out or wanted), 1 the merge is complete, -1 failure
// (DRVOREC +4 holds the request's result code).
int32_t record_merge(DRVOREC* rec);

// kzr5chkm: record_merge after the checks of a merge call.
int32_t record_merge_checked(DRVOREC* rec);
