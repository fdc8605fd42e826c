// Writing an output group's block into its files: kzr3fdivide.
//
// kzr3fdivide is the only caller of a plug-in's write entry point. It
// writes the I/O block of the group's current file (data start to end of
// data) and, when that file cannot take everything, goes on in the next
// file of the group's output list (divided output):
//   - a full device (the plug-in sets the file's disk-full flag; it has
//     written the whole records that fitted and moved the block's data
//     start past them): the file is closed, the next file takes over the
//     I/O block and carry-over area and is opened, and the rest of the
//     block is written there; the records not written move from the full
//     file's record total to the new file's;
//   - a reached record-count or byte-size limit (the plug-in sets the
//     file's limit-reached flag and writes the records the limit allows):
//     the file is closed, the data start moves past what was written, and
//     the next file goes on with the rest; the full file's record total
//     becomes the records the plug-in wrote into it.
// A list with no next file ends the request: message 81 for a full device,
// 157 for a reached limit. The block's data start and end of data are put
// back as they were, whatever the plug-in did to them, so the engine's
// output block can go on to the next group unchanged.
//
// Worked example: record-count limit 10, files A, B, C, a block of 25
// records: the write to A takes 10 (limit reached, data left): A closed,
// data start + 10 records, B opened with a total of 15; the write to B
// takes 10: B closed, C opened with 5; the write to C takes the last 5 and
// its limit is not reached: done. Files of 10, 10 and 5 records.
// A limit reached exactly at the end of a block is found on the next
// block: the write to the full file places nothing and sets the flag
// again, and the switch happens then.
//
// The group's own output-division flag (RecordInfo.output_division) is
// copied into the shared status block before every plug-in call for the
// group's files, since the status block serves every group on the same
// library. One window message is pumped after each write call; a cancel
// seen then ends the writing with -1 and no message. A write that failed
// because of a cancel (plugin_calls.h: failure_is_cancel) is not reported
// either: the file is abandoned and closed with the request.
#include "engine/core/output/output_divide.h"

#include <cstdint>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/sort_context.h"
#include "engine/core/output/output_write.h"
#include "engine/core/plugin_io/plugin_calls.h"
#include "platform/msgpump.h"

namespace {

// The plug-in's status block is shared by every group on its library; the
// division flag it carries must be this group's.
inline void share_division_flag(FileGroup* group) { group->status->output_division = group->info.output_division; }

int open_file(SortContext* ctx, PluginAttributes* attr, FileGroup* group, FileControlBlock* file) {
  share_division_flag(group);
  if (group->entries->kzrfopen(attr, group, file, group->status) >= 0) return 0;
  ctx->header.sub_error_code = group->status->detail_code;
  msg_put(ctx, RC_OPEN_FAILED, MSG_FILE_OPEN, MSGLEVEL_ERROR, file->path, group->status->error_text);
  report_open_cause(ctx, group, file->path);
  return -1;
}

int close_file(SortContext* ctx, PluginAttributes* attr, FileGroup* group, FileControlBlock* file) {
  share_division_flag(group);
  if (group->entries->kzrfclose(attr, file, group->status, &group->info) >= 0) return 0;
  ctx->header.sub_error_code = group->status->detail_code;
  msg_put(ctx, RC_CLOSE_FAILED, MSG_FILE_CLOSE, MSGLEVEL_ERROR, file->path, group->status->error_text);
  report_full_device_cause(ctx, group, file);
  return -1;
}

// The next file of the list becomes the group's current file and takes
// over the I/O block and the carry-over area.
inline void hand_over(FileGroup* group, FileControlBlock* from, FileControlBlock* to) {
  to->io_block = from->io_block;
  to->carry_over = from->carry_over;
  group->file = to;
}

// A write answered below 0: report it. Always -1.
int report_write_failure(SortContext* ctx, PluginAttributes* attr, FileGroup* group, FileControlBlock* file,
                         PluginResult answer) {
  if (answer == PLUGIN_NO_MEMORY) {
    msg_put(ctx, RC_WRITE_FAILED, MSG_SIZE_UNSUPPORTED, MSGLEVEL_ERROR);
    return -1;
  }
  if (answer == PLUGIN_LIMIT_TOO_SMALL) {
    msg_put(ctx, RC_WRITE_FAILED, MSG_BAD_LIMIT, MSGLEVEL_ERROR);
    return -1;
  }
  if (failure_is_cancel(ctx)) {
    file->discard_output = 1;
    return -1;
  }
  if (ctx->output_to_stdout == 1) {
    msg_put(ctx, RC_WRITE_FAILED, MSG_FILE_WRITE, MSGLEVEL_ERROR, "stdout", group->status->error_text);
    return -1;
  }
  const int32_t detail = group->status->detail_code;
  msg_put(ctx, RC_WRITE_FAILED, MSG_FILE_WRITE, MSGLEVEL_ERROR, file->path, group->status->error_text);
  report_full_device_cause(ctx, group, file);
  file->discard_output = 1;  // a file that lost a write is never put in its target's place
  close_file(ctx, attr, group, file);  // a failed close is reported as well
  ctx->header.sub_error_code = detail;  // the write's detail code is the one that tells
  return -1;
}

}  // namespace

