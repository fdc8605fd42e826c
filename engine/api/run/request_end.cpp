// The end of a request.
//
// kzr5term is the term slot of DRVOFUNC: drvoclse calls it whenever DRVOREC
// holds a request handle, whether the request finished, failed or was
// abandoned. In order, and every step runs whatever the earlier ones did:
//
//   1. judge the end: a recorded result code makes it abnormal (result 0);
//      state 5 (complete) is normal (0); any other state is a close before
//      completion (result 1);
//   2. a sort's work files go when the sort did not complete (kzr7iend);
//   3. every file a plug-in still holds open is closed (message 34 on
//      failure), inputs first; after an abnormal end an output is closed
//      as abandoned, so its target stays as it was;
//   4. every group that was bound is released (kzr5acesdt), and the kanji
//      conversions are closed (kanji_close; DRVOREC.sub_error_code gets
//      the detail code when that fails);
//   5. statistics, only after a normal end (request_stats.cpp);
//   6. the elapsed time (message 1054, from the monotonic clock, so a
//      request that runs past midnight reports the right time) and the
//      closing banner;
//   7. a copy's counts go to DRVOREC +8 and +12;
//   8. the message file is closed and all of the request's memory, the
//      context included, is freed.
//
// Result: 0, 1 (closed before completion without a failure), or -1 when the
// end itself failed (DRVOREC +4 then holds the request's first result
// code). DRVOPRIM is not used.
#include "engine/api/run/request_end.h"

#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "engine/api/run/banner.h"
#include "engine/api/setup/plugin_binding.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/executor.h"
#include "engine/core/helpers/outcome_barrier.h"
#include "engine/core/storage/area_prefault.h"
#include "engine/core/workfiles/work_io.h"
#include "engine/keys/kanji_keys.h"
#include "platform/sysinfo.h"

namespace {

constexpr uint64_t kNanosPerSecond = 1000000000ull;
constexpr uint32_t kCountMax = 0xFFFFFFFFu;

// Closes the open files of the groups from `first` on (at most `groups`
// of them). -1 when a close failed (reported); the closing goes on. An
// output still open at an abnormal end is abandoned (discard_output): its
// plug-in leaves the target as it was where it can.
int close_open_files(SortContext* ctx, FileGroup* first, uint32_t groups, bool abandon) {
  int result = 0;
  FileGroup* group = first;
  for (uint32_t g = 0; g < groups && group != nullptr; ++g, group = group->next) {
    PluginEntryTable* table = group->entries;
    for (FileControlBlock* file = group->file_list != nullptr ? group->file_list : group->file; file != nullptr;
         file = file->next) {
      if (file->state != 1 || table == nullptr || table->kzrfclose == nullptr) continue;
      if (abandon) file->discard_output = 1;
      if (table->kzrfclose(&ctx->attributes, file, group->status, &group->info) == PLUGIN_ERROR) {
        msg_put(ctx, RC_CLOSE_FAILED, MSG_FILE_CLOSE, MSGLEVEL_ERROR, file->path != nullptr ? file->path : "",
                group->status->error_text);
        result = -1;
      }
    }
  }
  return result;
}

// Releases the first `groups` groups from `first` on.
int release_groups(SortContext* ctx, FileGroup* first, uint32_t groups) {
  int result = 0;
  FileGroup* group = first;
  for (uint32_t g = 0; g < groups && group != nullptr; ++g, group = group->next) {
    if (kzr5acesdt(ctx, group) != 0) result = -1;
  }
  return result;
}

uint32_t clamp_count(uint64_t n) { return n >= kCountMax ? kCountMax : static_cast<uint32_t>(n); }

}  // namespace

int32_t kzr5term(void* /*prim*/, DRVOREC* rec) {
  if (rec == nullptr) return 0;
  auto* ctx = static_cast<SortContext*>(rec->request_handle);
  if (ctx == nullptr) return 0;
  // Work-file transfers still on their way are finished first: a failure
  // among them is the request's failure.
  work_io_end(ctx);
  area_prefault_end(ctx);
  exec_end(ctx);  // every helper job is done by now
  barrier_end(ctx);  // every transfer posted beside the write-behind is taken over

  // A recorded failure is an abnormal end with result 0; without one, an
  // incomplete request is closed early (1).
  const bool failed = ctx->header.result_code != 0;
  const bool abnormal = failed || ctx->state != STATE_COMPLETE;
  int32_t result = !failed && abnormal ? 1 : 0;

  if (ctx->state != STATE_SETUP && ctx->function == FUNC_SORT && kzr7iend(ctx, abnormal ? 1 : 0) != 0) result = -1;

  if (ctx->state != STATE_SETUP) {
    if (!ctx->input_by_caller && !ctx->input_from_stdin &&
        close_open_files(ctx, ctx->input_groups, ctx->input_group_count, false) != 0)
      result = -1;
    if (!ctx->output_by_caller && !ctx->output_to_stdout && close_open_files(ctx, ctx->output_group, UINT32_MAX, abnormal) != 0)
      result = -1;
  }

  if (!ctx->input_by_caller && release_groups(ctx, ctx->input_groups, ctx->input_groups_bound) != 0) result = -1;
  if (!ctx->output_by_caller && release_groups(ctx, ctx->output_group, ctx->output_groups_bound) != 0) result = -1;

  // The kanji conversions and attribute table, and their libraries, go
  // whatever state the request is in; a failure to close leaves its detail
  // code for the caller.
  if (ctx->kanji_key_count != 0 && kanji_close(ctx) != 0) {
    result = -1;
    rec->sub_error_code = ctx->header.sub_error_code;
  }

  if (result == 0 && !abnormal && report_request_statistics(ctx) != 0) result = -1;

  const uint64_t elapsed = (clock_monotonic_ns() - ctx->start_ns) / kNanosPerSecond;
  msg_put(ctx, 0, msg_statistics(MSG_ELAPSED), MSGLEVEL_FILE_STATS,
          static_cast<int>(elapsed / 60), static_cast<int>(elapsed % 60));
  print_banner(ctx, 1);

  if (ctx->function == FUNC_COPY) {
    rec->put_count = clamp_count(ctx->input_count);
    rec->get_count = clamp_count(ctx->output_count);
  }
  msg_close(ctx);
  if (result == -1) rec->result_code = ctx->header.result_code;

  pool_free(ctx, POOL_TEMP);
  pool_free(ctx, POOL_SORT_WORK);
  pool_free(ctx, POOL_REQUEST);
  pool_free(ctx, POOL_DESTROY);
  return result;
}
