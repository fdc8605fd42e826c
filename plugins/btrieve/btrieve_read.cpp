// Reading Btrieve files into the engine's input blocks, one record per
// step-next call (operation 24) in the file's physical order.
//
// kzrfreadf  fixed records, back to back: a record is read while the block
//            still has room for a whole record; a record of another length
//            fails ("miss match record-length").
// kzrfreadv  variable records: a 4-byte little-endian length, the record,
//            then zeros up to the next multiple of 4. A record is read while
//            the block has room for the longest record so placed (the
//            record length rounded up to 4, plus 4); the interface is
//            allowed the record length, and a record it reports as longer
//            fails ("miss match record-length") instead of being placed
//            past the room that was checked.
//
// Both set the block's current to its data start and its count to 0, place
// whole records, set the end of data and return the bytes placed; 0 means
// that the file is exhausted (status 9 met before any record). A block too
// small for one record gives 0 without any call. Any status but 0 and 9
// fails with its number; the records placed before stay in the block.
#include <cstring>

#include "plugins/btrieve/btrieve_internal.h"

using namespace btrieve;

namespace {

// The end of the room the block offers, at most kMaxTransfer bytes from its
// start (the result must fit a PluginResult).
uint8_t* room_end(const RunBlockDescriptor* block) {
  const uint64_t capacity = static_cast<uint64_t>(block->buffer_end - block->data_start);
  return block->data_start + (capacity > kMaxTransfer ? kMaxTransfer : capacity);
}

PluginResult bytes_placed(RunBlockDescriptor* block) {
  block->data_end = block->current;
  return static_cast<PluginResult>(block->current - block->data_start);
}

}  // namespace

extern "C" PluginResult kzrfreadf(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                  PluginStatusBlock* status) {
  RunBlockDescriptor* block = file->io_block;
  block->current = block->data_start;
  block->record_count = 0;
  const uint32_t record_length = info->record_length;
  if (record_length == 0) return plugin_error_text(status, kTextLengthMismatch);
  uint8_t* const end = room_end(block);
  while (static_cast<uint64_t>(end - block->current) >= record_length) {
    uint32_t length = record_length;
    const int32_t result = btrv_call(status, BTRV_STEP_NEXT, file, block->current, &length, nullptr, 0);
    if (result == BTRV_END_OF_FILE) break;
    if (result != BTRV_OK) return error_status(status, result);
    if (length != record_length) return plugin_error_text(status, kTextLengthMismatch);
    block->current += record_length;
    block->record_count += 1;
  }
  return bytes_placed(block);
}

extern "C" PluginResult kzrfreadv(PluginAttributes* /*attr*/, RecordInfo* info, FileControlBlock* file,
                                  PluginStatusBlock* status) {
  RunBlockDescriptor* block = file->io_block;
  block->current = block->data_start;
  block->record_count = 0;
  const uint32_t record_length = info->record_length;
  const uint64_t slot = ((static_cast<uint64_t>(record_length) + 3) & ~static_cast<uint64_t>(3)) + 4;
  uint8_t* const end = room_end(block);
  while (static_cast<uint64_t>(end - block->current) >= slot) {
    uint32_t length = record_length;
    const int32_t result = btrv_call(status, BTRV_STEP_NEXT, file, block->current + 4, &length, nullptr, 0);
    if (result == BTRV_END_OF_FILE) break;
    if (result != BTRV_OK) return error_status(status, result);
    if (length > record_length) return plugin_error_text(status, kTextLengthMismatch);
    uint8_t* word = block->current;
    word[0] = static_cast<uint8_t>(length);
    word[1] = static_cast<uint8_t>(length >> 8);
    word[2] = static_cast<uint8_t>(length >> 16);
    word[3] = static_cast<uint8_t>(length >> 24);
    const uint32_t padded = (length + 3) & ~3u;
    std::memset(word + 4 + length, 0, padded - length);
    block->current += 4 + padded;
    block->record_count += 1;
  }
  return bytes_placed(block);
}
