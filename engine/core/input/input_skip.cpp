// Skipping the leading records of an input file, buffer by buffer.
//
// No kzr routine lives here. records_in_buffer counts the records of a
// buffer just read; skip_leading_records drops a buffer that holds no more
// records than the file still has to skip, or finds where the first record
// kept begins: text past the skipped lines' separators, variable records
// past their length words and padded data (each record's data is padded to
// 4 bytes in the buffer), fixed records at skip x record length.
//
// Example: a file with 3 records to skip read in buffers of 2 and 5
// records: the first buffer is dropped (1 left to skip), the second keeps
// 4 records from its second record on, and nothing is left to skip.
#include "engine/core/input/input_skip.h"

#include <cstring>

#include "engine/context/line_search.h"
#include "engine/context/sort_context.h"

namespace {

uint8_t* past_records(const SortContext* ctx, const RunBlockDescriptor* block, uint64_t skip, uint32_t unit) {
  const PluginAttributes* attr = &ctx->attributes;
  uint8_t* p = block->data_start;
  switch (attr->record_form) {
    case RECORD_FORM_TEXT:
      return const_cast<uint8_t*>(
          line_search::past_lines(p, block->data_end, skip, attr->separator, attr->separator_length, unit));
    case RECORD_FORM_VARIABLE:
      for (; skip > 0 && p + 4 <= block->data_end; --skip) {
        uint32_t length;
        std::memcpy(&length, p, 4);
        p += 4 + ((uint64_t{length} + 3) & ~uint64_t{3});
      }
      return p;
    default:
      return p + skip * ctx->record_length;
  }
}

}  // namespace

uint64_t records_in_buffer(const SortContext* ctx, const RunBlockDescriptor* block, uint32_t unit) {
  const PluginAttributes* attr = &ctx->attributes;
  if (attr->record_form != RECORD_FORM_TEXT) return block->record_count;
  return line_search::count(block->data_start, block->data_end, attr->separator, attr->separator_length, unit);
}

uint64_t skip_leading_records(const SortContext* ctx, FileControlBlock* file, const RunBlockDescriptor* block,
                              uint64_t records, uint32_t unit, uint8_t** first) {
  const uint64_t skip = file->skip_records;
  if (records <= skip) {
    file->skip_records = static_cast<uint32_t>(skip - records);
    return 0;
  }
  file->skip_records = 0;
  *first = past_records(ctx, block, skip, unit);
  return records - skip;
}
