// The plug-in calls every phase shares: an input file opened, and the
// name and message of a plug-in call that failed.
//
// No kzr routine lives here:
//   open_input_file - an input file of the sort or the copy: standard
//              input, or opened by its group's plug-in;
//   plugin_file_name, report_plugin_failure - the name and the message of
//              a failed plug-in call (open 32 with result 208, read 35 with
//              200, close 34 with 210, the plug-in's own error text);
//   report_full_device_cause - after a failed write or close: message 81
//              at level 3 when the plug-in's answer shows a full device.
//   report_open_cause - after a failed open: message 30 at level 3 when
//              a COBOL file was refused for having no positions.
//   failure_is_cancel - a failure that a cancel brought gets no message.
#include "engine/core/plugin_io/plugin_calls.h"

#include <cerrno>
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "platform/msgpump.h"

namespace {

constexpr int32_t kStdinHandle = 0;

// The texts with which plug-ins report a full device: the system error
// number (Micro Focus) and the COBOL file status.
constexpr char kDiskFullNumber[] = "112";
constexpr char kCobolDiskFullStatus[] = "0x34";

bool same_text(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

}  // namespace

void report_full_device_cause(SortContext* ctx, const FileGroup* group, const FileControlBlock* file) {
  const PluginStatusBlock* status = group->status;
  if (status == nullptr) return;
  bool full = false;
  switch (status->type_code) {
    case FS_TYPE_MF_SEQUENTIAL:
    case FS_TYPE_MF_INDEXED:
    case FS_TYPE_MF_RELATIVE:
      full = (file != nullptr && file->disk_full == 1) || same_text(status->error_text, kDiskFullNumber);
      break;
    case FS_TYPE_COBOL_INDEXED:
    case FS_TYPE_COBOL_RELATIVE:
    case FS_TYPE_COBOL_SEQUENTIAL:
      full = same_text(status->error_text, kCobolDiskFullStatus);
      break;
    default:
      break;  // the native plug-in's own text says "DISK_FULL"
  }
  if (full) msg_put(ctx, 0, MSG_NO_SPACE, MSGLEVEL_SUMMARY);
}

void report_open_cause(SortContext* ctx, const FileGroup* group, const char* name) {
  const PluginStatusBlock* status = group->status;
  if (status == nullptr || status->detail_code != ESPIPE) return;
  switch (status->type_code) {
    case FS_TYPE_COBOL_INDEXED:
    case FS_TYPE_COBOL_RELATIVE:
    case FS_TYPE_COBOL_SEQUENTIAL:  // the session's code: a relative file's status may come under it
      msg_put(ctx, 0, MSG_BAD_ATTRIBUTE, MSGLEVEL_SUMMARY, name);
      break;
    default:
      break;
  }
}

const char* plugin_file_name(const FileControlBlock* file, const char* standard) {
  if (file->std_stream != STD_STREAM_NONE || file->path == nullptr) return standard;
  return file->path;
}

bool failure_is_cancel(SortContext* ctx) {
  msgpump_once();
  return ctx->cancel_requested == 1;
}

void report_plugin_failure(SortContext* ctx, int result, int msgno, const char* name, const FileGroup* group,
                           bool keep_detail) {
  if (failure_is_cancel(ctx)) return;
  const PluginStatusBlock* status = group->status;
  if (keep_detail && status != nullptr) ctx->header.sub_error_code = status->detail_code;
  msg_put(ctx, result, msgno, MSGLEVEL_ERROR, name, status != nullptr ? status->error_text : "");
  if (msgno == MSG_FILE_OPEN) report_open_cause(ctx, group, name);
}

int open_input_file(SortContext* ctx, FileGroup* group, FileControlBlock* file) {
  if (ctx->input_from_stdin == 1) {
    file->handle = kStdinHandle;
    file->std_stream = STD_STREAM_INPUT;
    return 0;
  }
  if (group->entries->kzrfopen(&ctx->attributes, group, file, group->status) < 0) {
    report_plugin_failure(ctx, RC_OPEN_FAILED, MSG_FILE_OPEN, plugin_file_name(file, "stdin"), group, true);
    return -1;
  }
  return 0;
}
