// Message set-up and file status checks of an extended request.
//
//   init_request_messages  level and console stream from DRVOPRIM_EX,
//                          message file from DRVOFILE_EX; marks the
//                          request's messages as set up (from here on the
//                          engine reports its own failures); probes whether
//                          the message file exists; refuses it when it is
//                          one of the request's input or output files (an
//                          output of the Btrieve file system, code 20, does
//                          not take part) or the DRAVO_USERATTR file, with
//                          message 28 naming the message file when it is
//                          new and the other file when it exists; then
//                          opens it for appending.
//   check_file_status      every status block first learns the context;
//                          every file of every input group is asked for its
//                          status (kzrfstat), then every file of every
//                          output group. A missing output is fine (it will
//                          be created). An output naming a folder becomes
//                          "<folder>/dravoout" when the group's own
//                          output-division flag is 1, else it is message
//                          173. Before every plug-in call for an output
//                          group's files the group's own division flag is
//                          lent to the shared status block, where the
//                          plug-in interface carries it.
//
// Failure answers of kzrfstat: -3 message 173 (result 202) with the
// plug-in's text; -2 for an input fails without a message, for an output is
// message 23 (result 50); -1 by the recorded system error: inputs 2 -> 27
// (result 215), 3 -> 79 (234), 206 -> 78 (233), others 173; outputs 5 as
// above, others 173.
#include "engine/api/extended_messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>

#include "common/env.h"
#include "common/msg.h"
#include "common/pool.h"
#include "engine/api/file_check.h"
#include "engine/api/file_system_table.h"
#include "engine/api/result_codes.h"
#include "engine/api/sort_context.h"
#include "platform/fileio.h"
#include "platform/oserror.h"

namespace {

constexpr int kMsgSameFile = 28;       // "Same file(%s) is specified."
constexpr int kRcSameFile = 205;
constexpr int kMsgNoFile = 27;         // "File(%s) does not exist."
constexpr int kRcNoFile = 215;
constexpr int kMsgTooLong = 78;        // "File path name(%s) is too long."
constexpr int kRcTooLong = 233;
constexpr int kMsgNotFolder = 79;      // "A path prefix component of %s is not a folder."
constexpr int kRcNotFolder = 234;
constexpr int kMsgNoAttributes = 173;  // "Attribute acquisition error of file(%s). (%s)"
constexpr int kRcNoAttributes = 202;
constexpr int kErrFileNotFound = 2;
constexpr int kErrPathNotFound = 3;
constexpr int kErrFolder = 5;
constexpr int kErrNameTooLong = 206;
constexpr int kLineFolderAgain = 150;
constexpr const char* kDefaultOutputName = "dravoout";

// 0 different, 1 the same (reported), -1 a name could not be resolved
// (reported by same_file_check).
int compare(SortContext* ctx, const char* message_file, bool message_file_new, const char* other) {
  if (other == nullptr) return 0;
  const int r = same_file_check(ctx, message_file, other);
  if (r < 0) return -1;
  if (r == 1) return 0;
  msg_put(ctx, kRcSameFile, kMsgSameFile, MSGLEVEL_ERROR, message_file_new ? message_file : other);
  return 1;
}

int compare_names(SortContext* ctx, const char* message_file, bool message_file_new, const NameList* names) {
  if (names == nullptr) return 0;
  for (uint32_t i = 0; i < names->count; ++i) {
    if (int r = compare(ctx, message_file, message_file_new, names->names[i]); r != 0) return r;
  }
  return 0;
}

int compare_request_files(SortContext* ctx, const char* name, bool is_new, const DRVOFILE_EX* file) {
  if (const DVINFILE_TBL* inputs = file->input_table) {
    for (uint32_t e = 0; e < inputs->entry_no; ++e) {
      if (int r = compare_names(ctx, name, is_new, inputs->entries[e].names); r != 0) return r;
    }
  }
  if (const DVOUTFILE_TBL* outputs = file->output_table) {
    for (uint32_t e = 0; e < outputs->entry_no; ++e) {
      const DVOUTFILE_ENTRY& entry = outputs->entries[e];
      if (entry.attr != nullptr && entry.attr->fs_code == FS_TYPE_BTRIEVE) continue;
      if (int r = compare_names(ctx, name, is_new, entry.names); r != 0) return r;
    }
  }
  return 0;
}

// The system error of a failed stat, and the message that names its cause.
void report_stat(SortContext* ctx, const FileGroup* group, const FileControlBlock* file) {
  const char* path = file->path != nullptr ? file->path : "";
  switch (file->os_error) {
    case kErrFileNotFound:
      msg_put(ctx, kRcNoFile, kMsgNoFile, MSGLEVEL_ERROR, path);
      break;
    case kErrPathNotFound:
      msg_put(ctx, kRcNotFolder, kMsgNotFolder, MSGLEVEL_ERROR, path);
      break;
    case kErrNameTooLong:
      msg_put(ctx, kRcTooLong, kMsgTooLong, MSGLEVEL_ERROR, path);
      break;
    default:
      msg_put(ctx, kRcNoAttributes, kMsgNoAttributes, MSGLEVEL_ERROR, path, group->status->error_text);
      break;
  }
}

PluginResult stat_file(SortContext* ctx, FileGroup* group, FileControlBlock* file) {
  // The status block is shared by every group on the library: it carries
  // this group's own division flag for this call.
  group->status->output_division = group->info.output_division;
  return group->entries->kzrfstat(&ctx->attributes, file, group->status);
}

int check_input(SortContext* ctx, FileGroup* group, FileControlBlock* file) {
  const PluginResult r = stat_file(ctx, group, file);
  if (r == PLUGIN_OK) return 0;
  if (r == PLUGIN_NO_MEMORY) return -1;
  if (r == PLUGIN_LIMIT_TOO_SMALL) {
    msg_put(ctx, kRcNoAttributes, kMsgNoAttributes, MSGLEVEL_ERROR, file->path, group->status->error_text);
    return -1;
  }
  report_stat(ctx, group, file);
  return -1;
}

// An output that names a folder: the default name inside it, written over
// a final separator rather than doubling it.
bool name_default_output(SortContext* ctx, FileControlBlock* file) {
  std::string folder = file->path;
  if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  const std::string path = folder + "/" + kDefaultOutputName;
  auto* copy = static_cast<char*>(pool_alloc(ctx, POOL_REQUEST, path.size() + 1));
  if (copy == nullptr) return false;
  std::memcpy(copy, path.c_str(), path.size() + 1);
  file->path = copy;
  return true;
}

int check_output(SortContext* ctx, FileGroup* group, FileControlBlock* file) {
  PluginResult r = stat_file(ctx, group, file);
  if (r == PLUGIN_OK) return 0;
  if (r == PLUGIN_NO_MEMORY) {
    msg_put(ctx, RC_NO_WORK_AREA, MSG_NO_WORK_AREA, MSGLEVEL_ERROR);
    return -1;
  }
  if (r == PLUGIN_ERROR && file->os_error == kErrFileNotFound) {
    file->not_found = 1;  // created when it is opened
    return 0;
  }
  if (r == PLUGIN_LIMIT_TOO_SMALL || file->os_error != kErrFolder || group->info.output_division != 1) {
    msg_put(ctx, kRcNoAttributes, kMsgNoAttributes, MSGLEVEL_ERROR, file->path, group->status->error_text);
    return -1;
  }
  if (!name_default_output(ctx, file)) return -1;
  r = stat_file(ctx, group, file);
  if (r == PLUGIN_OK) return 0;
  msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr5fchk", kLineFolderAgain);
  return -1;
}

}  // namespace

