// Filling an input block, shared by the native readers (kzrfreadf,
// kzrfreadv, kzrfreadv_ucs2); no kzrf entry point lives here.
//
// fill_block reads as much as the block has room for, in as few system
// reads as the system allows:
//   - a read refused for lack of memory (error 8) is tried again with half
//     the request, down to 2 bytes; the next successful read asks for all
//     the room again;
//   - a broken pipe (109) or a read of 0 bytes ends the data; on a standard
//     stream the 0-byte read also marks the stream ended, and no stream that
//     ended is read again;
//   - on standard input that honours the end-of-file mark, the code units
//     each read completes are searched for the mark, and reading stops at
//     the first one (only the bytes in front of it count), so a pipe that
//     carries more after the mark is not waited on; the mark counts as met
//     (FileControlBlock.eof_mark_seen), as it does in a named file;
//   - any other failure is named (read operation) and ends the call with -1.
#include <cerrno>
#include <cstring>

#include "platform/fileio.h"
#include "plugins/native/ntfs_internal.h"

namespace ntfs {

int64_t find_eof_unit(const uint8_t* data, uint64_t from, uint64_t to, const EofScan& scan) {
  const uint64_t unit = scan.unit;
  if (unit == 1) {
    if (from >= to) return -1;
    const void* hit = std::memchr(data + from, scan.mark[0], to - from);
    return hit ? static_cast<const uint8_t*>(hit) - data : -1;
  }
  for (uint64_t at = from - from % unit; at + unit <= to; at += unit) {
    if (std::memcmp(data + at, scan.mark, unit) == 0) return static_cast<int64_t>(at);
  }
  return -1;
}

int64_t fill_block(FileControlBlock* file, PluginStatusBlock* status, uint8_t* data,
                   uint64_t have, uint64_t room, const EofScan* scan) {
  const bool stream = file->std_stream != STD_STREAM_NONE;
  if (stream && file->stream_ended) return static_cast<int64_t>(have);
  const bool search = stream && scan != nullptr;
  // Bytes carried in from an earlier read were searched then; a mark among
  // them (the bytes of an absent byte-order mark) still stops the reading.
  if (search && find_eof_unit(data, 0, have, *scan) >= 0) {
    file->stream_ended = 1;
    return static_cast<int64_t>(have);
  }
  uint64_t request = room - have;
  while (have < room) {
    const ssize_t got = file_read(file->handle, data + have, request);
    if (got < 0) {
      const int err = errno;
      if (err == EINTR) continue;
      const uint32_t code = os_error_now(err);
      if (code == ERR_NOT_ENOUGH_MEMORY) {
        if (request < 2) return map_os_error(code, OP_READ, file->open_mode, status);
        request /= 2;
        continue;
      }
      if (code == ERR_BROKEN_PIPE) break;
      return map_os_error(code, OP_READ, file->open_mode, status);
    }
    if (got == 0) {
      if (stream) file->stream_ended = 1;
      break;
    }
    const uint64_t before = have;
    have += static_cast<uint64_t>(got);
    if (search) {
      const int64_t mark = find_eof_unit(data, before, have, *scan);
      if (mark >= 0) {
        // The input ended at its mark, as a named file does when the
        // reader finds the mark in the data: the outputs get one too.
        file->stream_ended = 1;
        file->eof_mark_seen = 1;
        return mark;
      }
    }
    request = room - have;
  }
  return static_cast<int64_t>(have);
}

}  // namespace ntfs
