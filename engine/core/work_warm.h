// Cleared page-cache pages for the work files' next writes, made ahead on
// helper threads where writing into memory the system has not used for a
// while turns out to be slow (work_warm.cpp).
//
// Nothing a caller sees changes: the bytes written and read back, the
// files' sizes once the transfers have ended, the counts and the messages
// are those of a run without it. Only the system's page cache holds the
// cleared pages in between, at most kAhead bytes past each file's longest
// write.
#pragma once

#include <cstdint>

struct WorkWarm;

// The record for one request's work-file transfers, or null where no
// processor is to spare for its helpers (or no memory for the record). The
// helpers start only once writes are found to be slow.
WorkWarm* work_warm_new();

// Around each write of a work file (bytes [end - n, end) of the file with
// descriptor `fd`), on the thread that makes it, while no other transfer
// of any work file is under way: before the write, the file is kept
// ahead; after a write that succeeded, its time (`ns` nanoseconds for `n`
// bytes) is judged. Null is allowed.
void work_warm_before_write(WorkWarm* warm, int fd, uint64_t end);
void work_warm_after_write(WorkWarm* warm, uint64_t n, int64_t ns);

// Ends the helpers and cuts every file grown ahead back to its longest
// write's end, before any work file is closed; frees the record. Null is
// allowed.
void work_warm_end(WorkWarm* warm);

// For tests: records made from now on keep ahead from the first write, on
// any machine (false restores the judging).
void work_warm_force(bool on);
