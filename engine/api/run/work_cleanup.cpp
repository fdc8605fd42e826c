// kzr7iend: the work files of a sort that did not complete.
//
// A sort that completes removes its work files as soon as its merge has
// produced the last record. When a request ends before that (a failure, a
// cancel, a caller that stops putting or getting), the request end calls
// kzr7iend with abnormal 1, and the work files and their statistics go
// through the work-file layer's remove_work_files.
#include "engine/api/run/request_end.h"
#include "engine/context/sort_context.h"
#include "engine/core/workfiles/work_files.h"

int kzr7iend(SortContext* ctx, int abnormal) {
  if (abnormal != 1 || !ctx->work_files_in_use) return 0;
  return remove_work_files(ctx) != 0 ? -1 : 0;
}
