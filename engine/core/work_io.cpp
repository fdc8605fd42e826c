// Work-block transfers on the executor's transfer lane: see work_io.h for
// what the request can and cannot see of them.
//
// Transfers are jobs in a ring of kSlots places, queued in order and taken
// over in order by the request's thread:
//
//   settled <= queued <= settled + kSlots
//
// Each queued job is posted on LANE_TRANSFER, so the transfers run one at a
// time and in order, on a helper or, when none has begun one the request
// waits for, on the request's thread (executor.h). With no helper, or no
// memory for the record, each is made when queued, as in a run without
// helpers. A job that finds an earlier one failed the request is not made
// (`broken`: set and read only by the jobs, in lane order).
//
// A job's fields belong to the executor from its post until its wait has
// returned, and to the request's thread after that. A settled job's outcome
// is applied as the transfer made in place applies it:
//
//   done                         status 0, the file's read or write count + 1
//   write, ENOSPC or EDQUOT      status 1, the location flagged full, count + 1
//   write, EFBIG                 status 1 (this file cannot grow; its folder may), count + 1
//   other write failure          message 36 (result 224), status -1, count + 1
//   read failure or end of file  message 35 (result 225), status -1, count + 1
//   cancel seen at its window message or during its wait   status -1
//   not done (an earlier one failed)                       status -1, nothing else
//
// Only errno of the failing read or write of the work file itself decides:
// it is read right after the call that failed, on the thread that made it,
// and nothing else touches the file's size or allocation (no hole is grown
// or punched), so only a full disk, a quota or a file-size limit can make a
// location full; EINTR repeats the call, and a short transfer goes on with
// the rest.
//
// Example: run generation queues the write of block A and goes on filling
// block B; a helper writes A. When B is full, its write is queued too and
// kzr0gbf1 takes A back from the completion list: work_io_settle waits for
// A (long done by then), sets its status 0 and counts the write, and A is
// entered into the run index and reused.
#include "engine/core/work_io.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <new>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/executor.h"
#include "engine/core/run_compress.h"
#include "engine/core/runs_internal.h"
#include "platform/fileio.h"
#include "platform/msgpump.h"
#include "platform/oserror.h"

namespace {

constexpr uint64_t kSlots = 16;  // transfers in flight at most (the engine keeps a handful)
constexpr int kNotExpanded = -2;

}  // namespace

struct WorkIo {
  struct Job {
    HelperJob job;              // on the transfer lane
    WorkIo* io;                 // the record it belongs to
    RunBlockDescriptor* block;  // the block transferred
    WorkFileEntry* file;        // its work file
    uint8_t* data;              // first byte transferred
    uint64_t bytes;             // bytes to transfer
    uint64_t position;          // byte offset in the file
    bool write;                 // write (else read)
    bool expand;                // a data block read: expand it after the read
    RunBlockShape shape;        // block geometry for the expansion
    uint32_t outcome;           // the open outcome when queued (executor.h), 0: none
    bool cancelled;             // a cancel was seen at its window message or its wait
    // set by the job itself
    bool failed;                // the transfer stopped before its last byte
    bool skipped;               // not done: an earlier transfer failed
    int error;                  // errno of the failing call; 0 when a call moved no byte
    int expanded;               // expand_block's answer, kNotExpanded when not asked
  };

  Job jobs[kSlots];
  uint64_t queued = 0;
  uint64_t settled = 0;
  bool deferred = false;       // (tests) jobs are done only when settled
  bool broken = false;         // (the jobs') a transfer failed the request: later ones are not done
  bool settle_broken = false;  // a settled job failed the request: later outcomes count as not done
  // data blocks whose read has been settled with their expansion done
  struct Expanded {
    RunBlockDescriptor* block;
    uint64_t bytes;
  } expanded[kSlots];
  uint32_t expanded_count = 0;
};

