// The copy function's driver.
//
// Routine:
//   kzr5cpcl - runs once per copy request, inside drvoopen, after kzr1cprg.
//              In order:
//                1. the outputs: the current file of every output group is
//                   opened through its plug-in; standard output is taken as
//                   it is, and for text in UTF-16 or UTF-8 it gets the code
//                   set's byte-order mark at once (FF FE, FE FF, EF BB BF);
//                2. every input file in group and chain order (numbered i
//                   from 0 for SortContext.input_slots): opened (standard
//                   input is taken as it is), read buffer by buffer through
//                   its plug-in, each buffer passed on by one of the paths
//                   below, closed;
//                3. the record path's last output buffer, if it holds
//                   records, is written;
//                4. every output group's writer is called with 0 bytes
//                   (the end of the output), the outputs are closed, and
//                   the listed output files the copy never reached are
//                   emptied when they exist (missing ones are not created).
//
// After every read one window message is pumped (a cancel then ends the
// copy with -1 and no message), the byte-order mark of the outputs is
// decided at the first read when DRAVO_UNICODEBOM follows the input (the
// reader has dropped a real mark and says so in
// FileControlBlock.input_bom_found; the copy itself reads nothing, so data
// that only looks like the start of a mark stays data), and the text field
// check runs once. The leading records the caller asked to skip are stepped
// over: a buffer with no more records than are left to skip is dropped
// whole.
//
// Block paths (no input-side selection, no reconstruction; an output
// group's own selection is applied by its writer):
//   fixed and text  the buffer the plug-in filled is written as it stands
//                   (skipped records are left out by moving its data start
//                   for the write). Text records are counted by their
//                   separators (UTF-16: in 2-byte units at even offsets),
//                   fixed ones by the plug-in's count.
//   variable        the records are repacked into the output buffer without
//                   the input buffer's padding, then written.
//   Every record read (and not skipped) counts in SortContext.input_count
//   and its input's slot; SortContext.output_count follows the input count.
// Record path (input-side selection or reconstruction): kzr4copy moves the
// records into the output buffer; each full output buffer adds its records
// to SortContext.output_count and is written; a buffer not full at the end
// of a file is continued by the next file.
//
// Writing a buffer: for every output group in chain order, the buffer's
// record count and output group are set again (a writer may change the
// count) and the group's writer takes its data start to end of data.
//
// Failures: open 32 (result 208), read 35 (200), close 34 (210) with the
// plug-in's error text; the plug-in's detail code goes to the sub-error
// code on open and read failures; a byte-order mark that cannot be written
// to standard output is message 36 (201). Files a failure leaves open are
// closed by the request end.
//
// Example (fixed 80-byte records, inputs of 2 and 3 records, one output
// file): each input is one read of one buffer; the counts become 2, then 5;
// each buffer is written as it was read; the output file holds the 5
// records in input order, and the request end reports 2 and 3 records per
// input, 5 in and 5 out.
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/line_search.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/copy/copy_function.h"
#include "engine/core/input/input_skip.h"
#include "engine/core/input/text_field_check.h"
#include "engine/core/output/output_files.h"
#include "engine/core/plugin_io/plugin_calls.h"
#include "platform/msgpump.h"

