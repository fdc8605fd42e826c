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
//   kzr7ieod - end of input (also of records the caller put): the last input
//              buffer goes back on the free list, the sort's end of input
//              runs (kzr2eodc: in-memory sort, or the end of run generation
//              and the run index), every free buffer is turned into an
//              output buffer of block_size data bytes, and the first of them
//              is answered.
//   kzr5octl - runs once in state 3. It opens the current file of every
//              output group (or takes standard output), takes the sorted
//              output buffer by buffer (kzr7iblk) and hands each to every
//              group's block writer, ends with a call of byte count 0 (the
//              flush), closes the outputs, and empties the listed output
//              files that the output never reached (those that exist).
//              Where the output allows it, the writes go on behind the
//              filling of the next block (output_behind.cpp).
//
// Where the input allows it, each read but a file's first goes on while the
// sort takes the buffer before it (input_ahead.cpp).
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

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/line_search.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/helper_use.h"
#include "engine/core/index_phase.h"
#include "engine/core/input/input_ahead.h"
#include "engine/core/input/input_skip.h"
#include "engine/core/input/text_field_check.h"
#include "engine/core/output/output_behind.h"
#include "engine/core/output/output_files.h"
#include "engine/core/plugin_io/block_handover.h"
#include "engine/core/plugin_io/plugin_calls.h"
#include "platform/msgpump.h"

namespace {

// Reads one file into the sort. *buffer is the buffer the file reads into;
// it comes back as the buffer the next file takes over. With a read-ahead
// (input_ahead.h) every read but the first goes on while the sort takes
// the block before it. 0 or -1.
int read_one_file(SortContext* ctx, FileGroup* group, FileControlBlock* file, uint64_t index,
                  RunBlockDescriptor** buffer, InputAhead* ahead) {
  PluginAttributes* attr = &ctx->attributes;
  PluginEntryTable* plugin = group->entries;
  const bool standard = ctx->input_from_stdin == 1;
  if (open_input_file(ctx, group, file) != 0) return -1;
  RunBlockDescriptor* block = *buffer;
  file->io_block = block;
  block->input_file = file;
  file->record_counter = 0;
  const bool text = ctx->attributes.record_form == RECORD_FORM_TEXT;
  InputAhead* const moving = ahead != nullptr && plugin_calls_may_move(group) ? ahead : nullptr;
  // Every way out of the loop: a read still under way is dropped, and the
  // file's buffer is the sort's own again.
  const auto finish = [&] {
    if (moving != nullptr) block = input_ahead_finish(moving, file);
  };

  for (;;) {
    PluginResult got = input_ahead_pending(moving) ? input_ahead_take(moving, &block)
                                                   : plugin->kzrfread(attr, &group->info, file, group->status);
    if (got < 0) {
      finish();
      report_plugin_failure(ctx, RC_READ_FAILED, MSG_FILE_READ, plugin_file_name(file, "stdin"), group, true);
      if (!standard) plugin->kzrfclose(attr, file, group->status, &group->info);
      return -1;
    }
    // (a cancel seen while the read-ahead was waited for pumps no more)
    if (ctx->cancel_requested != 1) msgpump_once();
    if (ctx->cancel_requested == 1) {
      finish();
      return -1;
    }
    decide_output_bom(ctx, file, false);
    if (got == 0) break;

    file->blocks++;
    if (check_text_field_specs(ctx) != 0) {
      finish();
      return -1;
    }

    block->current = block->data_start;
    const bool skipping = ctx->per_input_values_given == 1 && file->skip_records > 0;
    if (skipping) {
      // UTF-16 lines are searched in 2-byte units at even offsets, so a
      // separator is never matched across two characters.
      const uint32_t unit = line_search::unit_of(attr);
      const uint64_t kept =
          skip_leading_records(ctx, file, block, records_in_buffer(ctx, block, unit), unit, &block->current);
      if (kept == 0) continue;  // the whole buffer is skipped
      if (!text) block->record_count = static_cast<uint32_t>(kept);
    }
    if (!text) {
      ctx->input_count += block->record_count;
      if (ctx->input_slots != nullptr) ctx->input_slots[index] += block->record_count;
    }

    if (moving != nullptr && !skipping) input_ahead_post(moving, ctx, group, file, block);
    RunBlockDescriptor* next = kzr7itnm(ctx, block);
    if (next == nullptr) {
      finish();
      if (!standard) plugin->kzrfclose(attr, file, group->status, &group->info);
      return -1;
    }
    if (input_ahead_pending(moving)) continue;  // the next block is on its way into the other buffer
    block = next;
    file->io_block = block;
    block->input_file = file;
  }

  finish();
  if (plugin->kzrfclose(attr, file, group->status, &group->info) < 0) {
    report_plugin_failure(ctx, RC_CLOSE_FAILED, MSG_FILE_CLOSE, plugin_file_name(file, "stdin"), group, false);
    return -1;
  }
  *buffer = block;
  return 0;
}

}  // namespace

