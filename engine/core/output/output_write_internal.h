// Pieces shared by the block writers of output_write.cpp and
// output_rebuild_writers.cpp: the bounded line search, the flush of a
// group's own I/O block, the per-output selection step and the writers'
// failure reports. Internal to the output writing.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"
#include "engine/context/line_search.h"

struct SortContext;

namespace output_write {

// Message 43 line numbers of the writers.
constexpr int kLineNoSeparator = 114;    // a text line without its separator before the end of the data
constexpr int kLineRecordTooLarge = 118; // a record larger than an empty I/O block
constexpr int kLineRecordPastData = 119; // a record running past the end of the block's data
constexpr int kLineNoReconstruction = 120;  // a rebuilding writer on a group without a reconstruction table

// Record forms of the writers, fixed per writer at compile time.
enum class Form { kFixed, kVariable, kText };

// The engine's record separator and the delimiter a group writes after
// each line (its own, or the separator when it has none); chosen once per
// call.
struct LineShape {
  const uint8_t* separator;   // the engine's record separator
  uint32_t separator_length;  // bytes
  uint32_t unit;              // search step: 2 for UTF-16 text (separators sit at even offsets), else 1
  const uint8_t* delimiter;   // bytes written after each output line
  uint32_t delimiter_length;  // bytes
};

LineShape line_shape(const PluginAttributes* attr, const FileGroup* group);

// Bytes of the line that starts at `from`, up to the first separator that
// lies wholly before `end`; -1 when there is none. With unit 2 only even
// offsets from `from` are tried, so a separator's bytes are never matched
// across two UTF-16 characters.
inline int64_t find_line(const uint8_t* from, const uint8_t* end, const LineShape& shape) {
  const uint8_t* at = line_search::find(from, end, shape.separator, shape.separator_length, shape.unit);
  return at != nullptr ? at - from : -1;
}

// Writes the group's own I/O block through kzr3fdivide and empties it.
// count_block: the writer counts records per block, so the block's record
// count is added to the current file's record total first. 0 or -1.
int flush_own_block(SortContext* ctx, PluginAttributes* attr, FileGroup* group, bool count_block);

// The flush call of a writer with its own I/O block (byte count 0): writes
// what the block holds, if it holds any record. 0 or -1.
int flush_at_end(SortContext* ctx, PluginAttributes* attr, FileGroup* group, bool count_block);

// Offers the record at `record` to the group's selection. 0 keep; n > 0
// dropped (n bytes to the next record; counted in the group and taken off
// the engine block's record count); -1 failure (reported by the selector).
int64_t offer_to_selection(SortContext* ctx, FileGroup* group, RunBlockDescriptor* block, const uint8_t* record);

// Failure reports; each answers -1.
int report_logic(SortContext* ctx, const char* writer, int line);  // message 43, result 250
int report_unsupported(SortContext* ctx);                            // message 17, result 62
int report_too_short(SortContext* ctx);                              // message 73, result 67

// Takes one record off the engine block's count.
inline void take_record(RunBlockDescriptor* block) {
  if (block->record_count != 0) block->record_count -= 1;
}

}  // namespace output_write
