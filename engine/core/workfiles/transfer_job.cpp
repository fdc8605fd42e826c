// One work-block transfer and its outcome: see transfer_job.h.
//
// A taken-over outcome is applied as the transfer made in place applies it:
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
// location full. EINTR repeats the call, and a short transfer goes on with
// the rest; any other error (EIO, EINVAL, EAGAIN, ...) is a read or write
// error. A read made while the output write-behind's barrier was open
// counts once the barrier closes, and neither it nor its failure shows
// when that write ended the request (helpers/outcome_barrier.h).
#include "engine/core/workfiles/transfer_job.h"

#include <cerrno>
#include <cstdio>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/outcome_barrier.h"
#include "platform/fileio.h"
#include "platform/oserror.h"

namespace {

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

}  // namespace

bool transfer_fails_request(const TransferJob& job) {
  if (!job.failed) return false;
  if (!job.write) return true;
  return !(job.error == ENOSPC || job.error == EDQUOT || job.error == EFBIG);
}

void transfer_move(void* arg) {
  TransferJob& job = *static_cast<TransferJob*>(arg);
  job.failed = false;
  job.skipped = false;
  job.error = 0;
  job.expanded = kNotExpanded;
  if (job.broken != nullptr && *job.broken) {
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
    if (job.broken != nullptr && transfer_fails_request(job)) *job.broken = true;
    return;
  }
}

void transfer_expand(void* arg) {
  TransferJob& job = *static_cast<TransferJob*>(arg);
  if (!job.write && job.expand && !job.failed && !job.skipped) {
    job.expanded = expand_block(job.shape, job.data, job.bytes);
  }
}

void transfer_perform(void* arg) {
  transfer_move(arg);
  transfer_expand(arg);
}

void transfer_take_over(SortContext* ctx, const TransferJob& job, bool not_done) {
  RunBlockDescriptor* block = job.block;
  WorkFileEntry* file = job.file;
  block->status = BLOCKSTAT_FAILED;
  if (not_done || job.skipped || barrier_failed(ctx, job.outcome)) return;
  if (!job.failed) {
    if (job.cancelled) return;  // done, but not counted
    block->status = BLOCKSTAT_DONE;
    if (job.write) {
      ++file->writes;
    } else {
      barrier_defer(ctx, job.outcome, count_read, file);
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
  // The failure's message comes after the write-behind's barrier, whose
  // write may end the request first.
  barrier_close(ctx);
  if (barrier_failed(ctx, job.outcome)) return;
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
