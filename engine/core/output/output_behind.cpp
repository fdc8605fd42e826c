// The output write-behind of a sort: the plug-in writes an output block on
// a helper while the request's thread fills the next one.
//
// The plain output loop (kzr5octl) fills a block (the merge, or the in-core
// filler) and writes it (kzr3multiout, kzr3fdivide: the plug-in's write
// call, then the window message and the cancel check, then the next file of
// a divided output). A second block of the same size (outside the
// request's memory) lets the two overlap:
//
//   request's thread   fill A | fill B          | fill A          | ...
//   helper                    | write A (call)  | write B (call)  |
//   request's thread            after-write of A  after-write of B
//
// Only the plug-in's write call moves. The block counts and record totals
// come before it; the after-write (fdivide_finish) comes on the request's
// thread once the call is back. While the helper writes A, the request's
// thread touches neither A nor the output group, its files or its status
// block: only the filler runs, on B. This loop owns the barrier
// (helpers/outcome_barrier.h): it opens it when it posts a write and closes
// it when it takes the write over. Whatever the filler does that shows (a
// work-file write or a new work file, a failure or a logic fault it
// reports) closes the barrier first, and its reads' counts wait for it, so
// nothing of the filling comes before the write's after-step, or at all
// when the write failed or met a cancel. The write is also taken over
// before a filler that has reported the end of its records (output_ended)
// is called again (the merge's closing statistics and the removal of its
// work files come after the last write), and when the next block is full.
// A filler that fails without reporting (a cancel seen at a read's window
// message) leaves the write to be taken back without its window message.
//
// Used for one output group written by kzr3multiout (no selection,
// reconstruction, summation or delimiter of its own) through the native
// plug-in (helpers/helper_use.h), without equal-key handling, and a request
// with a helper.
//
// Example: three blocks and the empty end block. fill A1, post write A1;
// fill B2 (meanwhile A1 is written; B2's work-block read is queued at once,
// its count kept); take A1 over (window message, the count made); post B2;
// fill A3, which reports the end; take B2 over; post A3; take A3 over
// before the end; fill B (empty: the merge's statistics); the flush call.
#include "engine/core/output/output_behind.h"

#include <cstdlib>

#include "engine/context/sort_context.h"
#include "engine/core/helpers/executor.h"
#include "engine/core/helpers/helper_use.h"
#include "engine/core/helpers/outcome_barrier.h"
#include "engine/core/output/output_divide.h"
#include "engine/core/output/output_files.h"
#include "engine/core/output/output_write.h"
#include "engine/core/plugin_io/block_handover.h"
#include "engine/core/storage/storage_prep.h"

