// The queue of work-block transfers: see work_io.h for what the request can
// and cannot see of them, transfer_job.h for one transfer and its outcome,
// and transfer_lane.h for the threads that make them.
//
// Transfers are numbered in the order queued and taken over in that order
// by the request's thread, from a ring of kLaneSlots places:
//
//   settled <= queued <= settled + kLaneSlots
//
// Each is made on the lane, one at a time and in order, by a runner on a
// helper or, when none has begun one the request waits for, by the
// request's thread. The expansion of a data block read is made apart from
// the transfer: the next one need not wait for it (with three helpers or
// more the merge's reads and expansions overlap; measured when the overlap
// came in, 7 paired rounds on 1 GB at four processors: 0.86 of the wall
// time without it for text lines, 0.94 for fixed records, 0.94 and 0.88
// with every processor busy, 0.99 at two processors, where one helper does
// both). With no helper, or no
// memory for the record, each is made when queued, as in a run without
// helpers. A transfer's record belongs to its maker from its publication
// until its over flag is set, and to the request's thread after that.
//
// Example: run generation queues the write of block A and goes on filling
// block B; a runner writes A. When B is full, its write is queued too and
// kzr0gbf1 takes A back from the completion list: work_io_settle waits for
// A (long done by then), sets its status 0 and counts the write, and A is
// entered into the run index and reused.
#include "engine/core/workfiles/work_io.h"

#include <cstdint>
#include <new>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/outcome_barrier.h"
#include "engine/core/workfiles/runs_internal.h"
#include "engine/core/workfiles/transfer_job.h"
#include "engine/core/workfiles/transfer_lane.h"
#include "platform/msgpump.h"
#include "platform/show_guard.h"
#include "platform/test_seam.h"

struct WorkIo {
  TransferLane lane;
  uint64_t queued = 0;
  uint64_t settled = 0;
  bool broken = false;         // (the jobs' own) a transfer failed the request: later ones are not done
  bool settle_broken = false;  // a settled job failed the request: later outcomes count as not done
  // data blocks whose read has been settled with their expansion done
  struct Expanded {
    RunBlockDescriptor* block;
    uint64_t bytes;
  } expanded[kLaneSlots];
  uint32_t expanded_count = 0;
};

namespace {

WorkIo* work_io_of(SortContext* ctx) {
  if (ctx->work_io != nullptr) return ctx->work_io;
  auto* io = new (std::nothrow) WorkIo();
  if (io == nullptr) return nullptr;
  lane_start(ctx, &io->lane);
  ctx->work_io = io;
  return io;
}

void forget_expanded(WorkIo* io, RunBlockDescriptor* block) {
  for (uint32_t i = 0; i < io->expanded_count;) {
    if (io->expanded[i].block == block) {
      io->expanded[i] = io->expanded[--io->expanded_count];
    } else {
      ++i;
    }
  }
}

// Settles the jobs up to job number `last` (exclusive).
void settle_until(SortContext* ctx, WorkIo* io, uint64_t last) {
  while (io->settled < last) {
    TransferJob& job = io->lane.jobs[io->settled % kLaneSlots];
    if (lane_wait(ctx, &io->lane, io->settled)) job.cancelled = true;
    transfer_take_over(ctx, job, io->settle_broken);
    if (job.block->status == BLOCKSTAT_DONE && (job.expanded == EXPAND_RESTORED || job.expanded == EXPAND_WHOLE) &&
        io->expanded_count < kLaneSlots) {
      io->expanded[io->expanded_count++] = {job.block, job.bytes};
    }
    if (transfer_fails_request(job)) io->settle_broken = true;
    ++io->settled;
  }
}

// The window message of a transfer, and the cancel seen through it (or
// before it: then no more window messages): the transfer is still done,
// and waited for, but it fails. A read's may come while the write-behind's
// barrier is open (a write's comes after the barrier's close): the read
// goes ahead of the write, and its count waits for the close.
bool pump_for_transfer(SortContext* ctx) {
  if (ctx->cancel_requested == 1) return true;
  ShowGuardAside read_ahead_of_the_write;
  return msgpump_once() == 1 && ctx->cancel_requested == 1;
}

// What work_io_queue refuses before the window message: a block without
// an open file or larger than its buffer, or a place no file can have.
enum TransferCheck { TRANSFER_OK, TRANSFER_NO_BLOCK, TRANSFER_NO_POSITION };
TransferCheck check_transfer(const RunBlockDescriptor* block) {
  const WorkFileEntry* file = block->work_file;
  const uint64_t capacity = static_cast<uint64_t>(block->buffer_end - block->data_start);
  if (file == nullptr || file->fd < 0 || block->byte_count > capacity) return TRANSFER_NO_BLOCK;
  if (block->position > static_cast<uint64_t>(INT64_MAX) - block->byte_count) return TRANSFER_NO_POSITION;
  return TRANSFER_OK;
}

}  // namespace

