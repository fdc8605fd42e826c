// The Micro Focus writers: the engine's output block becomes slots in the
// file (mf_slot_write.cpp writes them).
//
// write_sequential_variable  kzrfwritev of dvxmfcblrt: the file header
//                            (kind 01) at the first write, then per record
//                            a record header of type 4, the data and space
//                            padding
// write_relative_fixed       kzrfwritef of dvxmfcblrl: per record the
//                            record and 0D 0A; no header
// write_relative_variable    kzrfwritev of dvxmfcblrl: the file header
//                            (kind 03) at the first write, then per record
//                            header, data, zero bytes up to the record
//                            length, and 0D 0A
// write_sequential_fixed     kzrfwritef of dvxmfcblrt: the block's bytes as
//                            they stand, within the record-count and
//                            byte-size limits
// refuse_write               kzrfwritef and kzrfwritev of dvxmfcblidx:
//                            nothing is written; -2 when a limit is given
//                            (the engine's "not supported" message), else -1
//
// The three per-record writers honour the record-count limit (the record
// that would pass it stays in the block and limit_reached is set) and
// refuse a byte-size limit with -2 before anything is written. Every
// writer answers the block bytes it consumed, and 0 at once for a file
// already marked full. Record headers are 2 bytes below a record length of
// 4095, 4 bytes from there on; a header file cannot describe records of
// 2^28 bytes or more, which are refused ("miss match record-length").
//
// The record-sequential fixed writer works out how many records a limit
// allows by arithmetic (record length L, size limit S, record limit R):
// when R is reached within this block, R comes first if S is 0, if the
// whole block stays below S, or if R records stay below S; otherwise S
// does, and the records are those that fit below S. Examples: R 10, a
// block of 25: 10 records, 15 stay. S 100, L 30, a block of 10: 3 records,
// 90 bytes. S 20, L 30: -3.
#include <cerrno>

#include "common/plugin_output.h"
#include "platform/fileio.h"
#include "plugins/mfcobol/mf_slot_write.h"

namespace mf {

namespace {

PluginResult consumed(const SlotWrite& w) { return static_cast<PluginResult>(w.next - w.first); }

// The per-record writers' loop. kind 0: no file header.
PluginResult write_records(RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status,
                           SlotBuilder build, bool variable, uint8_t kind) {
  if (file->disk_full) return 0;
  if (info->size_limit != 0) return PLUGIN_NO_MEMORY;
  const uint32_t length = info->record_length;
  if (kind != 0 && length > kMaxLongLength) return plugin_error_text(status, kTextLengthMismatch);
  const uint32_t header_size = kind != 0 ? record_header_size(length) : 0;
  SlotWrite w;
  if (begin_slot_write(&w, info, file, status, build, variable, header_size) != 0) return -1;
  if (kind != 0) {
    file->mf_header_size = static_cast<int32_t>(header_size);
    const int32_t h = write_file_header(&w, kind);
    if (h < 0) return -1;
    if (h > 0) return 0;
  }
  for (;;) {
    const uint32_t allowed = records_allowed(&w);
    if (allowed == 0) break;
    const int32_t r = write_slots(&w, allowed, ~uint64_t{0});
    if (r < 0) return -1;
    if (r > 0) return consumed(w);
  }
  w.block->current = w.next;
  w.block->record_count = w.left;
  return consumed(w);
}

}  // namespace

PluginResult write_sequential_variable(RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status) {
  return write_records(info, file, status, build_sequential_slot, true, KIND_SEQUENTIAL);
}

PluginResult write_relative_fixed(RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status) {
  return write_records(info, file, status, build_relative_fixed_slot, false, 0);
}

PluginResult write_relative_variable(RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status) {
  return write_records(info, file, status, build_relative_variable_slot, true, KIND_RELATIVE);
}

PluginResult write_sequential_fixed(RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status) {
  if (file->disk_full) return 0;
  RunBlockDescriptor* block = file->io_block;
  if (block == nullptr || block->data_end < block->data_start) return plugin_error_text(status, kTextNoBlock);
  const uint64_t length = info->record_length;
  if (length == 0) return plugin_error_text(status, kTextLengthMismatch);
  const uint64_t size_limit = info->size_limit;
  const uint64_t record_limit = info->record_limit;
  const uint64_t records_done = file->records_written;
  const uint64_t bytes_done = file->bytes_written;
  const uint64_t count = block->record_count;

  uint64_t n = static_cast<uint64_t>(block->data_end - block->data_start) / length;
  if (size_limit != 0 || record_limit != 0) {
    if (size_limit != 0 && length > size_limit) return PLUGIN_LIMIT_TOO_SMALL;
    n = count;
    const uint64_t room_by_size = size_limit > bytes_done ? (size_limit - bytes_done) / length : 0;
    if (record_limit != 0 && records_done + count >= record_limit) {
      if (size_limit == 0 || bytes_done + count * length < size_limit || record_limit * length < size_limit)
        n = record_limit > records_done ? record_limit - records_done : 0;
      else
        n = room_by_size;
      file->limit_reached = 1;
    } else if (size_limit != 0 && (records_done + count) * length >= size_limit) {
      n = room_by_size;
      file->limit_reached = 1;
    }
    if (n > count) n = count;
  }

  SlotWrite w;
  if (begin_slot_write(&w, info, file, status, build_bare_slot, false, 0) != 0) return -1;
  const uint64_t bytes = n * length;
  size_t put = 0;
  if (bytes != 0 && plugin_output_write(file, block->data_start, static_cast<size_t>(bytes), &put) != 0) {
    const int32_t r = write_failed(&w, errno, static_cast<uint32_t>(n), put);
    return r < 0 ? -1 : consumed(w);
  }
  count_written(&w, static_cast<uint32_t>(n), bytes);
  block->record_count = count > n ? static_cast<uint32_t>(count - n) : 0;
  return static_cast<PluginResult>(bytes);
}

PluginResult refuse_write(RecordInfo* info, PluginStatusBlock* status) {
  if (info->record_limit != 0 || info->size_limit != 0) {
    plugin_error_text(status, nullptr);
    return PLUGIN_NO_MEMORY;
  }
  return plugin_error_text(status, nullptr);
}

}  // namespace mf