namespace {

// One write handed to the helper.
struct PendingWrite {
  PluginAttributes* attr;  // the request's attributes (the plug-in only reads them)
  FileGroup* group;        // the output group
  DivideWrite first;       // what kzr3fdivide noted before the call
  PluginResult written;    // the plug-in's answer (set by the helper)
};

// The loop's state.
struct Behind {
  SortContext* ctx;
  HelperJob job;           // the write, on the executor
  PendingWrite w;
  bool pending;            // a write is under way and not yet taken over
  bool abandon;            // take it over without what follows it (the filler failed)
  bool failed;             // a write taken over ended the request
};

void write_on_helper(void* arg) {
  auto* w = static_cast<PendingWrite*>(arg);
  w->written = fdivide_plugin_write(w->attr, w->group, w->first.file);
}

// The loop is used for this request (see the top comment).
bool qualifies(SortContext* ctx) {
  const FileGroup* group = ctx->output_group;
  if (group == nullptr || group->next != nullptr || group->file == nullptr) return false;
  if (group->write_block != kzr3multiout || group->file->io_block != ctx->output_block) return false;
  if (ctx->summation_mode != 0 || ctx->check_level_bit1 == 1) return false;
  return ctx->output_block != nullptr && plugin_calls_may_move(group) && exec_helpers(ctx) > 0 &&
         barrier_ready(ctx);
}

// The second block: the same data room as the engine's output block.
RunBlockDescriptor* second_block(const SortContext* ctx, void** memory) {
  const RunBlockDescriptor* model = ctx->output_block;
  const uint64_t room = static_cast<uint64_t>(model->buffer_end - model->data_start);
  *memory = std::malloc(sizeof(RunBlockDescriptor) + room + 8);
  if (*memory == nullptr) return nullptr;
  auto* block = static_cast<RunBlockDescriptor*>(*memory);
  lay_out_block(block, reinterpret_cast<uint8_t*>(block + 1), room);
  block->byte_count = model->byte_count;
  return block;
}

// The write's after-step, on the request's thread (the barrier's close):
// what kzr3fdivide does after its first call, or, when the
// filler failed or a cancel was seen meanwhile, only the write's own
// failure. 0, or -1 (reported, or a cancel).
int after_write(void* arg, bool cancelled) {
  auto* b = static_cast<Behind*>(arg);
  b->pending = false;
  PendingWrite& w = b->w;
  if (b->abandon || cancelled) {
    fdivide_abandon(b->ctx, w.attr, w.group, w.first, w.written);
    b->failed = true;
    return -1;
  }
  b->failed = fdivide_finish(b->ctx, w.attr, w.group, w.first, w.written) == -1;
  return b->failed ? -1 : 0;
}

// Takes the write over (whoever asks first) and answers how it ended.
int finish_write(Behind* b) {
  if (b->pending) barrier_close(b->ctx);
  return b->failed ? -1 : 0;
}

// Takes the write back after the filler failed (see the top comment).
void abandon_write(Behind* b) {
  b->abandon = true;
  finish_write(b);
}

// Starts the write of `block` (records, bytes > 0) as write_to_output_groups,
// kzr3multiout and kzr3fdivide start it, the plug-in call on the helper.
void post_write(Behind* b, RunBlockDescriptor* block, uint32_t records) {
  SortContext* ctx = b->ctx;
  FileGroup* group = ctx->output_group;
  block->record_count = records;
  block->output_group = group;
  group->file->io_block = block;
  group->file->records_counted += block->record_count;
  PendingWrite& w = b->w;
  w.attr = &ctx->attributes;
  w.group = group;
  w.first = fdivide_begin(group);
  b->pending = true;
  exec_post(ctx, &b->job);
  barrier_open(ctx, &b->job, after_write, b);
}

// The loop proper. The engine's block and the second one take turns.
int run_loop(Behind* b, RunBlockDescriptor* engine_block, RunBlockDescriptor* second) {
  SortContext* ctx = b->ctx;
  RunBlockDescriptor* turn[2] = {engine_block, second};
  uint32_t next = 0;
  for (;;) {
    if (ctx->output_ended == 1 && finish_write(b) != 0) return -1;
    RunBlockDescriptor* block = kzr7iblk(ctx, turn[next]);
    if (block == nullptr) {
      abandon_write(b);
      return -1;
    }
    turn[next] = block;
    ctx->output_block = block;
    const uint32_t records = block->record_count;
    ctx->output_count += records;
    const uint64_t bytes = records != 0 ? static_cast<uint64_t>(block->data_end - block->data_start) : 0;
    if (finish_write(b) != 0) return -1;
    if (bytes == 0) {
      ctx->output_group->file->io_block = engine_block;
      return write_to_output_groups(ctx, engine_block, 0, 0);
    }
    post_write(b, block, records);
    next ^= 1;
  }
}

}  // namespace

int output_behind_run(SortContext* ctx) {
  if (!qualifies(ctx)) return 1;
  void* memory = nullptr;
  RunBlockDescriptor* second = second_block(ctx, &memory);
  if (second == nullptr) return 1;
  RunBlockDescriptor* const engine_block = ctx->output_block;
  Behind behind{};
  behind.ctx = ctx;
  behind.job.work = write_on_helper;
  behind.job.arg = &behind.w;
  const int result = run_loop(&behind, engine_block, second);
  abandon_write(&behind);  // (every way out of the loop has taken its write over)
  // Every file that took the second block over (a divided output) gets the
  // engine's block back, as the plain loop would have left it.
  FileGroup* group = ctx->output_group;
  for (FileControlBlock* f = group->file_list != nullptr ? group->file_list : group->file; f != nullptr; f = f->next) {
    if (f->io_block == second) f->io_block = engine_block;
  }
  if (group->file->io_block == second) group->file->io_block = engine_block;
  ctx->output_block = engine_block;
  std::free(memory);
  return result;
}