namespace {

std::atomic<bool> g_deferred{false};

using Job = WorkIo::Job;

// A transfer failed in a way that fails the request (a full disk does not).
bool fails_request(const Job& job) {
  if (!job.failed) return false;
  if (!job.write) return true;
  return !(job.error == ENOSPC || job.error == EDQUOT || job.error == EFBIG);
}

// The transfer itself, on a helper or on the request's thread.
void perform(void* arg) {
  Job& job = *static_cast<Job*>(arg);
  job.failed = false;
  job.skipped = false;
  job.error = 0;
  job.expanded = kNotExpanded;
  if (job.io != nullptr && job.io->broken) {
    job.skipped = true;
    return;
  }
  uint64_t done = 0;
  while (done < job.bytes) {
    const off_t at = static_cast<off_t>(job.position + done);
    const ssize_t n = job.write ? file_pwrite(job.file->fd, job.data + done, job.bytes - done, at)
                                : file_pread(job.file->fd, job.data + done, job.bytes - done, at);
    if (n > 0) {
      done += static_cast<uint64_t>(n);
      continue;
    }
    const int err = n < 0 ? errno : 0;  // read here, before any other call
    if (err == EINTR) continue;
    job.failed = true;
    job.error = err;
    if (job.io != nullptr && fails_request(job)) job.io->broken = true;
    return;
  }
  if (!job.write && job.expand) job.expanded = expand_block(job.shape, job.data, job.bytes);
}

WorkIo* work_io_of(SortContext* ctx) {
  if (ctx->work_io != nullptr) return ctx->work_io;
  auto* io = new (std::nothrow) WorkIo();
  if (io == nullptr) return nullptr;
  io->deferred = g_deferred.load();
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

void flag_location_full(SortContext* ctx, const WorkFileEntry* file) {
  if (ctx->work_location_full == nullptr) return;
  uint32_t flags = 1;
  if (ctx->work_directory_count > 0) {
    flags = ctx->work_directory_count;
  } else if (ctx->work_file_count > 0) {
    flags = ctx->work_file_count;
  }
  if (file->location_index < flags) ctx->work_location_full[file->location_index] = 1;
}

void count_read(void* file) { ++static_cast<WorkFileEntry*>(file)->reads; }

// A failure of the transfer is reported now: after the open outcome (which
// may end the request first, executor.h) and unless the transfer was
// queued while an outcome that ended the request was open.
bool report_now(SortContext* ctx, uint32_t outcome) {
  exec_fence(ctx);
  return !exec_outcome_failed(ctx, outcome);
}

// Applies a finished job's outcome to its block, on the request's thread.
void take_over(SortContext* ctx, WorkIo* io, const Job& job) {
  RunBlockDescriptor* block = job.block;
  WorkFileEntry* file = job.file;
  block->status = BLOCKSTAT_FAILED;
  if (job.skipped || io->settle_broken || exec_outcome_failed(ctx, job.outcome)) return;
  if (!job.failed) {
    if (job.cancelled) return;  // done, but not counted
    block->status = BLOCKSTAT_DONE;
    if (job.write) {
      ++file->writes;
    } else {
      exec_defer(ctx, job.outcome, count_read, file);
    }
    if (job.expanded == EXPAND_RESTORED || job.expanded == EXPAND_WHOLE) {
      if (io->expanded_count < kSlots) io->expanded[io->expanded_count++] = {block, job.bytes};
    }
    return;
  }
  const int err = job.error;
  if (job.write && (err == ENOSPC || err == EDQUOT || err == EFBIG)) {
    ++file->writes;
    if (err != EFBIG) flag_location_full(ctx, file);
    block->status = BLOCKSTAT_DISK_FULL;
    return;
  }
  if (!report_now(ctx, job.outcome)) return;
  char code[24];
  if (job.write) {
    ++file->writes;
    std::snprintf(code, sizeof code, "%d", err != 0 ? win_error_from_errno(err) : 1117);
    msg_put(ctx, RC_WORK_WRITE, MSG_FILE_WRITE, MSGLEVEL_ERROR, file->path, code);
  } else {
    ++file->reads;
    // 38: reached the end of the file before the block was complete
    std::snprintf(code, sizeof code, "%d", err != 0 ? win_error_from_errno(err) : 38);
    msg_put(ctx, RC_WORK_READ, MSG_FILE_READ, MSGLEVEL_ERROR, file->path, code);
  }
}

// Settles the jobs up to job number `last` (exclusive).
void settle_until(SortContext* ctx, WorkIo* io, uint64_t last) {
  while (io->settled < last) {
    Job& job = io->jobs[io->settled % kSlots];
    if (io->deferred) {
      perform(&job);
    } else if (exec_wait(ctx, &job.job) != 0) {
      job.cancelled = true;
    }
    take_over(ctx, io, job);
    if (fails_request(job)) io->settle_broken = true;
    ++io->settled;
  }
}

// The window message of a transfer, and the cancel seen through it (or
// before it: then no more window messages): the transfer is still done,
// and waited for, but it fails.
bool pump_for_transfer(SortContext* ctx) {
  return ctx->cancel_requested == 1 || (msgpump_once() == 1 && ctx->cancel_requested == 1);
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
  // after the open outcome (executor.h), and not at all when it failed.
  const TransferCheck check = check_transfer(block);
  if ((write || check != TRANSFER_OK) && exec_fence(ctx) != 0) return block->status;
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
  Job job{};
  job.job.work = perform;
  job.job.lane = LANE_TRANSFER;
  job.block = block;
  job.file = block->work_file;
  job.data = block->data_start;
  job.bytes = block->byte_count;
  job.position = block->position;
  job.write = write;
  job.expand = !write && (extra & WORK_IO_EXPAND) != 0 && ctx->compress_off == 0;
  job.shape = run_block_shape(ctx);
  job.outcome = exec_outcome_number(ctx);
  job.cancelled = cancelled;
  block->status = BLOCKSTAT_DONE;
  if (io == nullptr) {
    // no memory for the record: the transfer in place
    perform(&job);
    WorkIo none;
    take_over(ctx, &none, job);
    return block->status;
  }
  forget_expanded(io, block);
  if (io->queued - io->settled == kSlots) settle_until(ctx, io, io->settled + 1);
  Job& slot = io->jobs[io->queued % kSlots];
  slot = job;
  slot.io = io;
  slot.job.arg = &slot;
  ++io->queued;
  if (!io->deferred) exec_post(ctx, &slot.job);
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
      if (io->jobs[i % kSlots].block == block) {
        last = i + 1;
        break;
      }
    }
  }
  settle_until(ctx, io, last);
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

void work_io_defer_transfers(bool on) { g_deferred.store(on); }

void work_io_end(SortContext* ctx) {
  WorkIo* io = ctx->work_io;
  if (io == nullptr) return;
  settle_until(ctx, io, io->queued);
  ctx->work_io = nullptr;
  delete io;
}
