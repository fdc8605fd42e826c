// The output files of the sort, copy and merge drivers, taken and closed
// one way for all three.
//
// No kzr routine lives here; the pieces, in the order a driver uses them:
//   take_stdout_output / write_stdout_mark - standard output as the output;
//              the copy and the merge then write the byte-order mark of
//              text in UTF-16 or UTF-8 at once (FF FE, FE FF, EF BB BF);
//   open_output_files - every group's current file opened by its plug-in;
//   decide_output_bom - at the first read: the outputs get the code set's
//              mark when the input had one (DRAVO_UNICODEBOM follows the
//              input);
//   write_to_output_groups - one buffer to every group's block writer;
//   close_output_files, close_output_file, empty_unreached_outputs - the
//              end: the current files closed, and the listed files the
//              output never reached emptied when they exist. The last of
//              these closes of a group carries group_end, on which a
//              plug-in that kept the group's closed files unnamed names
//              them all; so a failure of that close (message 34, result
//              210) fails the run, also where it empties a listed file,
//              and names the file of the list that could not take its
//              name where the plug-in marked one (naming_failed).
// A failed plug-in call is named and reported by plugin_io/plugin_calls.h.
#include "engine/core/output/output_files.h"

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/plugin_io/plugin_calls.h"
#include "platform/fileio.h"

namespace {

constexpr int32_t kStdoutHandle = 1;

uint8_t bom_kind_for(uint8_t code_set) {
  switch (code_set) {
    case CODESET_UCS2_LE: return BOM_UCS2_LE;
    case CODESET_UCS2_BE: return BOM_UCS2_BE;
    case CODESET_UTF8: return BOM_UTF8;
    default: return BOM_NONE;
  }
}

}  // namespace

void decide_output_bom(SortContext* ctx, const FileControlBlock* file, bool keep_stdout) {
  if (ctx->unicode_bom != UBOM_PENDING) return;
  if (file->input_bom_found != 1) {
    ctx->unicode_bom = UBOM_OUTPUTS_NONE;
    return;
  }
  ctx->unicode_bom = UBOM_OUTPUTS_GET;
  const uint8_t kind = bom_kind_for(ctx->attributes.code_set);
  for (FileGroup* g = ctx->output_group; g != nullptr; g = g->next) {
    for (FileControlBlock* f = g->file_list != nullptr ? g->file_list : g->file; f != nullptr; f = f->next) {
      if (keep_stdout && f->std_stream == STD_STREAM_OUTPUT) continue;
      f->output_bom_kind = kind;
    }
  }
}

void take_stdout_output(SortContext* ctx) {
  FileControlBlock* file = ctx->output_group->file;
  file->handle = kStdoutHandle;
  file->std_stream = STD_STREAM_OUTPUT;
}

int64_t write_stdout_mark(SortContext* ctx) {
  if (ctx->attributes.record_form != RECORD_FORM_TEXT) return 0;
  static const uint8_t kLe[] = {0xFF, 0xFE};
  static const uint8_t kBe[] = {0xFE, 0xFF};
  static const uint8_t kUtf8[] = {0xEF, 0xBB, 0xBF};
  const uint8_t* mark;
  size_t length;
  switch (ctx->attributes.code_set) {
    case CODESET_UCS2_LE: mark = kLe, length = 2; break;
    case CODESET_UCS2_BE: mark = kBe, length = 2; break;
    case CODESET_UTF8: mark = kUtf8, length = 3; break;
    default: return 0;
  }
  if (file_write_full(kStdoutHandle, mark, length, nullptr) < 0) {
    if (failure_is_cancel(ctx)) return -1;
    msg_put(ctx, RC_WRITE_FAILED, MSG_FILE_WRITE, MSGLEVEL_ERROR, "stdout",
            length == 2 ? "writing UCS2 control code" : "writing UTF8 control code");
    return -1;
  }
  return static_cast<int64_t>(length);
}

int open_output_files(SortContext* ctx) {
  for (FileGroup* g = ctx->output_group; g != nullptr; g = g->next) {
    if (g->entries->kzrfopen(&ctx->attributes, g, g->file, g->status) < 0) {
      report_plugin_failure(ctx, RC_OPEN_FAILED, MSG_FILE_OPEN, plugin_file_name(g->file, "stdout"), g, true);
      return -1;
    }
  }
  return 0;
}

int write_to_output_groups(SortContext* ctx, RunBlockDescriptor* block, uint32_t records, uint64_t bytes) {
  for (FileGroup* g = ctx->output_group; g != nullptr; g = g->next) {
    block->record_count = records;
    block->output_group = g;
    if (g->write_block(ctx, &ctx->attributes, g, block, static_cast<uint32_t>(bytes)) == -1) return -1;
  }
  return 0;
}

namespace {

// No file after `file` in its list exists: the end of the run closes no
// further file of the group.
bool last_to_close(const FileControlBlock* file) {
  for (const FileControlBlock* f = file->next; f != nullptr; f = f->next) {
    if (f->not_found == 0) return false;
  }
  return true;
}

// The name a failed group-end close reports: the file of the group's
// list that the plug-in marked as the one that could not take its name,
// else `name`, the file closed.
const char* close_failure_name(const FileGroup* group, const char* name) {
  for (const FileControlBlock* f = group->file_list != nullptr ? group->file_list : group->file; f != nullptr;
       f = f->next) {
    if (f->naming_failed != 0) return plugin_file_name(f, name);
  }
  return name;
}

}  // namespace

int close_output_file(SortContext* ctx, FileGroup* group, const char* name) {
  if (group->file->std_stream == STD_STREAM_NONE) group->file->group_end = last_to_close(group->file) ? 1 : 0;
  if (group->entries->kzrfclose(&ctx->attributes, group->file, group->status, &group->info) < 0) {
    report_plugin_failure(ctx, RC_CLOSE_FAILED, MSG_FILE_CLOSE, close_failure_name(group, name), group, false);
    report_full_device_cause(ctx, group, group->file);
    return -1;
  }
  return 0;
}

int empty_unreached_outputs(SortContext* ctx, FileGroup* group) {
  PluginAttributes* attr = &ctx->attributes;
  for (FileControlBlock* f = group->file->next; f != nullptr; f = f->next) {
    if (f->not_found != 0) continue;
    if (group->entries->kzrfopen(attr, group, f, group->status) < 0) {
      report_plugin_failure(ctx, RC_OPEN_FAILED, MSG_FILE_OPEN, plugin_file_name(f, "stdout"), group, false);
      return -1;
    }
    f->group_end = last_to_close(f) ? 1 : 0;
    if (group->entries->kzrfclose(attr, f, group->status, &group->info) < 0) {
      report_plugin_failure(ctx, RC_CLOSE_FAILED, MSG_FILE_CLOSE, close_failure_name(group, plugin_file_name(f, "stdout")),
                            group, false);
      return -1;
    }
  }
  return 0;
}

int close_output_files(SortContext* ctx) {
  if (ctx->output_to_stdout == 1) return close_output_file(ctx, ctx->output_group, "stdout");
  for (FileGroup* g = ctx->output_group; g != nullptr; g = g->next) {
    if (close_output_file(ctx, g, plugin_file_name(g->file, "stdout")) != 0) return -1;
  }
  for (FileGroup* g = ctx->output_group; g != nullptr; g = g->next) {
    if (empty_unreached_outputs(ctx, g) != 0) return -1;
  }
  return 0;
}
