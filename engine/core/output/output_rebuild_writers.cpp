// Block writers that rebuild every record from the group's own
// reconstruction table (extended interface).
//
//   multiout_rcon_fixed, multiout_sel_rcon_fixed
//       fixed records of output_record_length bytes; a constant item (241)
//       copies its bytes, every other item copies `length` bytes from its
//       source offset (refused with message 73 when that reaches past the
//       record). The output record occupies the group's record length.
//   multiout_rcon_variable, multiout_sel_rcon_variable
//       variable records (4-byte length word + data): items are placed
//       behind a new length word; 240 copies a field of the data, 241 a
//       constant, 244 everything from an offset to the end of the data.
//   multiout_rcon_text, multiout_sel_rcon_text
//       text lines with fields at fixed positions: items as for variable
//       records with offsets from the line start; then the group's
//       delimiter (or the record separator).
//   multiout_rcon_split, multiout_sel_rcon_split
//       text lines with numbered fields: split_line finds the fields; a
//       field item copies at most its length of field n, 244 field n to
//       the end of the line; items are joined by the field separator and
//       the line ends with the group's delimiter (or the record separator).
// The _sel_ members first offer each record to the group's selection.
//
// Each rebuilt record goes to the current position of the group's own I/O
// block and counts 1 in the current file's record total. After each record
// the block is written (kzr3fdivide) when it has no more room than one
// record of the group's largest size, so a block never receives a record
// it cannot hold; a record that would still run past the block's end
// (an item copying to the end of a long line) makes the block be written
// first and the record is built again in the empty block.
//
// Text lines are found by the same bounded search as in kzr3multioutt (a
// line without a separator before the end of the data is message 43 with
// the writer's name and 114), on whole UTF-16 characters for UTF-16 text.
//
// Example (text at fixed positions, items: field 2..3, constant "-",
// to the end from 0; delimiter LF): "abcd\n" becomes "cd-abcd\n".
#include "engine/core/output/output_rebuild_writers.h"

#include <cstring>

#include "engine/context/sort_context.h"
#include "engine/core/output/output_divide.h"
#include "engine/core/output/output_write.h"
#include "engine/core/output/output_write_internal.h"

