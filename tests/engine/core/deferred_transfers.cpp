// Linked into the deferred variants of the work-file, run-index, merge and
// request-fault tests: every work-file transfer of the program is done only
// when its block is taken back from the completion list (work_io.h), not
// on a helper as soon as it is queued (the test seam's
// TEST_KNOB_DEFER_TRANSFERS, platform/test_seam.h). Code that touched a block
// between queuing it and taking it back would change those tests' outcome
// every time, not only when the helper happens to be slow.
#include "platform/test_seam.h"

namespace {

struct DeferTransfers {
  DeferTransfers() { test_seam_set(TEST_KNOB_DEFER_TRANSFERS, 1); }
} g_defer_transfers;

}  // namespace
