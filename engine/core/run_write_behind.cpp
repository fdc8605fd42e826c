// Run blocks compressed on a helper behind run generation: see
// run_write_behind.h.
//
// Run generation is the request's busiest stretch: one thread replays the
// replacement tree for every record, and each full run block used to stop
// it for the block's compression (a pass over the whole block, which also
// pushes the tree's nodes out of the cache). Here the compression goes to
// a helper lane (helper_lane.h) and the request's thread fills the next
// block meanwhile. What the request can see stays where it was:
//
//   - the window message of the block's write is pumped when the block is
//     full, as write_run_block pumps it (work_io_announce), and a cancel
//     seen there fails the call as before; the next work file in turn is
//     taken then too;
//   - the block's place (the end of that file) and the write itself need
//     the compressed byte count: they follow once the helper is done
//     (work_io_hand_over), before the next run block is written, before
//     kzr0gbf1 or anything else looks at the completion list or places a
//     block, and before the work files are closed or the work blocks'
//     memory goes (work_blocks.cpp, work_files.cpp, index_phase.cpp, the
//     request's end). None of that shows: until then the request's thread
//     puts records into slots and the tree and reads its input, and no
//     other block is placed, queued or taken back; the placing and queuing
//     pump nothing and report nothing. Every block gets the place, byte
//     count and bytes it gets when compressed in place, and every write is
//     counted and settled as before;
//   - a block is compressed behind only where its place cannot depend on
//     its size (the file has room for it even whole) and nothing that
//     work_io_queue checks before its window message could fail; else,
//     when the lane has no thread of its own (one processor), or with
//     compression off, the block goes through write_run_block's own steps.
//
// Example: block A is full; the tree's thread takes the next work file,
// pumps A's window message, posts A's compression and goes on filling B.
// When B is full it waits for A's compression (long done by then), gives A
// its place and queues its write, and then goes on with B.
#include "engine/core/run_write_behind.h"

#include <cstdint>
#include <new>

#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/helper_lane.h"
#include "engine/core/helper_use.h"
#include "engine/core/run_compress.h"
#include "engine/core/runs_internal.h"
#include "engine/core/work_blocks.h"
#include "engine/core/work_files.h"
#include "engine/core/work_io.h"

struct RunWriteBehind {
  HelperLane* lane = nullptr;          // its thread compresses; null: none could start
  bool tried = false;                  // the lane was asked for (once per request)
  // the block being compressed (null: none; its work file set), and what
  // the helper needs
  RunBlockDescriptor* block = nullptr;
  RunBlockShape shape{};
  uint64_t bytes = 0;                  // set by the helper: the bytes to write
};

namespace {

// On the helper: compress_block without the context.
void compress_job(void* arg) {
  auto* behind = static_cast<RunWriteBehind*>(arg);
  uint8_t* const data = behind->block->data_start;
  const uint64_t r = compress_plan(behind->shape, data);
  compress_apply(behind->shape, data, r);
  behind->bytes = (behind->shape.records - r) * behind->shape.extent.length;
}

// The request's record with a threaded lane, or null when blocks are
// compressed in place.
RunWriteBehind* behind_of(SortContext* ctx) {
  RunWriteBehind* behind = ctx->run_write_behind;
  if (behind == nullptr) {
    behind = new (std::nothrow) RunWriteBehind();
    if (behind == nullptr) return nullptr;
    ctx->run_write_behind = behind;
  }
  if (!behind->tried) {
    behind->tried = true;
    if (helpers_may_start()) behind->lane = helper_lane_open(true);
  }
  return helper_lane_threaded(behind->lane) ? behind : nullptr;
}

// The block fits at the end of `file` whatever its compression gives, and
// its write passes work_io_queue's checks.
bool may_go_behind(const SortContext* ctx, const RunBlockDescriptor* block, const WorkFileEntry* file) {
  const uint64_t whole = runs_data_block_bytes(ctx);
  const uint64_t capacity = static_cast<uint64_t>(block->buffer_end - block->data_start);
  const uint64_t room = file->size_limit > file->allocated ? file->size_limit - file->allocated : 0;
  return file->fd >= 0 && whole <= capacity && whole <= room &&
         file->allocated <= static_cast<uint64_t>(INT64_MAX) - whole;
}

// The compressed block takes its place at the end of its file, as
// queue_at_end_of gives it (the room is there).
RunBlockDescriptor* place_compressed(RunWriteBehind* behind) {
  helper_lane_wait(behind->lane);
  RunBlockDescriptor* block = behind->block;
  WorkFileEntry* file = block->work_file;
  behind->block = nullptr;
  block->byte_count = static_cast<uint32_t>(behind->bytes);
  block->position = file->allocated;
  file->allocated += block->byte_count;
  return block;
}

// Places the block and queues its write, the window message pumped
// already: 0, or -1 as write_block_queued.
int hand_over(SortContext* ctx, RunWriteBehind* behind, bool cancelled) {
  RunBlockDescriptor* block = place_compressed(behind);
  const int32_t status = work_io_hand_over(ctx, block, cancelled);
  runs_completion_append(ctx, block);
  return status == BLOCKSTAT_FAILED ? -1 : 0;
}

}  // namespace

bool run_write_behind_ready(SortContext* ctx) {
  return ctx->runs_started == 1 && ctx->compress_off == 0 && behind_of(ctx) != nullptr;
}

int run_write_behind(SortContext* ctx, RunBlockDescriptor* block) {
  RunWriteBehind* behind = behind_of(ctx);
  WorkFileEntry* file = kzr0gfl1(ctx);
  if (file == nullptr) return -1;
  if (!may_go_behind(ctx, block, file)) {
    block->byte_count = static_cast<uint32_t>(runs_compress_for_write(ctx, block));
    return runs_queue_in_file(ctx, block, file);
  }
  block->work_file = file;
  block->state = BLOCK_WRITE;
  behind->block = block;
  behind->shape = run_block_shape(ctx);
  helper_lane_post(behind->lane, compress_job, behind);

  bool cancelled = false;
  const int announced = work_io_announce(ctx, &cancelled);
  if (announced < 0) {
    // the step before the transfer failed: the block fails as its queuing
    // would have, on the completion list
    RunBlockDescriptor* failed = place_compressed(behind);
    failed->status = BLOCKSTAT_FAILED;
    runs_completion_append(ctx, failed);
    return -1;
  }
  // A cancel settles the write at once, as work_io_queue does; so does a
  // transfer that can only be made in place.
  if (cancelled || announced > 0) return hand_over(ctx, behind, cancelled);
  return 0;
}

void run_write_behind_settle(SortContext* ctx) {
  RunWriteBehind* behind = ctx->run_write_behind;
  if (behind == nullptr || behind->block == nullptr) return;
  // A write queued without a cancel fails only when it is taken back.
  hand_over(ctx, behind, false);
}

bool run_write_behind_holds(const SortContext* ctx, const RunBlockDescriptor* block) {
  const RunWriteBehind* behind = ctx->run_write_behind;
  return behind != nullptr && block != nullptr && behind->block == block;
}

void run_write_behind_end(SortContext* ctx) {
  RunWriteBehind* behind = ctx->run_write_behind;
  if (behind == nullptr) return;
  run_write_behind_settle(ctx);
  helper_lane_close(behind->lane);
  ctx->run_write_behind = nullptr;
  delete behind;
}