int init_request_messages(SortContext* ctx, const DRVOPRIM_EX* prim, const DRVOFILE_EX* file, uint32_t /*word*/) {
  const int stream = (prim->optionfunc & 0x80) != 0 ? 1 : 0;
  const char* message_file = file != nullptr ? file->message_file : nullptr;
  if (msg_init(ctx, message_file, prim->msglevel, stream, 0) != 0) return -1;
  msg_mark_file_requested(ctx);

  const char* name = msg_file_name(ctx);
  if (name == nullptr) return 0;

  // A message file that cannot be opened as an existing file is new.
  const int probe = file_open(name, O_RDONLY | O_CLOEXEC);
  const bool is_new = probe < 0;
  if (probe >= 0) file_close(probe);

  if (file != nullptr && compare_request_files(ctx, name, is_new, file) != 0) return -1;
  char* user_attributes = env_get(ctx, "DRAVO_USERATTR");
  if (user_attributes == ENV_NO_MEMORY) return -1;
  if (user_attributes != nullptr && compare(ctx, name, is_new, user_attributes) != 0) return -1;

  // msg_open_file drops the name when it fails: keep it for the message.
  const char* kept = name;
  if (msg_open_file(ctx) != 0) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(win_error_from_errno(errno, kept)));
    msg_put(ctx, RC_OPEN_FAILED, MSG_FILE_OPEN, MSGLEVEL_ERROR, kept, digits);
    return -1;
  }
  return 0;
}

int check_file_status(SortContext* ctx) {
  for (uint32_t slot = 0; slot < FS_SLOT_COUNT; ++slot) {
    if (ctx->plugin_status[slot] != nullptr) ctx->plugin_status[slot]->context = ctx;
  }
  if (!ctx->input_by_caller && !ctx->input_from_stdin) {
    for (FileGroup* group = ctx->input_groups; group != nullptr; group = group->next) {
      for (FileControlBlock* file = group->file; file != nullptr; file = file->next) {
        if (check_input(ctx, group, file) != 0) return -1;
      }
    }
  }
  if (!ctx->output_by_caller && !ctx->output_to_stdout) {
    for (FileGroup* group = ctx->output_group; group != nullptr; group = group->next) {
      for (FileControlBlock* file = group->file_list; file != nullptr; file = file->next) {
        if (check_output(ctx, group, file) != 0) return -1;
      }
    }
  }
  ctx->message_file_name = msg_file_name(ctx);
  return 0;
}
