// Input and output control of a sort whose records come from files or go
// to files.
//
// Routines:
//   kzr5ictl - runs once in state 1 (inside drvoopen). It walks the input
//              groups and their files in chain order, opens each file
//              through its group's plug-in (or takes standard input), reads
//              it buffer by buffer (the buffer passes from file to file),
//              decides the byte-order mark of the outputs at the first read
//              when DRAVO_UNICODEBOM follows the input, checks the text field
//              specifications, skips the leading records the caller asked
//              to skip, counts the records of fixed and variable files, and
//              hands each buffer to the sort's input phase (kzr7itnm). After
//              the last file it runs the end of input (kzr7ieod), whose first
//              output buffer becomes SortContext.output_block.
//   kzr5octl - runs once in state 3. It opens the current file of every
//              output group (or takes standard output), takes the sorted
//              output buffer by buffer (kzr7iblk) and hands each to every
//              group's block writer, ends with a call of byte count 0 (the
//              flush), closes the outputs, and empties the listed output
//              files that the output never reached (those that exist).
//
// One window message is pumped per input buffer read; a cancel then ends
// the input with -1 and no message. Plug-in failures are reported with the
// plug-in's own error text: open 32 (result 208), read 35 (200), close 34
// (210); the plug-in's detail code goes to the sub-error code on open and
// read failures. Files a failure leaves open are closed by the request end.
//
// Skipping, example: two inputs with skip counts 3 and 0, the first holding
// 2 records: its only buffer is counted (2 <= 3, 1 left to skip) and read
// again, the file ends, and nothing of it reaches the sort; the second file
// is read whole.
#include "engine/core/sort_control.h"

#include <cstring>

#include "common/msg.h"
#include "engine/api/request_codes.h"
#include "engine/api/result_codes.h"
#include "engine/api/sort_context.h"
#include "engine/api/text_field_check.h"
#include "engine/core/block_handover.h"
#include "platform/msgpump.h"

