// Block writers that pass records on unchanged, and the writer choice.
//
// Each output FileGroup has a write_block routine. The output drivers hand
// it every full engine output block (engine block = the sort's or merge's
// output buffer, already holding finished output records) and, when the
// output ends, one call with a byte count of 0 (the flush).
//
//   kzr3multiout        a group without output features: its current
//                       file's I/O block is the engine block itself, so
//                       the block goes straight to kzr3fdivide; the flush
//                       call does nothing.
//   kzr3multioutt       text with a line delimiter of its own: each line
//                       of the engine block is copied into the group's own
//                       I/O block followed by the group's delimiter.
//   kzr3multioutt_sel   the same with the group's own selection.
//   multiout_sel_fixed, multiout_sel_variable
//                       fixed or variable records kept by the group's own
//                       selection, copied unchanged.
//   output_writer_choose
//                       picks a group's writer at set-up by its tables and
//                       delimiter and counts the groups that need an I/O
//                       block of their own.
//   output_group_needs_own_block
//                       tells the output phases of the sort and the merge
//                       which groups get a block of their own.
//
// The copying writers walk the engine block from its data start to its end
// of data; every record taken lowers the engine block's record count by 1
// (the driver sets it again for the next group). A record goes into the
// group's I/O block at its current position; when it does not fit, the
// I/O block is written first (flush: its record count is added to the
// file's record total, kzr3fdivide writes it, it is emptied). Text lines
// are found by a search for the engine's record separator that never
// passes the end of the block's data (a line without a separator is an
// internal fault, message 43 with the writer's name and 114) and, for
// UTF-16 text, looks only at whole characters (even offsets).
//
// Example: engine separator LF, group delimiter CR LF, engine block
// "b\na\n" (2 records): the I/O block receives "b\r\na\r\n", the engine
// block's record count drops to 0, the I/O block's rises to 2.
#include "engine/core/output/output_divide.h"
#include "engine/core/output/output_rebuild_writers.h"
#include "engine/core/output/output_write.h"

#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/sort_context.h"
#include "engine/core/output/output_write_internal.h"

namespace output_write {

LineShape line_shape(const PluginAttributes* attr, const FileGroup* group) {
  LineShape shape;
  shape.separator = attr->separator;
  shape.separator_length = attr->separator != nullptr ? attr->separator_length : 0;
  shape.unit = line_search::unit_of(attr);
  const bool own = group->info.delimiter_length != 0 && group->info.delimiter != nullptr;
  shape.delimiter = own ? group->info.delimiter : shape.separator;
  shape.delimiter_length = own ? group->info.delimiter_length : shape.separator_length;
  return shape;
}

int flush_own_block(SortContext* ctx, PluginAttributes* attr, FileGroup* group, bool count_block) {
  RunBlockDescriptor* io = group->file->io_block;
  io->data_end = io->current;
  if (count_block) group->file->records_counted += io->record_count;
  const int32_t written = kzr3fdivide(ctx, attr, group);
  // The same block, possibly handed on to the next file of the list.
  io = group->file->io_block;
  io->current = io->data_start;
  io->data_end = io->data_start;
  io->record_count = 0;
  return written < 0 ? -1 : 0;
}

int flush_at_end(SortContext* ctx, PluginAttributes* attr, FileGroup* group, bool count_block) {
  if (group->file->io_block->record_count == 0) return 0;
  return flush_own_block(ctx, attr, group, count_block);
}

int64_t offer_to_selection(SortContext* ctx, FileGroup* group, RunBlockDescriptor* block, const uint8_t* record) {
  group->output_record_number += 1;
  const int64_t answer = ctx->select_output(ctx, record, group->selection_table, group->selection_field_max,
                                            group->output_record_number);
  if (answer > 0) {
    take_record(block);
    group->dropped_by_select += 1;
  }
  return answer < 0 ? -1 : answer;
}

int report_logic(SortContext* ctx, const char* writer, int line) {
  msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, writer, line);
  return -1;
}

int report_unsupported(SortContext* ctx) {
  msg_put(ctx, RC_NOT_SUPPORTED, MSG_NOT_SUPPORTED, MSGLEVEL_ERROR);
  return -1;
}

int report_too_short(SortContext* ctx) {
  msg_put(ctx, RC_RECON_FIELD_MISSING, MSG_RECON_FIELD_MISSING, MSGLEVEL_ERROR);
  return -1;
}

