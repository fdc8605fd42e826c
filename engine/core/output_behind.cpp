// The output write-behind of a sort: the plug-in writes of the output
// blocks on a helper thread, while the request's thread fills the next
// block.
//
// The plain output loop (kzr5octl) alternates two steps on one block:
// fill it (the merge, or the in-core filler) and write it (kzr3multiout,
// kzr3fdivide: the plug-in's write call, then the window message and the
// cancel check, then moving on to the next file of a divided output).
// Writing a large output costs the system about as much as the whole
// merge, so here a second block of the same size (taken outside the
// request's memory, freed at the end) lets the two overlap:
//
//   request's thread   fill A | fill B          | fill A          | ...
//   helper                    | write A (call)  | write B (call)  |
//   request's thread            after-write of A  after-write of B
//
// Only the plug-in's write call moves to the helper. Everything the
// request can see stays on its thread and in its order: the block counts
// and record totals (before the call); the window message after the write
// and the cancel seen there, a failure's message, the switch to the next
// file of a divided output (fdivide_finish, once the call has come back).
// While the helper writes block A, the request's thread touches neither
// A, nor the output group, its files or its status block: only the filler
// runs, on B, and it runs only as far as nothing of it can be seen. The
// write is finished first
//   - before the merge queues a work-file write or makes a work file, or
//     takes back a read queued while the write was under way (the step
//     work_io.h runs): a transfer has a window message and counts in the
//     statistics, so it must come after the write's, and must not count
//     at all when the write failed or the request was cancelled at its
//     window message;
//   - before the merge reports a work-file transfer that failed, or a
//     block it read and found inconsistent: the failure would have come
//     after the write made in place, and not at all had the write failed
//     or met a cancel;
//   - before a filler that has reported the end of its records
//     (output_ended) is called again: the merge's closing statistics and
//     the removal of its work files come after the last write;
//   - when the filler has filled B.
// So window messages, statistics and failures come exactly as from the
// plain loop. What overlaps is the part of the filling that only moves
// records between memory buffers (for the in-core filler, all of it).
// A read the merge queues meanwhile does not wait for the write: it starts
// at once, and its window message follows the write's (work_io.h, owed
// window messages); had the write failed, the read counts as never made.
// A filler that fails on its own while a write is under way (a logic
// fault; a failed transfer comes after the write) reports first; the
// write is then taken back without its window message (nor those of the
// reads queued meanwhile) and, had it failed too, reported after it.
//
// The loop is used where nothing else of the filler can be seen and the
// plug-in call may move: one output group written by kzr3multiout (no
// selection, reconstruction, summation or delimiter of its own) through
// the native plug-in (helper_use.h), output without equal-key handling
// (no summation messages half-way), and a process with a second
// processor.
//
// Example: three blocks of records and the empty end block. fill A1,
// post write A1; fill B2 (meanwhile A1 is written; B2 needs the next work
// block: A1's write is finished first, with its window message); post
// write B2; fill A3, which reports the end (output_ended); finish B2; post
// write A3; the end is near, so finish A3 first; fill B (empty: the
// merge's statistics and its work files removed); the flush call; the
// files are closed by kzr5octl.
#include "engine/core/output_behind.h"

#include <cstdlib>

#include "engine/context/sort_context.h"
#include "engine/core/block_handover.h"
#include "engine/core/helper_lane.h"
#include "engine/core/helper_use.h"
#include "engine/core/output_divide.h"
#include "engine/core/output_files.h"
#include "engine/core/output_write.h"
#include "engine/core/storage_prep.h"
#include "engine/core/work_io.h"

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
  HelperLane* lane;
  PendingWrite w;
  bool pending;            // a write is under way or not yet taken back
};

void write_on_helper(void* arg) {
  auto* w = static_cast<PendingWrite*>(arg);
  w->written = fdivide_plugin_write(w->attr, w->group, w->first.file);
}

// The loop is used for this request (see the top comment).
bool qualifies(const SortContext* ctx) {
  const FileGroup* group = ctx->output_group;
  if (group == nullptr || group->next != nullptr || group->file == nullptr) return false;
  if (group->write_block != kzr3multiout || group->file->io_block != ctx->output_block) return false;
  if (ctx->summation_mode != 0 || ctx->check_level_bit1 == 1) return false;
  return ctx->output_block != nullptr && plugin_calls_may_move(group) && helpers_may_start();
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

// Takes the write back and does what follows it. 0, or -1 (reported, or
// a cancel).
int finish_write(Behind* b) {
  if (!b->pending) return 0;
  b->pending = false;
  work_io_set_before_transfer(nullptr, nullptr);
  helper_lane_wait(b->lane);
  PendingWrite& w = b->w;
  if (fdivide_finish(b->ctx, w.attr, w.group, w.first, w.written) == -1) {
    work_io_forfeit_owed(b->ctx);  // the request ends here: the reads since never were
    return -1;
  }
  return work_io_pay_owed(b->ctx);  // the window messages of the reads queued meanwhile
}

// The step before a transfer of the merge (work_io.h).
int finish_before_transfer(void* arg) { return finish_write(static_cast<Behind*>(arg)); }

// Takes the write back after the filler failed: only the write's own
// failure is reported; no window message (a cancel may have been seen
// already, after which the request pumps no more).
void abandon_write(Behind* b) {
  if (!b->pending) return;
  b->pending = false;
  work_io_set_before_transfer(nullptr, nullptr);
  helper_lane_wait(b->lane);
  PendingWrite& w = b->w;
  fdivide_abandon(b->ctx, w.attr, w.group, w.first, w.written);
  work_io_forfeit_owed(b->ctx);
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
  helper_lane_post(b->lane, write_on_helper, &w);
  work_io_set_before_transfer(finish_before_transfer, b);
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
  HelperLane* lane = helper_lane_open(true);
  if (lane == nullptr) {
    std::free(memory);
    return 1;
  }
  RunBlockDescriptor* const engine_block = ctx->output_block;
  Behind behind{ctx, lane, {}, false};
  const int result = run_loop(&behind, engine_block, second);
  abandon_write(&behind);  // (every way out of the loop has taken its write back)
  helper_lane_close(lane);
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
