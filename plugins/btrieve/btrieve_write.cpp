// Writing the engine's output blocks into a Btrieve file, one insert
// (operation 2) per record, each with the group's key buffer.
//
// kzrfwritef  fixed records, back to back, of the group's record length.
// kzrfwritev  variable records: a 4-byte little-endian length and exactly
//             that many bytes, the next record right behind.
//
// Both refuse a byte-size limit (-2, before anything is written: a Btrieve
// file has no byte size to hold to). They take the block's records from
// its data start while its count is above 0, stop when the file already
// holds the group's record limit (limit_reached set; the engine goes on in
// the next file of the output list), count each record in the block, the
// file's records written and the block's current, and return the bytes
// taken. A failed insert ends with its status number; current then stands
// at the record that was not written.
#include "plugins/btrieve/btrieve_internal.h"

using namespace btrieve;

namespace {

// How one record is found in the block: its bytes and its length, and the
// bytes the block's current passes for it.
struct Record {
  uint8_t* data;
  uint32_t length;
  uint32_t step;
};

Record fixed_record(uint8_t* at, const RecordInfo* info) {
  return Record{at, info->record_length, info->record_length};
}

Record variable_record(uint8_t* at, const RecordInfo* /*info*/) {
  const uint32_t length = static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                          (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
  return Record{at + 4, length, 4 + length};
}

template <Record (*Next)(uint8_t*, const RecordInfo*)>
PluginResult write_records(RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status) {
  if (info->size_limit != 0) return PLUGIN_NO_MEMORY;
  RunBlockDescriptor* block = file->io_block;
  block->current = block->data_start;
  while (block->record_count > 0) {
    if (info->record_limit != 0 && file->records_written == info->record_limit) {
      file->limit_reached = 1;
      break;
    }
    Record record = Next(block->current, info);
    uint32_t length = record.length;
    const int32_t result =
        btrv_call(status, BTRV_INSERT, file, record.data, &length, info->btrieve_key_buffer, 0);
    if (result != BTRV_OK) return error_status(status, result);
    block->record_count -= 1;
    block->current += record.step;
    file->records_written += 1;
  }
  return static_cast<PluginResult>(block->current - block->data_start);
}

}  // namespace

extern "C" PluginResult kzrfwritef(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                   PluginStatusBlock* status) {
  return write_records<fixed_record>(info, file, status);
}

extern "C" PluginResult kzrfwritev(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                   PluginStatusBlock* status) {
  return write_records<variable_record>(info, file, status);
}