namespace {

// The copying writers: records of form F, with the group's selection when
// Select, copied unchanged (text lines get the group's delimiter).
template <Form F, bool Select>
int32_t copy_records(SortContext* ctx, PluginAttributes* attr, FileGroup* group, RunBlockDescriptor* block,
                     uint32_t bytes, const char* writer) {
  if (bytes == 0) return flush_at_end(ctx, attr, group, true);
  const bool selecting = Select && group->selection_table != nullptr;
  if (selecting && ctx->select_output == nullptr) return report_unsupported(ctx);
  const LineShape shape = line_shape(attr, group);
  const uint64_t fixed_length = ctx->output_record_length;

  uint8_t* cursor = block->data_start;
  const uint8_t* const end = block->data_end;
  while (cursor < end) {
    if (selecting) {
      const int64_t dropped = offer_to_selection(ctx, group, block, cursor);
      if (dropped < 0) return -1;
      if (dropped > 0) {
        cursor += dropped;
        continue;
      }
    }
    uint64_t take;   // bytes of the record copied
    uint64_t step;   // bytes from this record to the next in the engine block
    uint64_t size;   // bytes the record occupies in the I/O block
    if constexpr (F == Form::kFixed) {
      take = step = size = fixed_length;
    } else if constexpr (F == Form::kVariable) {
      if (end - cursor < 4) return report_logic(ctx, writer, kLineRecordPastData);
      uint32_t length;
      std::memcpy(&length, cursor, sizeof length);
      take = step = size = static_cast<uint64_t>(length) + 4;
    } else {
      const int64_t line = find_line(cursor, end, shape);
      if (line < 0) return report_logic(ctx, writer, kLineNoSeparator);
      take = static_cast<uint64_t>(line);
      step = take + shape.separator_length;
      size = take + shape.delimiter_length;
    }
    if (static_cast<uint64_t>(end - cursor) < step) return report_logic(ctx, writer, kLineRecordPastData);

    RunBlockDescriptor* io = group->file->io_block;
    if (static_cast<uint64_t>(io->buffer_end - io->current) < size) {
      if (io->record_count != 0 && flush_own_block(ctx, attr, group, true) != 0) return -1;
      io = group->file->io_block;
      if (static_cast<uint64_t>(io->buffer_end - io->current) < size)
        return report_logic(ctx, writer, kLineRecordTooLarge);
    }
    std::memcpy(io->current, cursor, take);
    if constexpr (F == Form::kText) std::memcpy(io->current + take, shape.delimiter, shape.delimiter_length);
    io->current += size;
    io->record_count += 1;
    take_record(block);
    cursor += step;
  }
  return 0;
}

}  // namespace
}  // namespace output_write

using output_write::copy_records;
using output_write::Form;

int32_t kzr3multiout(SortContext* ctx, PluginAttributes* attr, FileGroup* group, RunBlockDescriptor* block,
                     uint32_t bytes) {
  if (bytes == 0) return 0;
  group->file->records_counted += block->record_count;
  return kzr3fdivide(ctx, attr, group);
}

int32_t kzr3multioutt(SortContext* ctx, PluginAttributes* attr, FileGroup* group, RunBlockDescriptor* block,
                      uint32_t bytes) {
  return copy_records<Form::kText, false>(ctx, attr, group, block, bytes, "kzr3multioutt");
}

int32_t kzr3multioutt_sel(SortContext* ctx, PluginAttributes* attr, FileGroup* group, RunBlockDescriptor* block,
                          uint32_t bytes) {
  return copy_records<Form::kText, true>(ctx, attr, group, block, bytes, "kzr3multioutt_sel");
}

int32_t multiout_sel_fixed(SortContext* ctx, PluginAttributes* attr, FileGroup* group, RunBlockDescriptor* block,
                           uint32_t bytes) {
  return copy_records<Form::kFixed, true>(ctx, attr, group, block, bytes, "multiout_sel_fixed");
}

int32_t multiout_sel_variable(SortContext* ctx, PluginAttributes* attr, FileGroup* group,
                              RunBlockDescriptor* block, uint32_t bytes) {
  return copy_records<Form::kVariable, true>(ctx, attr, group, block, bytes, "multiout_sel_variable");
}

bool output_group_needs_own_block(const SortContext* ctx, const FileGroup* group) {
  if (group->selection_table != nullptr || group->reconstruction_table != nullptr ||
      group->summation_table != nullptr)
    return true;
  // Text records only: a line delimiter of the group's own that differs
  // from the request's record separator.
  if (ctx->attributes.record_form != RECORD_FORM_TEXT) return false;
  const uint32_t length = group->info.delimiter_length;
  if (length == 0 || group->info.delimiter == nullptr) return false;
  if (length != ctx->attributes.separator_length || ctx->attributes.separator == nullptr) return true;
  return std::memcmp(group->info.delimiter, ctx->attributes.separator, length) != 0;
}

WriteBlockProc output_writer_choose(SortContext* ctx, FileGroup* group) {
  const uint8_t form = ctx->attributes.record_form;
  const bool split = form == RECORD_FORM_TEXT && ctx->text_field_mode == 243;
  WriteBlockProc chosen = kzr3multiout;
  if (group->selection_table != nullptr) {
    if (group->reconstruction_table != nullptr) {
      chosen = form == RECORD_FORM_FIXED      ? multiout_sel_rcon_fixed
               : form == RECORD_FORM_VARIABLE ? multiout_sel_rcon_variable
               : split                        ? multiout_sel_rcon_split
                                              : multiout_sel_rcon_text;
    } else {
      chosen = form == RECORD_FORM_FIXED      ? multiout_sel_fixed
               : form == RECORD_FORM_VARIABLE ? multiout_sel_variable
                                              : kzr3multioutt_sel;
    }
  } else if (group->reconstruction_table != nullptr) {
    chosen = form == RECORD_FORM_FIXED      ? multiout_rcon_fixed
             : form == RECORD_FORM_VARIABLE ? multiout_rcon_variable
             : split                        ? multiout_rcon_split
                                            : multiout_rcon_text;
  } else if (form == RECORD_FORM_TEXT && group->info.delimiter_length != 0) {
    chosen = kzr3multioutt;
  }
  if (chosen != kzr3multiout) ctx->extra_output_count += 1;
  group->write_block = chosen;
  return chosen;
}
