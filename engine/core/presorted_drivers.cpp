// The drivers of a merge whose inputs are files, and what the merge's
// files need from the initialiser.
//
// Routines:
//   merge_open_files - the initialiser's part of a merge (inside drvoopen):
//              opens every output file of every group (or takes standard
//              output, writing the code set's byte-order mark first for
//              text), then every input file.
//   kzr5ioff - the merge_proc of a merge from files to files, run once by
//              the initialiser for the whole merge: it reads each input
//              block the merge asks for, runs the merge steps, writes every
//              delivered output block through every output group's
//              write_block, and at the end flushes and closes the outputs
//              and empties the listed output files the output never reached.
//   kzr5iofr - the merge_proc of a merge from files whose output the caller
//              takes: each drvomrge call hands out one record (DRVOREC
//              merged_record / merged_length), reading and stepping only
//              when the delivered block is used up.
//   the shared pieces of all four drivers: writing a delivered block to the
//              output groups, and the end of a merge into files.
//
// Reading an input block: the file's own block comes back (the merge names
// it) or, at the input's first read, a free block is taken. The block is
// read through the group's plug-in; one window message is pumped after each
// read (a cancel then ends the merge without a message); at the first read
// of the merge the byte-order-mark decision of the outputs is taken when
// DRAVO_UNICODEBOM follows the input (the native reader itself checks and
// skips an input's mark; the engine never drops input bytes). 0 bytes read
// end the input. Leading records to skip (per-input values) are stepped
// over, across blocks when a block holds fewer than are left to skip.
#include <cstring>

#include "common/msg.h"
#include "engine/api/request_codes.h"
#include "engine/api/result_codes.h"
#include "engine/api/sort_context.h"
#include "engine/api/text_field_check.h"
#include "engine/core/presorted_internal.h"
#include "engine/core/presorted_merge.h"
#include "platform/fileio.h"
#include "platform/msgpump.h"
#include "platform/sysinfo.h"