namespace {

constexpr int32_t kStdinHandle = 0;
constexpr int32_t kStdoutHandle = 1;

const char* path_of(const FileControlBlock* file, const char* standard) {
  if (file->std_stream != STD_STREAM_NONE || file->path == nullptr) return standard;
  return file->path;
}

void report_plugin(SortContext* ctx, int result, int msgno, const char* path, const FileGroup* group,
                   bool keep_detail) {
  const PluginStatusBlock* status = group->status;
  if (keep_detail && status != nullptr) ctx->header.sub_error_code = status->detail_code;
  msg_put(ctx, result, msgno, MSGLEVEL_ERROR, path, status != nullptr ? status->error_text : "");
}

// Byte-order mark kind an output of this code set gets.
uint8_t bom_kind_for(uint8_t code_set) {
  switch (code_set) {
    case CODESET_UCS2_LE:
      return BOM_UCS2_LE;
    case CODESET_UCS2_BE:
      return BOM_UCS2_BE;
    case CODESET_UTF8:
      return BOM_UTF8;
    default:
      return BOM_NONE;
  }
}

// The first read decides whether the outputs get a byte-order mark.
void decide_output_bom(SortContext* ctx, const FileControlBlock* file) {
  if (ctx->unicode_bom != UBOM_PENDING) return;
  if (file->input_bom_found != 1) {
    ctx->unicode_bom = UBOM_OUTPUTS_NONE;
    return;
  }
  ctx->unicode_bom = UBOM_OUTPUTS_GET;
  const uint8_t kind = bom_kind_for(ctx->attributes.code_set);
  for (FileGroup* g = ctx->output_group; g != nullptr; g = g->next) {
    FileControlBlock* f = g->file_list != nullptr ? g->file_list : g->file;
    for (; f != nullptr; f = f->next) f->output_bom_kind = kind;
  }
}

// Text records in a buffer: separators from the data start up to the end of
// data minus the separator length.
uint64_t count_lines(const SortContext* ctx, const uint8_t* from, const uint8_t* end) {
  const uint8_t* sep = ctx->attributes.separator;
  const uint64_t len = ctx->attributes.separator_length;
  if (len == 0 || sep == nullptr || end - from < static_cast<int64_t>(len)) return 0;
  uint64_t lines = 0;
  const uint8_t* last = end - len;
  for (const uint8_t* p = from; p <= last;) {
    if (*p == sep[0] && std::memcmp(p, sep, len) == 0) {
      lines++;
      p += len;
    } else {
      p++;
    }
  }
  return lines;
}

// Position past the first `skip` records of the buffer.
uint8_t* past_records(const SortContext* ctx, const RunBlockDescriptor* block, uint64_t skip) {
  uint8_t* p = block->data_start;
  const uint8_t* end = block->data_end;
  switch (ctx->attributes.record_form) {
    case RECORD_FORM_TEXT: {
      const uint8_t* sep = ctx->attributes.separator;
      const uint64_t len = ctx->attributes.separator_length;
      while (skip > 0 && p + len <= end) {
        if (*p == sep[0] && std::memcmp(p, sep, len) == 0) {
          p += len;
          skip--;
        } else {
          p++;
        }
      }
      return p;
    }
    case RECORD_FORM_VARIABLE:
      for (; skip > 0 && p + 4 <= end; skip--) {
        uint32_t length;
        std::memcpy(&length, p, 4);
        p += 4 + ((uint64_t{length} + 3) & ~uint64_t{3});
      }
      return p;
    default:
      return p + skip * ctx->record_length;
  }
}

// Reads one file into the sort. *buffer is the buffer the file reads into;
// it comes back as the buffer the next file takes over. 0 or -1.
int read_one_file(SortContext* ctx, FileGroup* group, FileControlBlock* file, uint64_t index,
                  RunBlockDescriptor** buffer) {
  PluginAttributes* attr = &ctx->attributes;
  PluginEntryTable* plugin = group->entries;
  const bool standard = ctx->input_from_stdin == 1;
  if (standard) {
    file->handle = kStdinHandle;
    file->std_stream = STD_STREAM_INPUT;
  } else if (plugin->kzrfopen(attr, group, file, group->status) < 0) {
    report_plugin(ctx, RC_OPEN_FAILED, MSG_FILE_OPEN, path_of(file, "stdin"), group, true);
    return -1;
  }
  RunBlockDescriptor* block = *buffer;
  file->io_block = block;
  block->input_file = file;
  file->record_counter = 0;
  const bool text = ctx->attributes.record_form == RECORD_FORM_TEXT;

  for (;;) {
    PluginResult got = plugin->kzrfread(attr, &group->info, file, group->status);
    if (got < 0) {
      report_plugin(ctx, RC_READ_FAILED, MSG_FILE_READ, path_of(file, "stdin"), group, true);
      if (!standard) plugin->kzrfclose(attr, file, group->status, &group->info);
      return -1;
    }
    msgpump_once();
    if (ctx->cancel_requested == 1) return -1;
    decide_output_bom(ctx, file);
    if (got == 0) break;

    file->blocks++;
    if (check_text_field_specs(ctx) != 0) return -1;

    block->current = block->data_start;
    if (ctx->per_input_values_given == 1 && file->skip_records > 0) {
      const uint64_t skip = file->skip_records;
      const uint64_t records = text ? count_lines(ctx, block->data_start, block->data_end) : block->record_count;
      if (records <= skip) {
        file->skip_records = static_cast<uint32_t>(skip - records);
        continue;  // the whole buffer is skipped
      }
      file->skip_records = 0;
      block->current = past_records(ctx, block, skip);
      if (!text) block->record_count = static_cast<uint32_t>(records - skip);
    }
    if (!text) {
      ctx->input_count += block->record_count;
      if (ctx->input_slots != nullptr) ctx->input_slots[index] += block->record_count;
    }

    RunBlockDescriptor* next = kzr7itnm(ctx, block);
    if (next == nullptr) {
      if (!standard) plugin->kzrfclose(attr, file, group->status, &group->info);
      return -1;
    }
    block = next;
    file->io_block = block;
    block->input_file = file;
  }

  if (plugin->kzrfclose(attr, file, group->status, &group->info) < 0) {
    report_plugin(ctx, RC_CLOSE_FAILED, MSG_FILE_CLOSE, path_of(file, "stdin"), group, false);
    return -1;
  }
  *buffer = block;
  return 0;
}

}  // namespace

