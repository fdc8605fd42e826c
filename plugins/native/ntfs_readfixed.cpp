// Reading fixed-length binary records.
//
// kzrfreadf  fills the file's I/O block from its data start with raw bytes
//            (as many as the block holds, or what is left of the file) and
//            hands them over as whole records: it sets the block's record
//            count and end of data and returns the bytes, 0 at the end of
//            the file. A byte count that is not a whole number of records
//            (a file whose size is not a multiple of the record length, on
//            its last block) fails with "record-length is not fixed". Fixed
//            records know no byte-order mark, end-of-file mark or carry-over.
//
// The engine gives fixed-record inputs blocks whose capacity is a whole
// number of records.
#include "plugins/native/ntfs_internal.h"

using namespace ntfs;

extern "C" PluginResult kzrfreadf(PluginAttributes* /*attr*/, RecordInfo* info,
                                  FileControlBlock* file, PluginStatusBlock* status) {
  RunBlockDescriptor* block = file->io_block;
  if (block == nullptr || block->buffer_end < block->data_start) return set_error_text(status, kTextNoBlock);
  const uint64_t r = info->record_length;
  uint64_t room = static_cast<uint64_t>(block->buffer_end - block->data_start);
  if (room > kMaxTransfer) room = r != 0 ? kMaxTransfer / r * r : kMaxTransfer;

  const int64_t got = fill_block(file, status, block->data_start, 0, room, nullptr);
  if (got < 0) return -1;
  const uint64_t bytes = static_cast<uint64_t>(got);
  if (bytes != 0 && (r == 0 || bytes % r != 0)) return set_error_text(status, kTextNotFixed);

  block->record_count = bytes == 0 ? 0 : static_cast<uint32_t>(bytes / r);
  block->data_end = block->data_start + bytes;
  return static_cast<PluginResult>(bytes);
}