int32_t work_io_queue(SortContext* ctx, RunBlockDescriptor* block, bool write, WorkIoExtra extra) {
  block->status = BLOCKSTAT_FAILED;
  // A write changes the work file, and a refusal is reported: both come
  // after the write-behind's barrier (outcome_barrier.h), and not at all
  // when the write ended the request.
  const TransferCheck check = check_transfer(block);
  if ((write || check != TRANSFER_OK) && barrier_close(ctx) != 0) return block->status;
  if (check == TRANSFER_NO_BLOCK) {
    runs_logic_error(ctx, write ? "write_work_block" : "read_work_block", 1);
    return block->status;
  }
  if (check == TRANSFER_NO_POSITION) {
    // a position no file can have: the positioning itself fails
    msg_put(ctx, RC_SYSTEM_CALL, MSG_SYSTEM_CALL, MSGLEVEL_ERROR, write ? "pwrite" : "pread", 131);
    return block->status;
  }
  const bool cancelled = pump_for_transfer(ctx);
  WorkIo* io = work_io_of(ctx);
  TransferJob job{};
  job.block = block;
  job.file = block->work_file;
  job.data = block->data_start;
  job.bytes = block->byte_count;
  job.position = block->position;
  job.write = write;
  job.expand = !write && (extra & WORK_IO_EXPAND) != 0 && ctx->compress_off == 0;
  job.shape = run_block_shape(ctx);
  job.outcome = barrier_number(ctx);
  job.cancelled = cancelled;
  block->status = BLOCKSTAT_DONE;
  if (io == nullptr) {
    // no memory for the record: the transfer in place
    transfer_perform(&job);
    transfer_take_over(ctx, job, false);
    return block->status;
  }
  forget_expanded(io, block);
  if (io->queued - io->settled == kLaneSlots) settle_until(ctx, io, io->settled + 1);
  TransferJob& slot = io->lane.jobs[io->queued % kLaneSlots];
  slot = job;
  slot.broken = &io->broken;
  // Through the test seam every transfer may wait until it is taken back.
  slot.posted = test_seam_get(TEST_KNOB_DEFER_TRANSFERS) == 0;
  lane_publish(ctx, &io->lane, io->queued++, job.expand);
  if (cancelled) settle_until(ctx, io, io->queued);
  return block->status;
}

void work_io_settle(SortContext* ctx, RunBlockDescriptor* block) {
  WorkIo* io = ctx->work_io;
  if (io == nullptr) return;
  uint64_t last = io->queued;
  if (block != nullptr) {
    last = io->settled;
    for (uint64_t i = io->settled; i < io->queued; ++i) {
      if (io->lane.jobs[i % kLaneSlots].block == block) {
        last = i + 1;
        break;
      }
    }
  }
  settle_until(ctx, io, last);
}

bool work_io_ready(SortContext* ctx, RunBlockDescriptor* block) {
  WorkIo* io = ctx->work_io;
  if (io == nullptr) return true;
  for (uint64_t i = io->settled; i < io->queued; ++i) {
    if (!lane_over(&io->lane, i)) return false;
    if (io->lane.jobs[i % kLaneSlots].block == block) return true;
  }
  return true;
}

bool work_io_take_expanded(SortContext* ctx, RunBlockDescriptor* block, uint64_t bytes) {
  WorkIo* io = ctx->work_io;
  if (io == nullptr) return false;
  for (uint32_t i = 0; i < io->expanded_count; ++i) {
    if (io->expanded[i].block != block) continue;
    const bool match = io->expanded[i].bytes == bytes;
    io->expanded[i] = io->expanded[--io->expanded_count];
    return match;
  }
  return false;
}

void work_io_end(SortContext* ctx) {
  WorkIo* io = ctx->work_io;
  if (io == nullptr) return;
  settle_until(ctx, io, io->queued);
  lane_end(ctx, &io->lane);
  ctx->work_io = nullptr;
  delete io;
}
