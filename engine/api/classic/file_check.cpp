// File status checks.
//
//   kzr5fchk                 after the plug-ins are bound: asks every input
//                            and output file for its status through its
//                            plug-in's kzrfstat and turns a failure into the
//                            message that names its cause (27 missing, 79 a
//                            path prefix that is not a folder, 78 too long,
//                            173 anything else; after 79, at level 3, the
//                            first folder on the way that does not exist,
//                            when that is the reason). An output that names a
//                            folder becomes "<folder>/dravoout" when the
//                            output-division flag allows it (message 29
//                            otherwise, and also when that name is again a
//                            folder). Then it probes the message file.
//   report_attribute_error,  the messages of a failed status request,
//   report_stat_error        shared with the extended checks.
//   name_default_output      "<folder>/dravoout" for an output folder.
#include "engine/api/classic/file_check.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "engine/api/setup/check_refusal.h"
#include "engine/context/sort_context.h"
#include "platform/fileio.h"
#include "platform/oserror.h"
#include "platform/paths.h"
#include "platform/protected_open.h"

namespace {

constexpr const char* kDefaultOutputName = "dravoout";

enum StatAnswer { STAT_OK, STAT_FOLDER, STAT_FAILED };

// Asks the plug-in about one file and reports a failure by its cause.
// A folder (error 5) is reported only when the caller does not take it.
StatAnswer stat_file(SortContext* ctx, FileGroup* group, FileControlBlock* file, bool folder_allowed) {
  group->status->context = ctx;
  PluginResult r = group->entries->kzrfstat(&ctx->attributes, file, group->status);
  if (r == PLUGIN_OK) return STAT_OK;
  if (r == PLUGIN_NO_MEMORY) return STAT_FAILED;
  if (r == PLUGIN_LIMIT_TOO_SMALL) {
    report_attribute_error(ctx, group, file->path != nullptr ? file->path : "");
    return STAT_FAILED;
  }
  if (file->os_error == OSERR_FOLDER && folder_allowed) return STAT_FOLDER;
  report_stat_error(ctx, group, file);
  return STAT_FAILED;
}

int check_output(SortContext* ctx, FileGroup* group, FileControlBlock* file) {
  StatAnswer answer = stat_file(ctx, group, file, true);
  if (answer == STAT_OK) return 0;
  if (answer == STAT_FAILED) return -1;
  if (group->info.output_division != 1) {
    msg_put(ctx, RC_BAD_FORMAT, MSG_BAD_FORMAT, MSGLEVEL_ERROR, file->path);
    return -1;
  }
  if (!name_default_output(ctx, file)) return -1;
  answer = stat_file(ctx, group, file, true);
  if (answer == STAT_OK) return 0;
  // The default name inside the folder is a folder again: there is no
  // second name to try.
  if (answer == STAT_FOLDER) msg_put(ctx, RC_BAD_FORMAT, MSG_BAD_FORMAT, MSGLEVEL_ERROR, file->path);
  return -1;
}

// After message 79 for `path`: when the reason is a folder on the way that
// does not exist (not one that is a file), a second line at level 3 names
// the first such folder (message 27), since "is not a folder" reads as if
// a file stood in the way.
void report_missing_folder(SortContext* ctx, const char* path) {
  const std::string text = path;
  for (size_t slash = text.find('/', 1); slash != std::string::npos; slash = text.find('/', slash + 1)) {
    if (text[slash - 1] == '/') continue;  // "a//b": one folder
    const std::string folder = text.substr(0, slash);
    struct stat st;
    if (file_stat(folder.c_str(), &st) != 0) {
      if (errno == ENOENT) msg_put(ctx, 0, MSG_NO_FILE, MSGLEVEL_SUMMARY, folder.c_str());
      return;
    }
    if (!S_ISDIR(st.st_mode)) return;  // a file in the way: message 79 says so
  }
}

// Probes the message file: it can be created or opened for reading and
// writing. message_file_new tells whether it neither existed nor could be
// made.
int probe_message_file(SortContext* ctx) {
  ctx->message_file_name = msg_file_name(ctx);
  if (ctx->message_file_name == nullptr) return 0;
  const char* name = ctx->message_file_name;
  // With the link rule of the message file's own open (a probe that
  // followed a planted link would create or open the planter's choice).
  int fd = file_open_protected(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) fd = file_open_protected(name, O_RDWR | O_CLOEXEC);
  if (fd >= 0) {
    file_close(fd);
    ctx->message_file_new = 0;
    return 0;
  }
  int err = win_error_from_errno(errno, name);
  switch (err) {
    case OSERR_FILE_NOT_FOUND:
      ctx->message_file_new = 1;
      return 0;
    case OSERR_PATH_NOT_FOUND:
      msg_put(ctx, RC_NOT_FOLDER, MSG_NOT_FOLDER, MSGLEVEL_ERROR, name);
      report_missing_folder(ctx, name);
      return -1;
    case OSERR_NAME_TOO_LONG:
      msg_put(ctx, RC_NAME_TOO_LONG, MSG_NAME_TOO_LONG, MSGLEVEL_ERROR, name);
      return -1;
    default:
      msg_put(ctx, RC_SYSTEM_CALL, MSG_SYSTEM_CALL, MSGLEVEL_ERROR, "CreateFile - messagefile", err);
      return -1;
  }
}

}  // namespace

void report_attribute_error(SortContext* ctx, const FileGroup* group, const char* path) {
  msg_put(ctx, RC_NO_ATTRIBUTES, MSG_ATTRIBUTE_ERROR, MSGLEVEL_ERROR, path, group->status->error_text);
}

void report_stat_error(SortContext* ctx, const FileGroup* group, const FileControlBlock* file) {
  const char* path = file->path != nullptr ? file->path : "";
  switch (file->os_error) {
    case OSERR_FILE_NOT_FOUND:
      msg_put(ctx, RC_NO_FILE, MSG_NO_FILE, MSGLEVEL_ERROR, path);
      break;
    case OSERR_PATH_NOT_FOUND:
      msg_put(ctx, RC_NOT_FOLDER, MSG_NOT_FOLDER, MSGLEVEL_ERROR, path);
      report_missing_folder(ctx, path);
      break;
    case OSERR_NAME_TOO_LONG:
      msg_put(ctx, RC_NAME_TOO_LONG, MSG_NAME_TOO_LONG, MSGLEVEL_ERROR, path);
      break;
    default:
      report_attribute_error(ctx, group, path);
      break;
  }
}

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

int kzr5fchk(SortContext* ctx) {
  if (!ctx->input_by_caller && !ctx->input_from_stdin) {
    FileGroup* group = ctx->input_groups;
    for (uint32_t g = 0; g < ctx->input_group_count && group != nullptr; ++g, group = group->next) {
      for (FileControlBlock* file = group->file; file != nullptr; file = file->next) {
        if (stat_file(ctx, group, file, false) != STAT_OK) return -1;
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
  return probe_message_file(ctx);
}
