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
#include "engine/api/extended/extended_messages.h"

#include <fcntl.h>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/api/classic/file_check.h"
#include "engine/api/classic/msg_setup.h"
#include "engine/context/file_system_table.h"
#include "engine/context/sort_context.h"
#include "platform/fileio.h"
#include "platform/protected_open.h"

namespace {

constexpr int kLineFolderAgain = 150;

// The extended request names the message file when it is new, the other
// file when the message file exists.
int compare(SortContext* ctx, MessageFileCheck* message_file, bool message_file_new, const char* other) {
  return same_as_message_file(ctx, message_file, other, message_file_new ? message_file->name : other);
}

int compare_names(SortContext* ctx, MessageFileCheck* message_file, bool message_file_new, const NameList* names) {
  if (names == nullptr) return 0;
  for (uint32_t i = 0; i < names->count; ++i) {
    if (int r = compare(ctx, message_file, message_file_new, names->names[i]); r != 0) return r;
  }
  return 0;
}

int compare_request_files(SortContext* ctx, const char* message_name, bool is_new, const DRVOFILE_EX* file) {
  MessageFileCheck check{message_name, {}, false};
  MessageFileCheck* name = &check;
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
    report_attribute_error(ctx, group, file->path);
    return -1;
  }
  report_stat_error(ctx, group, file);
  return -1;
}

int check_output(SortContext* ctx, FileGroup* group, FileControlBlock* file) {
  PluginResult r = stat_file(ctx, group, file);
  if (r == PLUGIN_OK) return 0;
  if (r == PLUGIN_NO_MEMORY) {
    msg_put(ctx, RC_NO_WORK_AREA, MSG_NO_WORK_AREA, MSGLEVEL_ERROR);
    return -1;
  }
  if (r == PLUGIN_ERROR && file->os_error == OSERR_FILE_NOT_FOUND) {
    file->not_found = 1;  // created when it is opened
    return 0;
  }
  if (r == PLUGIN_LIMIT_TOO_SMALL || file->os_error != OSERR_FOLDER || group->info.output_division != 1) {
    report_attribute_error(ctx, group, file->path);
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
  if (begin_request_messages(ctx, file != nullptr ? file->message_file : nullptr, prim->msglevel, prim->optionfunc) != 0)
    return -1;
  const char* name = msg_file_name(ctx);
  if (name == nullptr) return 0;

  // A message file that cannot be opened as an existing file is new. (The
  // probe keeps the message file's link rule and never waits on a FIFO.)
  const int probe = file_open_protected(name, O_RDONLY | O_CLOEXEC);
  const bool is_new = probe < 0;
  if (probe >= 0) file_close(probe);

  if (file != nullptr && compare_request_files(ctx, name, is_new, file) != 0) return -1;
  return finish_request_messages(ctx, name, is_new);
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