namespace {

constexpr int32_t kStdoutHandle = 1;
constexpr int kLineNoFreeBlock = 61;  // message 43 line: no free block left for an input
constexpr int kLineEmptyTooSoon = 62; // message 43 line: an empty output block while input is wanted

// Byte-order mark kind an output of this code set gets.
uint8_t bom_kind_for(uint8_t code_set) {
  switch (code_set) {
    case CODESET_UCS2_LE: return BOM_UCS2_LE;
    case CODESET_UCS2_BE: return BOM_UCS2_BE;
    case CODESET_UTF8: return BOM_UTF8;
    default: return BOM_NONE;
  }
}

// The first read decides whether the output files get a byte-order mark.
// Standard output with text records had its mark written when it was taken.
void decide_output_bom(SortContext* ctx, const FileControlBlock* file) {
  if (ctx->unicode_bom != UBOM_PENDING) return;
  if (file->input_bom_found != 1) {
    ctx->unicode_bom = UBOM_OUTPUTS_NONE;
    return;
  }
  ctx->unicode_bom = UBOM_OUTPUTS_GET;
  const uint8_t kind = bom_kind_for(ctx->attributes.code_set);
  const bool text = ctx->attributes.record_form == RECORD_FORM_TEXT;
  for (FileGroup* g = ctx->output_group; g != nullptr; g = g->next) {
    for (FileControlBlock* f = g->file_list != nullptr ? g->file_list : g->file; f != nullptr; f = f->next) {
      if (text && f->std_stream == STD_STREAM_OUTPUT) continue;
      f->output_bom_kind = kind;
    }
  }
}

// Text records in a block: the record separators from `from` up to `end`,
// searched in character units (2 bytes for UTF-16, at even offsets).
uint64_t count_lines(const SortContext* ctx, const uint8_t* from, const uint8_t* end) {
  const uint8_t* sep = ctx->attributes.separator;
  const uint64_t len = ctx->attributes.separator_length;
  if (len == 0 || sep == nullptr) return 0;
  const uint64_t unit = merge_text_unit(ctx);
  uint64_t lines = 0;
  for (const uint8_t* p = from; p + len <= end;) {
    if (*p == sep[0] && std::memcmp(p, sep, len) == 0) {
      lines++;
      p += len;
    } else {
      p += unit;
    }
  }
  return lines;
}

// Position past the first `skip` records of the block.
uint8_t* past_records(const SortContext* ctx, const RunBlockDescriptor* block, uint64_t skip) {
  uint8_t* p = block->data_start;
  const uint8_t* end = block->data_end;
  switch (ctx->attributes.record_form) {
    case RECORD_FORM_TEXT: {
      const uint8_t* sep = ctx->attributes.separator;
      const uint64_t len = ctx->attributes.separator_length;
      const uint64_t unit = merge_text_unit(ctx);
      while (skip > 0 && len != 0 && p + len <= end) {
        if (*p == sep[0] && std::memcmp(p, sep, len) == 0) {
          p += len;
          skip--;
        } else {
          p += unit;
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

const char* input_name(const SortContext* ctx, const FileControlBlock* file) {
  if (ctx->input_from_stdin == 1 || file->std_stream != STD_STREAM_NONE || file->path == nullptr) return "stdin";
  return file->path;
}

const char* output_name(const FileControlBlock* file) {
  if (file->std_stream != STD_STREAM_NONE || file->path == nullptr) return "stdout";
  return file->path;
}

void report_plugin(SortContext* ctx, int result, int msgno, const char* name, const FileGroup* group,
                   bool keep_detail) {
  const PluginStatusBlock* status = group->status;
  if (keep_detail && status != nullptr) ctx->header.sub_error_code = status->detail_code;
  msg_put(ctx, result, msgno, MSGLEVEL_ERROR, name, status != nullptr ? status->error_text : "");
}

// Reads the next block of the input the merge wants into MergeControl's
// input block (null when the input has ended). 0, or -1.
int read_input_block(SortContext* ctx, const char* who, bool decide_bom) {
  MergeControl* mc = ctx->merge_slots;
  const uint32_t k = mc->input_number;
  FileControlBlock* file = k < ctx->merge_input_count ? ctx->input_files[k] : nullptr;
  RunBlockDescriptor* block = mc->refill_block;
  if (block == nullptr) block = merge_take_free_block(ctx);
  if (file == nullptr || file->group == nullptr || block == nullptr) {
    msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, who, kLineNoFreeBlock);
    return -1;
  }
  FileGroup* group = file->group;
  PluginAttributes* attr = &ctx->attributes;
  const bool text = attr->record_form == RECORD_FORM_TEXT;
  block->input_number = k;
  block->input_file = file;
  file->io_block = block;

  for (;;) {
    block->current = block->data_start;
    const PluginResult got = group->entries->kzrfread(attr, &group->info, file, group->status);
    if (got < 0) {
      report_plugin(ctx, RC_READ_FAILED, MSG_FILE_READ, input_name(ctx, file), group, true);
      return -1;
    }
    if (msgpump_once() == 1 && ctx->cancel_requested == 1) return -1;
    if (decide_bom) decide_output_bom(ctx, file);
    if (got == 0) {
      mc->input_block = nullptr;
      return 0;
    }
    if (check_text_field_specs(ctx) != 0) return -1;
    mc->input_block = block;

    uint64_t skip = 0;
    if (ctx->per_input_values_given == 1 && file->skip_records > 0) {
      const uint64_t left = file->skip_records;
      const uint64_t records = text ? count_lines(ctx, block->data_start, block->data_end) : block->record_count;
      if (records <= left) {
        file->skip_records = static_cast<uint32_t>(left - records);
        continue;  // the whole block is skipped: read the next one into it
      }
      file->skip_records = 0;
      skip = left;
      block->record_count = static_cast<uint32_t>(records - left);
    }
    if (!text) {
      ctx->input_count += block->record_count;
      if (ctx->input_slots != nullptr) ctx->input_slots[k] += block->record_count;
    }
    file->blocks += 1;
    block->current = skip != 0 ? past_records(ctx, block, skip) : block->data_start;
    return 0;
  }
}

// Hands out the next record of the delivered block to the caller.
void hand_out(SortContext* ctx, RunBlockDescriptor* block) {
  DRVOREC* rec = ctx->request;
  uint8_t* p = block->current;
  uint64_t length;
  uint64_t step;
  switch (ctx->attributes.record_form) {
    case RECORD_FORM_VARIABLE: {
      uint32_t word;
      std::memcpy(&word, p, 4);
      rec->merged_record = p + 4;
      length = word;
      step = 4 + uint64_t{word};
      break;
    }
    case RECORD_FORM_TEXT:
      rec->merged_record = p;
      length = step = merge_line_length(ctx, p, block->data_end);
      break;
    default:
      rec->merged_record = p;
      length = step = ctx->output_record_length;
      break;
  }
  rec->merged_length = static_cast<uint32_t>(length);
  block->current += step;
  block->record_count -= 1;
  rec->get_count += 1;
  ctx->output_count += 1;
}

}  // namespace

// --- Shared by the drivers (presorted_internal.h) ----------------------------------

uint64_t merge_text_unit(const SortContext* ctx) {
  const uint8_t cs = ctx->attributes.code_set;
  return cs == CODESET_UCS2_LE || cs == CODESET_UCS2_BE ? 2 : 1;
}

uint64_t merge_line_length(const SortContext* ctx, const uint8_t* line, const uint8_t* end) {
  const uint8_t* sep = ctx->attributes.separator;
  const uint64_t len = ctx->attributes.separator_length;
  const uint64_t unit = merge_text_unit(ctx);
  if (len != 0 && sep != nullptr) {
    for (const uint8_t* p = line; p + len <= end; p += unit) {
      if (*p == sep[0] && std::memcmp(p, sep, len) == 0) return static_cast<uint64_t>(p - line) + len;
    }
  }
  return static_cast<uint64_t>(end - line);  // no separator before the end: the rest
}

RunBlockDescriptor* merge_take_free_block(SortContext* ctx) {
  RunBlockDescriptor* block = ctx->free_blocks;
  if (block == nullptr) return nullptr;
  ctx->free_blocks = block->next;
  block->next = nullptr;
  block->state = BLOCK_IN_USE;
  block->input_ended = 0;
  block->record_count = 0;
  block->current = block->data_start;
  block->data_end = block->data_start;
  return block;
}

int merge_write_delivered(SortContext* ctx, RunBlockDescriptor* block) {
  const uint32_t records = block->record_count;
  const uint64_t bytes = static_cast<uint64_t>(block->data_end - block->data_start);
  ctx->output_count += records;
  const uint32_t saved = ctx->selection_max_position;
  ctx->selection_max_position = ctx->out_selection_max_position;
  int result = 0;
  for (FileGroup* g = ctx->output_group; g != nullptr; g = g->next) {
    block->record_count = records;
    block->output_group = g;
    if (g->write_block(ctx, &ctx->attributes, g, block, static_cast<uint32_t>(bytes)) == -1) {
      result = -1;
      break;
    }
  }
  ctx->selection_max_position = saved;
  return result;
}

void merge_report_end_time(SortContext* ctx) {
  const uint64_t now = clock_monotonic_ns();
  const uint64_t seconds = now > ctx->copy_merge_setup_ns ? (now - ctx->copy_merge_setup_ns) / 1000000000ull : 0;
  const uint64_t minutes = seconds / 60;
  msg_put(ctx, 0, MSG_PHASE_TIME, MSGLEVEL_DEBUG, 4, static_cast<int>(minutes),
          static_cast<int>(seconds - 60 * minutes));
}

int merge_finish_files(SortContext* ctx, RunBlockDescriptor* last) {
  PluginAttributes* attr = &ctx->attributes;
  ctx->state = STATE_COMPLETE;
  for (FileGroup* g = ctx->output_group; g != nullptr; g = g->next) {
    last->output_group = g;
    if (g->write_block(ctx, attr, g, last, 0) == -1) return -1;
  }
  merge_report_end_time(ctx);

  if (ctx->output_to_stdout == 1) {
    FileGroup* g = ctx->output_group;
    if (g->entries->kzrfclose(attr, g->file, g->status, &g->info) < 0) {
      report_plugin(ctx, RC_CLOSE_FAILED, MSG_FILE_CLOSE, "stdout", g, false);
      return -1;
    }
    return 1;
  }
  for (FileGroup* g = ctx->output_group; g != nullptr; g = g->next) {
    if (g->entries->kzrfclose(attr, g->file, g->status, &g->info) < 0) {
      report_plugin(ctx, RC_CLOSE_FAILED, MSG_FILE_CLOSE, output_name(g->file), g, false);
      return -1;
    }
    // Listed files the output never reached: those that exist are emptied
    // by opening and closing them; missing ones are not created.
    for (FileControlBlock* f = g->file->next; f != nullptr; f = f->next) {
      if (f->not_found != 0) continue;
      if (g->entries->kzrfopen(attr, g, f, g->status) < 0) {
        report_plugin(ctx, RC_OPEN_FAILED, MSG_FILE_OPEN, output_name(f), g, false);
        return -1;
      }
      g->entries->kzrfclose(attr, f, g->status, &g->info);
    }
  }
  return 1;
}

// --- The initialiser's part ----------------------------------------------------------

int merge_open_files(SortContext* ctx) {
  PluginAttributes* attr = &ctx->attributes;
  if (!ctx->output_by_caller) {
    if (ctx->output_to_stdout != 1) {
      for (FileGroup* g = ctx->output_group; g != nullptr; g = g->next) {
        if (g->entries->kzrfopen(attr, g, g->file, g->status) < 0) {
          report_plugin(ctx, RC_OPEN_FAILED, MSG_FILE_OPEN, output_name(g->file), g, true);
          return -1;
        }
      }
    } else {
      FileControlBlock* f = ctx->output_group->file;
      f->handle = kStdoutHandle;
      f->std_stream = STD_STREAM_OUTPUT;
      if (attr->record_form == RECORD_FORM_TEXT) {
        static const uint8_t kLe[] = {0xFF, 0xFE};
        static const uint8_t kBe[] = {0xFE, 0xFF};
        static const uint8_t kUtf8[] = {0xEF, 0xBB, 0xBF};
        const uint8_t* mark = nullptr;
        size_t length = 0;
        if (attr->code_set == CODESET_UCS2_LE) mark = kLe, length = 2;
        if (attr->code_set == CODESET_UCS2_BE) mark = kBe, length = 2;
        if (attr->code_set == CODESET_UTF8) mark = kUtf8, length = 3;
        size_t done = 0;
        if (mark != nullptr && file_write_full(kStdoutHandle, mark, length, &done) < 0) {
          msg_put(ctx, RC_WRITE_FAILED, MSG_FILE_WRITE, MSGLEVEL_ERROR, "stdout",
                  length == 2 ? "writing UCS2 control code" : "writing UTF8 control code");
          return -1;
        }
        f->bytes_written += done;
      }
    }
  }
  if (!ctx->input_by_caller) {
    uint32_t g = 0;
    for (FileGroup* group = ctx->input_groups; group != nullptr && g < ctx->input_group_count;
         group = group->next, ++g) {
      for (FileControlBlock* f = group->file; f != nullptr; f = f->next) {
        if (f->std_stream != STD_STREAM_NONE) continue;
        if (group->entries->kzrfopen(attr, group, f, group->status) < 0) {
          report_plugin(ctx, RC_OPEN_FAILED, MSG_FILE_OPEN, input_name(ctx, f), group, true);
          return -1;
        }
      }
    }
  }
  return 0;
}

// --- Drivers -------------------------------------------------------------------------

int kzr5ioff(SortContext* ctx) {
  MergeControl* mc = ctx->merge_slots;
  for (;;) {
    if (mc->input_wanted == 1) {
      if (read_input_block(ctx, "kzr5ioff", true) != 0) return -1;
    } else {
      mc->input_block = nullptr;
    }
    mc->output_given_back = mc->output_delivered;
    if (ctx->merge_step_proc(ctx) != 0) return -1;
    RunBlockDescriptor* out = mc->output_delivered;
    if (out == nullptr) continue;
    if (out->record_count != 0) {
      if (merge_write_delivered(ctx, out) != 0) return -1;
      continue;
    }
    if (mc->input_wanted == 1) {
      msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr5ioff", kLineEmptyTooSoon);
      return -1;
    }
    return merge_finish_files(ctx, out);
  }
}

int kzr5iofr(SortContext* ctx) {
  MergeControl* mc = ctx->merge_slots;
  DRVOREC* rec = ctx->request;
  RunBlockDescriptor* out = mc->output_delivered;
  if (out != nullptr && out->record_count != 0) {
    hand_out(ctx, out);
    return 0;
  }
  for (;;) {
    mc->output_given_back = mc->output_delivered;
    if (mc->input_wanted == 1) {
      if (read_input_block(ctx, "kzr5iofr", false) != 0) return -1;
    } else {
      mc->input_block = nullptr;
    }
    if (ctx->merge_step_proc(ctx) != 0) return -1;
    out = mc->output_delivered;
    if (out == nullptr) continue;
    if (out->record_count != 0) {
      out->current = out->data_start;
      hand_out(ctx, out);
      return 0;
    }
    if (mc->input_wanted == 1) {
      msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr5iofr", kLineEmptyTooSoon);
      return -1;
    }
    rec->merged_record = nullptr;
    rec->merged_length = 0;
    ctx->state = STATE_COMPLETE;
    merge_report_end_time(ctx);
    return 1;
  }
}
