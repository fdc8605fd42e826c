// Reading fixed record-sequential files: records of the record length back
// to back, no header, read in order with plain reads (so standard input and
// pipes serve as well as files).
//
// read_sequential_fixed  kzrfreadf of dvxmfcblrt. Fills the I/O block with
//                        whole records: it reads until the block (its whole
//                        records) is full or the input ends, since a pipe or
//                        a slow device hands data over in pieces that need
//                        not end at a record. Returns the bytes, 0 at the
//                        end; bytes that are not a whole number of records
//                        are "miss match record-length".
//
// Special outcomes of a read:
//   - error 8 (the request was too large for the device): the request size
//     is halved after every such error, and the reading goes on in pieces
//     of at most that size. In this mode a device may end its data with
//     the three bytes 1A 0D 0A (end-of-file mark and line end): when the
//     bytes read so far end with them and dropping them leaves whole
//     records where keeping them would not, they are dropped and the input
//     ends there. Record bytes are never dropped: where the three bytes
//     complete a record, they stay.
//   - error 109 (the writer of a pipe went away): the input ends with what
//     was read.
//   - 0 bytes: the input ends.
// Once the input has ended (stream_ended), later calls answer 0 without
// reading.
#include <cerrno>

#include "platform/fileio.h"
#include "platform/oserror.h"
#include "plugins/mfcobol/mf_internal.h"

namespace mf {

namespace {

constexpr uint8_t kEndMark[3] = {0x1A, 0x0D, 0x0A};
constexpr uint64_t kEndMarkPieceMinimum = 4;  // a piece must bring this many bytes for the mark test

bool ends_with_end_mark(const uint8_t* data, uint64_t got) {
  return got >= 3 && data[got - 3] == kEndMark[0] && data[got - 2] == kEndMark[1] && data[got - 1] == kEndMark[2];
}

}  // namespace

PluginResult read_sequential_fixed(RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status) {
  RunBlockDescriptor* block = file->io_block;
  if (block == nullptr || block->buffer_end < block->data_start) return plugin_error_text(status, kTextNoBlock);
  block->current = block->data_start;
  block->data_end = block->data_start;
  block->record_count = 0;
  if (file->stream_ended) return 0;

  const uint64_t length = info->record_length;
  if (length == 0) return plugin_error_text(status, kTextLengthMismatch);
  uint64_t room = static_cast<uint64_t>(block->buffer_end - block->data_start);
  if (room > kMaxTransfer) room = kMaxTransfer;
  room -= room % length;
  if (room == 0) return plugin_error_text(status, kTextNoRoom);

  uint8_t* data = block->data_start;
  uint64_t got = 0;
  uint64_t piece = room;
  bool halving = false;
  while (got < room) {
    const uint64_t ask = piece < room - got ? piece : room - got;
    const ssize_t n = file_read(file->handle, data + got, static_cast<size_t>(ask));
    if (n > 0) {
      got += static_cast<uint64_t>(n);
      if (halving && static_cast<uint64_t>(n) >= kEndMarkPieceMinimum && ends_with_end_mark(data, got) &&
          got % length != 0 && (got - 3) % length == 0) {
        got -= 3;
        file->stream_ended = 1;
        break;
      }
      continue;
    }
    if (n == 0) {
      file->stream_ended = 1;
      break;
    }
    if (errno == EINTR) continue;
    const uint32_t code = static_cast<uint32_t>(win_error_from_errno(errno));
    if (code == ERR_NOT_ENOUGH_MEMORY) {
      halving = true;
      piece /= 2;
      if (piece == 0) return plugin_error_number(status, code);
      continue;
    }
    if (code == ERR_BROKEN_PIPE) {
      file->stream_ended = 1;
      break;
    }
    return plugin_error_number(status, code);
  }

  if (got % length != 0) return plugin_error_text(status, kTextLengthMismatch);
  block->record_count = static_cast<uint32_t>(got / length);
  block->data_end = data + got;
  return static_cast<PluginResult>(got);
}

}  // namespace mf
