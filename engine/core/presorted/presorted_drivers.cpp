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
#include "common/msgnum.h"
#include "engine/context/line_search.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/phase_time.h"
#include "engine/core/input/input_skip.h"
#include "engine/core/input/text_field_check.h"
#include "engine/core/output/output_files.h"
#include "engine/core/plugin_io/plugin_calls.h"
#include "engine/core/presorted/presorted_internal.h"
#include "engine/core/presorted/presorted_merge.h"
#include "platform/msgpump.h"

namespace {

const char* input_name(const SortContext* ctx, const FileControlBlock* file) {
  if (ctx->input_from_stdin == 1 || file->std_stream != STD_STREAM_NONE || file->path == nullptr) return "stdin";
  return file->path;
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
    msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, who, kMergeLineNoFreeBlock);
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
      report_plugin_failure(ctx, RC_READ_FAILED, MSG_FILE_READ, input_name(ctx, file), group, true);
      return -1;
    }
    if (msgpump_once() == 1 && ctx->cancel_requested == 1) return -1;
    if (decide_bom) decide_output_bom(ctx, file, text);
    if (got == 0) {
      mc->input_block = nullptr;
      return 0;
    }
    if (check_text_field_specs(ctx) != 0) return -1;
    mc->input_block = block;

    block->current = block->data_start;
    if (ctx->per_input_values_given == 1 && file->skip_records > 0) {
      const uint32_t unit = line_search::unit_of(attr);
      const uint64_t kept =
          skip_leading_records(ctx, file, block, records_in_buffer(ctx, block, unit), unit, &block->current);
      if (kept == 0) continue;  // the whole block is skipped: read the next one into it
      block->record_count = static_cast<uint32_t>(kept);
    }
    if (!text) {
      ctx->input_count += block->record_count;
      if (ctx->input_slots != nullptr) ctx->input_slots[k] += block->record_count;
    }
    file->blocks += 1;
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

uint64_t merge_line_length(const SortContext* ctx, const uint8_t* line, const uint8_t* end) {
  const PluginAttributes* attr = &ctx->attributes;
  const uint8_t* sep = line_search::find(line, end, attr->separator, attr->separator_length, line_search::unit_of(attr));
  if (sep == nullptr) return static_cast<uint64_t>(end - line);  // no separator before the end: the rest
  return static_cast<uint64_t>(sep - line) + attr->separator_length;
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
  const int result = write_to_output_groups(ctx, block, records, bytes);
  ctx->selection_max_position = saved;
  return result;
}

void merge_report_end_time(SortContext* ctx) { report_phase_time(ctx, 4, ctx->copy_merge_setup_ns); }

int merge_finish_files(SortContext* ctx, RunBlockDescriptor* last) {
  PluginAttributes* attr = &ctx->attributes;
  ctx->state = STATE_COMPLETE;
  for (FileGroup* g = ctx->output_group; g != nullptr; g = g->next) {
    last->output_group = g;
    if (g->write_block(ctx, attr, g, last, 0) == -1) return -1;
  }
  merge_report_end_time(ctx);

  if (ctx->output_to_stdout == 1) return close_output_file(ctx, ctx->output_group, "stdout") != 0 ? -1 : 1;
  // Each group's listed files are emptied right after its own close.
  for (FileGroup* g = ctx->output_group; g != nullptr; g = g->next) {
    if (close_output_file(ctx, g, plugin_file_name(g->file, "stdout")) != 0) return -1;
    if (empty_unreached_outputs(ctx, g) != 0) return -1;
  }
  return 1;
}

// --- The initialiser's part ----------------------------------------------------------

int merge_open_files(SortContext* ctx) {
  PluginAttributes* attr = &ctx->attributes;
  if (!ctx->output_by_caller) {
    if (ctx->output_to_stdout != 1) {
      if (open_output_files(ctx) != 0) return -1;
    } else {
      take_stdout_output(ctx);
      const int64_t mark = write_stdout_mark(ctx);
      if (mark < 0) return -1;
      ctx->output_group->file->bytes_written += static_cast<uint64_t>(mark);
    }
  }
  if (!ctx->input_by_caller) {
    uint32_t g = 0;
    for (FileGroup* group = ctx->input_groups; group != nullptr && g < ctx->input_group_count;
         group = group->next, ++g) {
      for (FileControlBlock* f = group->file; f != nullptr; f = f->next) {
        if (f->std_stream != STD_STREAM_NONE) continue;
        if (group->entries->kzrfopen(attr, group, f, group->status) < 0) {
          report_plugin_failure(ctx, RC_OPEN_FAILED, MSG_FILE_OPEN, input_name(ctx, f), group, true);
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
      msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr5ioff", kMergeLineEmptyTooSoon);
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
      msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr5iofr", kMergeLineEmptyTooSoon);
      return -1;
    }
    rec->merged_record = nullptr;
    rec->merged_length = 0;
    ctx->state = STATE_COMPLETE;
    merge_report_end_time(ctx);
    return 1;
  }
}