namespace output_write {
namespace {

constexpr int64_t kNoRoom = -2;  // build answer: the record does not fit behind the current position

// What a builder knows about the record being rebuilt.
struct Source {
  const uint8_t* data;  // first data byte (variable: behind the length word; text: the line)
  uint64_t length;      // data bytes (text: the line without its separator)
};

// Appends n bytes at *out unless they would pass the limit.
inline bool append(uint8_t** out, const uint8_t* limit, const void* bytes, uint64_t n) {
  if (static_cast<uint64_t>(limit - *out) < n) return false;
  std::memcpy(*out, bytes, n);
  *out += n;
  return true;
}

// Fixed records: the items, then zeros up to the group's record length.
int64_t build_fixed(SortContext* ctx, const FileGroup* group, const Source& src, uint8_t* out,
                    const uint8_t* limit, const char* writer) {
  const uint64_t size = group->info.record_length;
  if (static_cast<uint64_t>(limit - out) < size) return kNoRoom;
  const uint8_t* const record_end = out + size;
  uint8_t* at = out;
  const ReconstructionTable* table = group->reconstruction_table;
  for (uint32_t k = 0; k < table->count; ++k) {
    const ReconstructionEntry& item = table->entries[k];
    const uint8_t* from = item.source.constant;
    if (item.kind != RECON_CONSTANT) {
      if (static_cast<uint64_t>(item.source.position) + item.length > src.length) return report_too_short(ctx);
      from = src.data + item.source.position;
    }
    if (!append(&at, record_end, from, item.length)) return report_logic(ctx, writer, kLineRecordTooLarge);
  }
  std::memset(at, 0, static_cast<size_t>(record_end - at));
  return static_cast<int64_t>(size);
}

// Items of variable records and of text at fixed positions, from `at`.
// 0 built, kNoRoom, -1 refused (reported).
int64_t build_positional(SortContext* ctx, const FileGroup* group, const Source& src, uint8_t** at,
                         const uint8_t* limit) {
  const ReconstructionTable* table = group->reconstruction_table;
  for (uint32_t k = 0; k < table->count; ++k) {
    const ReconstructionEntry& item = table->entries[k];
    const uint8_t* from;
    uint64_t n;
    switch (item.kind) {
      case RECON_CONSTANT:
        from = item.source.constant;
        n = item.length;
        break;
      case RECON_FIELD:
        if (static_cast<uint64_t>(item.source.position) + item.length > src.length) return report_too_short(ctx);
        from = src.data + item.source.position;
        n = item.length;
        break;
      case RECON_TO_END:
        if (item.source.position > src.length) return report_too_short(ctx);
        from = src.data + item.source.position;
        n = src.length - item.source.position;
        break;
      default:
        return report_unsupported(ctx);
    }
    if (!append(at, limit, from, n)) return kNoRoom;
  }
  return 0;
}

int64_t build_variable(SortContext* ctx, const FileGroup* group, const Source& src, uint8_t* out,
                       const uint8_t* limit, const char*) {
  if (limit - out < 4) return kNoRoom;
  uint8_t* at = out + 4;
  const int64_t built = build_positional(ctx, group, src, &at, limit);
  if (built != 0) return built;
  const uint32_t length = static_cast<uint32_t>(at - out - 4);
  std::memcpy(out, &length, sizeof length);
  return at - out;
}

int64_t build_text(SortContext* ctx, const FileGroup* group, const Source& src, uint8_t* out,
                   const uint8_t* limit, const LineShape& shape) {
  uint8_t* at = out;
  const int64_t built = build_positional(ctx, group, src, &at, limit);
  if (built != 0) return built;
  if (!append(&at, limit, shape.delimiter, shape.delimiter_length)) return kNoRoom;
  return at - out;
}

int64_t build_split(SortContext* ctx, const FileGroup* group, const Source& src, uint8_t* out,
                    const uint8_t* limit, const LineShape& shape) {
  const ReconstructionTable* table = group->reconstruction_table;
  const FieldSpan* spans = group->spans;
  uint8_t* at = out;
  for (uint32_t k = 0; k < table->count; ++k) {
    const ReconstructionEntry& item = table->entries[k];
    const uint8_t* from;
    uint64_t n;
    if (item.kind == RECON_CONSTANT) {
      from = item.source.constant;
      n = item.length;
    } else if (item.kind == RECON_FIELD || item.kind == RECON_TO_END) {
      const uint32_t field = item.source.position;
      if (field >= group->span_count || spans[field].offset > src.length) return report_too_short(ctx);
      from = src.data + spans[field].offset;
      if (item.kind == RECON_FIELD) {
        n = spans[field].length < item.length ? spans[field].length : item.length;
      } else {
        n = src.length - spans[field].offset;
      }
    } else {
      return report_unsupported(ctx);
    }
    if (!append(&at, limit, from, n)) return kNoRoom;
    const bool last = k + 1 == table->count;
    const bool joined = last ? append(&at, limit, shape.delimiter, shape.delimiter_length)
                             : append(&at, limit, ctx->field_separator, ctx->field_separator_length);
    if (!joined) return kNoRoom;
  }
  return at - out;
}

// The highest byte offset the group's own items read at fixed positions
// (a field's last byte, a to-the-end item's first), plus 1; 0 when no item
// reads one. A record must be longer than that offset. Each output judges
// by its own table, after its own selection: a record that one output's
// selection drops, or that only another output's items could not read,
// does not fail this one.
uint64_t fixed_reach(const ReconstructionTable* table) {
  uint64_t reach = 0;
  for (uint32_t k = 0; k < table->count; ++k) {
    const ReconstructionEntry& item = table->entries[k];
    uint64_t last;
    if (item.kind == RECON_FIELD) {
      last = uint64_t{item.source.position} + item.length - 1;
    } else if (item.kind == RECON_TO_END) {
      last = item.source.position;
    } else {
      continue;
    }
    if (last + 1 > reach) reach = last + 1;
  }
  return reach;
}

// The rebuilding writers: records of form F (Split: text with numbered
// fields), with the group's selection when Select.
template <Form F, bool Split, bool Select>
int32_t rebuild_records(SortContext* ctx, PluginAttributes* attr, FileGroup* group, RunBlockDescriptor* block,
                        uint32_t bytes, const char* writer) {
  if (bytes == 0) return flush_at_end(ctx, attr, group, false);
  if (group->reconstruction_table == nullptr) return report_logic(ctx, writer, kLineNoReconstruction);
  const bool selecting = Select && group->selection_table != nullptr;
  if (selecting && ctx->select_output == nullptr) return report_unsupported(ctx);
  if (Split && ctx->split_line == nullptr) return report_unsupported(ctx);
  const LineShape shape = line_shape(attr, group);
  // The largest record the group writes, and how long the engine's records
  // must be for the items to read (0: no item reads a fixed position).
  uint64_t largest = group->info.record_length;
  if constexpr (F == Form::kVariable) largest += 4;
  if constexpr (F == Form::kText) largest += shape.delimiter_length;
  const uint64_t reach = Split ? 0 : fixed_reach(group->reconstruction_table);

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
    Source src;
    uint64_t step;
    if constexpr (F == Form::kFixed) {
      src = Source{cursor, ctx->output_record_length};
      step = src.length;
    } else if constexpr (F == Form::kVariable) {
      if (end - cursor < 4) return report_logic(ctx, writer, kLineRecordPastData);
      uint32_t length;
      std::memcpy(&length, cursor, sizeof length);
      src = Source{cursor + 4, length};
      step = static_cast<uint64_t>(length) + 4;
      if (reach > length) return report_too_short(ctx);
    } else {
      const int64_t line = find_line(cursor, end, shape);
      if (line < 0) return report_logic(ctx, writer, kLineNoSeparator);
      src = Source{cursor, static_cast<uint64_t>(line)};
      step = src.length + shape.separator_length;
      if constexpr (Split) {
        if (ctx->split_line(ctx, cursor, group->spans, group->span_count) < 0) return report_too_short(ctx);
      } else {
        if (reach > src.length) return report_too_short(ctx);
      }
    }
    if (static_cast<uint64_t>(end - cursor) < step) return report_logic(ctx, writer, kLineRecordPastData);

    int64_t size = 0;
    for (int attempt = 0;; ++attempt) {
      RunBlockDescriptor* io = group->file->io_block;
      if constexpr (F == Form::kFixed) {
        size = build_fixed(ctx, group, src, io->current, io->buffer_end, writer);
      } else if constexpr (F == Form::kVariable) {
        size = build_variable(ctx, group, src, io->current, io->buffer_end, writer);
      } else if constexpr (Split) {
        size = build_split(ctx, group, src, io->current, io->buffer_end, shape);
      } else {
        size = build_text(ctx, group, src, io->current, io->buffer_end, shape);
      }
      if (size != kNoRoom) break;
      if (attempt != 0 || io->record_count == 0) return report_logic(ctx, writer, kLineRecordTooLarge);
      if (flush_own_block(ctx, attr, group, false) != 0) return -1;
    }
    if (size < 0) return -1;

    RunBlockDescriptor* io = group->file->io_block;
    io->current += size;
    io->record_count += 1;
    group->file->records_counted += 1;
    take_record(block);
    cursor += step;
    if (static_cast<uint64_t>(io->buffer_end - io->current) <= largest &&
        flush_own_block(ctx, attr, group, false) != 0)
      return -1;
  }
  return 0;
}

}  // namespace
}  // namespace output_write

