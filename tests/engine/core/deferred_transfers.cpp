// Linked into the deferred variants of the work-file, run-index, merge and
// request-fault tests: every work-file transfer of the program is done only
// when its block is taken back from the completion list (work_io.h), not
// on a helper as soon as it is queued. Code that touched a block
// between queuing it and taking it back would change those tests' outcome
// every time, not only when the helper happens to be slow.
#include "engine/core/workfiles/work_io.h"

namespace {

struct DeferTransfers {
  DeferTransfers() { work_io_defer_transfers(true); }
} g_defer_transfers;

}  // namespace