namespace {

constexpr int kLineVariablePastData = 117;  // message 43: a variable record that runs past the buffer's data

inline uint64_t pad4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

inline uint32_t load_u32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

int open_outputs(SortContext* ctx) {
  if (ctx->output_to_stdout == 1) {
    take_stdout_output(ctx);
    return write_stdout_mark(ctx) < 0 ? -1 : 0;
  }
  return open_output_files(ctx);
}

// The buffer (data start to end of data, `records` records) to every
// output group's writer. 0 or -1.
int write_to_outputs(SortContext* ctx, RunBlockDescriptor* block, uint32_t records) {
  const uint64_t bytes = static_cast<uint64_t>(block->data_end - block->data_start);
  if (records == 0 || bytes == 0) return 0;
  return write_to_output_groups(ctx, block, records, bytes);
}

// What one read left in the input buffer, once counted and skipped.
struct ReadBuffer {
  uint8_t* first;    // the first record not skipped
  uint32_t records;  // records from `first` to the end of data
};

// The state of one copy run across its input files.
struct CopyRun {
  bool record_path;                 // input-side selection or reconstruction: records move one by one
  RunBlockDescriptor* start_output; // record path: the output buffer to start empty at the next call, or null
};

// Counts the records of a buffer just read and steps over those still to
// skip. false when the whole buffer was skipped.
bool count_and_skip(SortContext* ctx, FileControlBlock* file, RunBlockDescriptor* block, ReadBuffer* read) {
  const uint32_t unit = line_search::unit_of(&ctx->attributes);
  uint64_t records = records_in_buffer(ctx, block, unit);
  read->first = block->data_start;
  if (ctx->per_input_values_given == 1 && file->skip_records > 0) {
    records = skip_leading_records(ctx, file, block, records, unit, &read->first);
    if (records == 0) return false;
  }
  read->records = static_cast<uint32_t>(records);
  return true;
}

// Block path, fixed and text records: the buffer read is written as it is.
int write_as_read(SortContext* ctx, RunBlockDescriptor* block, const ReadBuffer& read) {
  uint8_t* const start = block->data_start;
  block->data_start = read.first;
  const int result = write_to_outputs(ctx, block, read.records);
  block->data_start = start;
  return result;
}

// Block path, variable records: repacked without padding, then written.
int write_repacked(SortContext* ctx, const RunBlockDescriptor* block, const ReadBuffer& read) {
  RunBlockDescriptor* out = ctx->output_block;
  const uint8_t* p = read.first;
  const uint8_t* const end = block->data_end;
  uint8_t* dst = out->data_start;
  for (uint32_t n = read.records; n > 0; --n) {
    const uint64_t length = end - p >= 4 ? load_u32(p) : 0;
    if (end - p < 4 || static_cast<uint64_t>(end - p) - 4 < length ||
        static_cast<uint64_t>(out->buffer_end - dst) < 4 + length) {
      msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr5cpcl", kLineVariablePastData);
      return -1;
    }
    std::memcpy(dst, p, 4 + length);
    dst += 4 + length;
    p += 4 + pad4(length);
  }
  out->current = dst;
  out->data_end = dst;
  const int result = write_to_outputs(ctx, out, read.records);
  out->current = out->data_start;
  out->data_end = out->data_start;
  out->record_count = 0;
  return result;
}

// Record path: the output buffer is full; its records go out.
int write_full_output(SortContext* ctx, CopyRun* run) {
  RunBlockDescriptor* out = ctx->output_block;
  ctx->output_count += out->record_count;
  if (write_to_outputs(ctx, out, out->record_count) != 0) return -1;
  run->start_output = out;
  return 0;
}

// Record path: the records of the current input buffer into the output
// buffer, writing every output buffer that fills. `fresh` is the buffer
// just read, or null to continue the current one.
int move_records(SortContext* ctx, CopyRun* run, RunBlockDescriptor* fresh) {
  for (;;) {
    const int state = kzr4copy(ctx, fresh, run->start_output);
    if (state == COPY_FAILED) return -1;
    fresh = nullptr;
    run->start_output = nullptr;
    if (state == COPY_INPUT_USED) return 0;
    if (write_full_output(ctx, run) != 0) return -1;
    if (state == COPY_BOTH_DONE) return 0;
  }
}

// One input file, from its open to its close. 0 or -1.
int copy_file(SortContext* ctx, CopyRun* run, FileGroup* group, FileControlBlock* file, uint64_t index) {
  PluginAttributes* attr = &ctx->attributes;
  PluginEntryTable* plugin = group->entries;
  if (open_input_file(ctx, group, file) != 0) return -1;
  RunBlockDescriptor* block = ctx->input_block;
  file->io_block = block;
  block->input_file = file;
  file->record_counter = 0;
  const bool variable = attr->record_form == RECORD_FORM_VARIABLE;

  for (;;) {
    const PluginResult got = plugin->kzrfread(attr, &group->info, file, group->status);
    if (got < 0) {
      report_plugin_failure(ctx, RC_READ_FAILED, MSG_FILE_READ, plugin_file_name(file, "stdin"), group, true);
      return -1;
    }
    msgpump_once();
    if (ctx->cancel_requested == 1) return -1;
    decide_output_bom(ctx, file, true);
    if (got == 0) break;

    file->blocks++;
    if (check_text_field_specs(ctx) != 0) return -1;
    ReadBuffer read;
    if (!count_and_skip(ctx, file, block, &read)) continue;  // every record of it was skipped
    ctx->input_count += read.records;
    if (ctx->input_slots != nullptr) ctx->input_slots[index] += read.records;

    if (run->record_path) {
      block->current = read.first;
      block->record_count = read.records;
      if (move_records(ctx, run, block) != 0) return -1;
      continue;
    }
    ctx->output_count = ctx->input_count;
    const int written = variable ? write_repacked(ctx, block, read) : write_as_read(ctx, block, read);
    if (written != 0) return -1;
  }

  if (plugin->kzrfclose(attr, file, group->status, &group->info) < 0) {
    report_plugin_failure(ctx, RC_CLOSE_FAILED, MSG_FILE_CLOSE, plugin_file_name(file, "stdin"), group, false);
    return -1;
  }
  return 0;
}

}  // namespace

int kzr5cpcl(SortContext* ctx) {
  if (open_outputs(ctx) != 0) return -1;

  CopyRun run;
  run.record_path = ctx->select_on == 1 || ctx->reconstruct_on == 1;
  run.start_output = ctx->output_block;

  uint64_t index = 0;
  for (FileGroup* g = ctx->input_groups; g != nullptr; g = g->next) {
    if (index >= ctx->input_group_count && index != 0) break;
    for (FileControlBlock* f = g->file; f != nullptr; f = f->next) {
      if (copy_file(ctx, &run, g, f, index) != 0) return -1;
      index++;
    }
  }

  // The record path's last buffer, not full, still holds records.
  if (run.record_path && run.start_output == nullptr && ctx->output_block->record_count > 0) {
    if (write_full_output(ctx, &run) != 0) return -1;
  }

  for (FileGroup* g = ctx->output_group; g != nullptr; g = g->next) {
    if (g->write_block(ctx, &ctx->attributes, g, ctx->output_block, 0) == -1) return -1;
  }
  return close_output_files(ctx);
}
