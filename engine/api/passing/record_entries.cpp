// The record-passing entries of the engine library.
//
// drvoput, drvoget and drvomrge (unchecked) and kzr5chkp, kzr5chkg and
// kzr5chkm (checked) are the put, get and merge slots of DRVOFUNC. The
// unchecked ones do the work: drvoput and drvoget put records into a sort
// and take them out (record_put.cpp, record_get.cpp), drvomrge runs one call
// of a merge's driver (record_merge.cpp). The checked ones first judge the
// call against the request and its state and report a call out of order
// (messages 18, 19, 20; results 101, 102, 103), then call their twin.
#include "dravonix/drvo.h"
#include "engine/api/passing/record_merge.h"
#include "engine/api/passing/record_passing.h"

int32_t drvoput(DRVOREC* rec) { return record_put(rec); }
int32_t drvoget(DRVOREC* rec) { return record_get(rec); }
int32_t drvomrge(DRVOREC* rec) { return record_merge(rec); }
int32_t kzr5chkp(DRVOREC* rec) { return record_put_checked(rec); }
int32_t kzr5chkg(DRVOREC* rec) { return record_get_checked(rec); }
int32_t kzr5chkm(DRVOREC* rec) { return record_merge_checked(rec); }
