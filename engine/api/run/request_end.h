// The end of a request: kzr5term (declared in dravonix/drvo.h), kzr7iend
// and the closing statistics.
#pragma once

struct SortContext;

// Removes the work files of a sort that did not complete: with abnormal 1
// and work files in use it calls remove_work_files; otherwise nothing.
// 0, or -1 when removing failed (reported there).
int kzr7iend(SortContext* ctx, int abnormal);

// The closing statistics of a request that ended normally: record counts per
// input and output, removed records, and the check that the counts add up
// (message 43 with "kzr5term" and 72 when they do not). 0, or -1 after a
// reported inconsistency.
int report_request_statistics(SortContext* ctx);