DivideWrite fdivide_begin(FileGroup* group) {
  FileControlBlock* file = group->file;
  RunBlockDescriptor* const io = file->io_block;
  DivideWrite w{file, io->data_start, io->data_end, io->data_end - io->data_start};
  file->blocks += 1;
  share_division_flag(group);
  return w;
}

PluginResult fdivide_plugin_write(PluginAttributes* attr, FileGroup* group, FileControlBlock* file) {
  return group->entries->kzrfwrite(attr, &group->info, file, group->status);
}

int32_t fdivide_finish(SortContext* ctx, PluginAttributes* attr, FileGroup* group, const DivideWrite& first,
                       PluginResult written) {
  FileControlBlock* file = first.file;
  RunBlockDescriptor* const io = file->io_block;
  const bool limited = group->info.record_limit != 0 || group->info.size_limit != 0;
  int64_t bytes = first.bytes;

  int32_t result;
  for (;;) {
    if (written < 0) {
      result = report_write_failure(ctx, attr, group, file, written);
      break;
    }
    if (msgpump_once() == 1 && ctx->cancel_requested == 1) {
      result = -1;
      break;
    }
    result = written;
    const bool all_written = written == bytes;

    if (ctx->output_to_stdout == 1) {
      // Standard output has no next file: what a full device kept out is
      // lost, which must not pass as success.
      if (file->disk_full == 1 && !all_written) {
        msg_put(ctx, RC_WRITE_FAILED, MSG_NO_SPACE, MSGLEVEL_ERROR);
        result = -1;
      }
      break;
    }

    if (file->disk_full == 1) {
      FileControlBlock* next = file->next;
      if (next == nullptr) {
        msg_put(ctx, RC_WRITE_FAILED, MSG_NO_SPACE, MSGLEVEL_ERROR);
        result = -1;
        break;
      }
      if (close_file(ctx, attr, group, file) != 0) {
        result = -1;
        break;
      }
      hand_over(group, file, next);
      if (open_file(ctx, attr, group, next) != 0) {
        result = -1;
        break;
      }
      if (!all_written) {
        // The plug-in moved the data start past what it wrote and left
        // the block's record count at the records still to write.
        if (limited)
          msg_put(ctx, 0, MSG_FILE_WRITE, MSGLEVEL_ERROR, file->path, "No space left on the device");
        const uint64_t left = io->record_count;
        file->records_counted = file->records_counted > left ? file->records_counted - left : 0;
        next->records_counted += left;
      }
      file = next;
    } else {
      if (file->limit_reached != 1 || all_written) break;

      // The limit was reached with data left: the rest goes to the next file.
      if (close_file(ctx, attr, group, file) != 0) {
        result = -1;
        break;
      }
      io->data_start += written;
      FileControlBlock* next = file->next;
      if (next == nullptr) {
        msg_put(ctx, RC_WRITE_FAILED, MSG_NO_NEXT_FILE, MSGLEVEL_ERROR, file->path);
        result = -1;
        break;
      }
      hand_over(group, file, next);
      file->records_counted = file->records_written;
      next->records_counted = io->record_count;
      if (open_file(ctx, attr, group, next) != 0) {
        result = -1;
        break;
      }
      file = next;
    }
    // The next write, in the file that took over.
    bytes = io->data_end - io->data_start;
    file->blocks += 1;
    share_division_flag(group);
    written = fdivide_plugin_write(attr, group, file);
  }
  io->data_start = first.saved_start;
  io->data_end = first.saved_end;
  return result;
}

void fdivide_abandon(SortContext* ctx, PluginAttributes* attr, FileGroup* group, const DivideWrite& first,
                     PluginResult written) {
  if (written < 0) report_write_failure(ctx, attr, group, first.file, written);
  RunBlockDescriptor* const io = first.file->io_block;
  io->data_start = first.saved_start;
  io->data_end = first.saved_end;
}

int32_t kzr3fdivide(SortContext* ctx, PluginAttributes* attr, FileGroup* group) {
  const DivideWrite first = fdivide_begin(group);
  return fdivide_finish(ctx, attr, group, first, fdivide_plugin_write(attr, group, first.file));
}