using output_write::Form;
using output_write::rebuild_records;

int32_t multiout_rcon_fixed(SortContext* ctx, PluginAttributes* attr, FileGroup* group, RunBlockDescriptor* block,
                            uint32_t bytes) {
  return rebuild_records<Form::kFixed, false, false>(ctx, attr, group, block, bytes, "multiout_rcon_fixed");
}

int32_t multiout_rcon_variable(SortContext* ctx, PluginAttributes* attr, FileGroup* group,
                               RunBlockDescriptor* block, uint32_t bytes) {
  return rebuild_records<Form::kVariable, false, false>(ctx, attr, group, block, bytes, "multiout_rcon_variable");
}

int32_t multiout_rcon_text(SortContext* ctx, PluginAttributes* attr, FileGroup* group, RunBlockDescriptor* block,
                           uint32_t bytes) {
  return rebuild_records<Form::kText, false, false>(ctx, attr, group, block, bytes, "multiout_rcon_text");
}

int32_t multiout_rcon_split(SortContext* ctx, PluginAttributes* attr, FileGroup* group, RunBlockDescriptor* block,
                            uint32_t bytes) {
  return rebuild_records<Form::kText, true, false>(ctx, attr, group, block, bytes, "multiout_rcon_split");
}

int32_t multiout_sel_rcon_fixed(SortContext* ctx, PluginAttributes* attr, FileGroup* group,
                                RunBlockDescriptor* block, uint32_t bytes) {
  return rebuild_records<Form::kFixed, false, true>(ctx, attr, group, block, bytes, "multiout_sel_rcon_fixed");
}

int32_t multiout_sel_rcon_variable(SortContext* ctx, PluginAttributes* attr, FileGroup* group,
                                   RunBlockDescriptor* block, uint32_t bytes) {
  return rebuild_records<Form::kVariable, false, true>(ctx, attr, group, block, bytes,
                                                        "multiout_sel_rcon_variable");
}

int32_t multiout_sel_rcon_text(SortContext* ctx, PluginAttributes* attr, FileGroup* group,
                               RunBlockDescriptor* block, uint32_t bytes) {
  return rebuild_records<Form::kText, false, true>(ctx, attr, group, block, bytes, "multiout_sel_rcon_text");
}

int32_t multiout_sel_rcon_split(SortContext* ctx, PluginAttributes* attr, FileGroup* group,
                                RunBlockDescriptor* block, uint32_t bytes) {
  return rebuild_records<Form::kText, true, true>(ctx, attr, group, block, bytes, "multiout_sel_rcon_split");
}