RunBlockDescriptor* kzr7ieod(SortContext* ctx, RunBlockDescriptor* block) {
  if (block != nullptr) {
    block->state = BLOCK_FREE;
    block->next = nullptr;
    RunBlockDescriptor** tail = &ctx->free_blocks;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = block;
  }
  if (kzr2eodc(ctx) == -1) return nullptr;
  for (RunBlockDescriptor* b = ctx->free_blocks; b != nullptr; b = b->next) {
    b->buffer_end = b->data_start + ctx->block_size;
    b->state = BLOCK_FREE;
    b->io_state = BLOCK_FREE;
  }
  RunBlockDescriptor* first = ctx->free_blocks;
  if (first == nullptr) {
    msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr7ieod", 1);
    return nullptr;
  }
  ctx->free_blocks = first->next;
  first->next = nullptr;
  first->current = first->data_start;
  first->data_end = first->data_start;
  return first;
}

int kzr5ictl(SortContext* ctx) {
  RunBlockDescriptor* buffer = nullptr;
  uint64_t index = 0;
  InputAhead* ahead = nullptr;
  bool opened = false;
  for (FileGroup* g = ctx->input_groups; g != nullptr; g = g->next) {
    if (index >= ctx->input_group_count && index != 0) break;
    for (FileControlBlock* f = g->file; f != nullptr; f = f->next) {
      if (buffer == nullptr) buffer = f->io_block != nullptr ? f->io_block : ctx->input_block;
      if (buffer == nullptr) {
        input_ahead_close(ahead);
        msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr5ictl", 1);
        return -1;
      }
      if (!opened) {
        ahead = input_ahead_open(ctx, buffer);
        opened = true;
      }
      const int read = read_one_file(ctx, g, f, index, &buffer, ahead);
      if (read != 0) {
        input_ahead_close(ahead);
        return -1;
      }
      index++;
    }
  }
  input_ahead_close(ahead);
  if (buffer == nullptr) buffer = ctx->input_block;
  RunBlockDescriptor* out = kzr7ieod(ctx, buffer);
  if (out == nullptr) return -1;
  out->record_count = 0;
  ctx->output_block = out;
  return 0;
}

int kzr5octl(SortContext* ctx) {
  if (ctx->output_to_stdout == 1) {
    take_stdout_output(ctx);
  } else if (open_output_files(ctx) != 0) {
    return -1;
  }

  const int behind = output_behind_run(ctx);
  if (behind != 1) return behind == 0 ? close_output_files(ctx) : -1;

  RunBlockDescriptor* block = ctx->output_block;
  uint64_t bytes;
  do {
    block = kzr7iblk(ctx, block);
    if (block == nullptr) return -1;
    ctx->output_block = block;
    const uint32_t records = block->record_count;
    ctx->output_count += records;
    bytes = records != 0 ? static_cast<uint64_t>(block->data_end - block->data_start) : 0;
    if (write_to_output_groups(ctx, block, records, bytes) != 0) return -1;
  } while (bytes != 0);
  return close_output_files(ctx);
}