int kzr5ictl(SortContext* ctx) {
  RunBlockDescriptor* buffer = nullptr;
  uint64_t index = 0;
  for (FileGroup* g = ctx->input_groups; g != nullptr; g = g->next) {
    if (index >= ctx->input_group_count && index != 0) break;
    for (FileControlBlock* f = g->file; f != nullptr; f = f->next) {
      if (buffer == nullptr) buffer = f->io_block != nullptr ? f->io_block : ctx->input_block;
      if (buffer == nullptr) {
        msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr5ictl", 1);
        return -1;
      }
      if (read_one_file(ctx, g, f, index, &buffer) != 0) return -1;
      index++;
    }
  }
  if (buffer == nullptr) buffer = ctx->input_block;
  RunBlockDescriptor* out = kzr7ieod(ctx, buffer);
  if (out == nullptr) return -1;
  out->record_count = 0;
  ctx->output_block = out;
  return 0;
}

int kzr5octl(SortContext* ctx) {
  PluginAttributes* attr = &ctx->attributes;
  const bool standard = ctx->output_to_stdout == 1;
  if (standard) {
    FileControlBlock* f = ctx->output_group->file;
    f->handle = kStdoutHandle;
    f->std_stream = STD_STREAM_OUTPUT;
  } else {
    for (FileGroup* g = ctx->output_group; g != nullptr; g = g->next) {
      if (g->entries->kzrfopen(attr, g, g->file, g->status) < 0) {
        report_plugin(ctx, RC_OPEN_FAILED, MSG_FILE_OPEN, path_of(g->file, "stdout"), g, true);
        return -1;
      }
    }
  }

  RunBlockDescriptor* block = ctx->output_block;
  uint64_t bytes;
  do {
    block = kzr7iblk(ctx, block);
    if (block == nullptr) return -1;
    ctx->output_block = block;
    const uint32_t records = block->record_count;
    ctx->output_count += records;
    bytes = records != 0 ? static_cast<uint64_t>(block->data_end - block->data_start) : 0;
    for (FileGroup* g = ctx->output_group; g != nullptr; g = g->next) {
      block->record_count = records;
      block->output_group = g;
      if (g->write_block(ctx, attr, g, block, static_cast<uint32_t>(bytes)) == -1) return -1;
    }
  } while (bytes != 0);

  if (standard) {
    FileGroup* g = ctx->output_group;
    if (g->entries->kzrfclose(attr, g->file, g->status, &g->info) < 0) {
      report_plugin(ctx, RC_CLOSE_FAILED, MSG_FILE_CLOSE, "stdout", g, false);
      return -1;
    }
    return 0;
  }
  for (FileGroup* g = ctx->output_group; g != nullptr; g = g->next) {
    if (g->entries->kzrfclose(attr, g->file, g->status, &g->info) < 0) {
      report_plugin(ctx, RC_CLOSE_FAILED, MSG_FILE_CLOSE, path_of(g->file, "stdout"), g, false);
      return -1;
    }
  }
  // Listed output files the output never reached: those that exist are
  // emptied by opening and closing them; missing ones are not created.
  for (FileGroup* g = ctx->output_group; g != nullptr; g = g->next) {
    for (FileControlBlock* f = g->file->next; f != nullptr; f = f->next) {
      if (f->not_found != 0) continue;
      if (g->entries->kzrfopen(attr, g, f, g->status) < 0) {
        report_plugin(ctx, RC_OPEN_FAILED, MSG_FILE_OPEN, path_of(f, "stdout"), g, false);
        return -1;
      }
      g->entries->kzrfclose(attr, f, g->status, &g->info);
    }
  }
  return 0;
}
