// Reading the slot files: indexed data files, variable record-sequential
// files and relative files. Every reader fills the file's I/O block with
// whole records from the slot at mf_offset on, moves mf_offset past each
// slot it took, and returns the bytes placed (0 at the end of the file).
// Fixed records stand back to back; variable records are a 4-byte
// little-endian length, the data and zero bytes up to a multiple of 4.
//
// read_at                 pread until the bytes are there or the file ends
// window_bytes            file bytes through the shared I/O area: one large
//                         read serves many slots; a call starts afresh at
//                         mf_offset, so nothing is carried between calls
// read_indexed_fixed      kzrfreadf of dvxmfcblidx: every slot is the slot
//                         of a record of the record length; data records
//                         (types 4, 7) must have that length; types 5 and 8
//                         stop the read ("Non-support function is
//                         specified."); other types are skipped
// read_header_and_records kzrfreadv of dvxmfcblidx and dvxmfcblrt: slots
//                         of any length; data records up to the record
//                         length are delivered
// read_relative_fixed     kzrfreadf of dvxmfcblrl: slots of the record and
//                         its marker, no header; empty slots (0D 00) skipped
// read_relative_variable  kzrfreadv of dvxmfcblrl: slots of header + record
//                         length + marker behind the file header; data
//                         records whose marker is not 0D 00 are delivered
//
// The first call on a header file (mf_offset 0) reads the 128-byte file
// header into the engine's MfWorkArea: fewer than 128 bytes is "miss match
// record-length" (a 0-byte file is an empty file for the variable
// record-sequential and relative readers: what an output that received no
// record looks like), a magic of neither form "Invalid attribute of file".
// The record header size comes from the maximum record length there.
//
// What the readers refuse rather than guess ("miss match record-length"):
// a data record longer than the record length (it fits neither the block
// nor the work area); a slot the file ends inside of (a fixed slot cut
// short, a relative slot cut short, a record whose header or data runs
// past the end of the file). A block without room for even one record is
// "Not enough working area": an answer of 0 would end the input unread.
// A room test asks only that the record itself fits (the record length for
// fixed records, 4 + the record length rounded up for variable ones).
#include <cerrno>
#include <cstring>

#include "platform/fileio.h"
#include "plugins/mfcobol/mf_internal.h"

namespace mf {

int64_t read_at(int fd, uint8_t* buf, uint64_t n, uint64_t offset) {
  uint64_t got = 0;
  while (got < n) {
    const ssize_t r = file_pread(fd, buf + got, static_cast<size_t>(n - got), static_cast<off_t>(offset + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    got += static_cast<uint64_t>(r);
  }
  return static_cast<int64_t>(got);
}

int64_t window_bytes(SlotWindow* w, uint64_t at, uint64_t need, uint64_t want, const uint8_t** at_bytes) {
  if (at >= w->start && at - w->start <= w->length) {
    const uint64_t held = w->length - (at - w->start);
    if (held >= need || w->reached_end) {
      *at_bytes = w->buf + (at - w->start);
      return static_cast<int64_t>(held);
    }
  }
  uint64_t ask = want < need ? need : want;
  if (ask > w->capacity) ask = w->capacity;
  const int64_t got = read_at(w->fd, w->buf, ask, at);
  if (got < 0) return -1;
  w->start = at;
  w->length = static_cast<uint64_t>(got);
  w->reached_end = static_cast<uint64_t>(got) < ask;
  *at_bytes = w->buf;
  return got;
}

namespace {

constexpr int kHeaderRead = 1;   // read_file_header: the header is read (or was)
constexpr int kEmptyFile = 0;    // read_file_header: a 0-byte file

// What every block reader starts with: the block, emptied, and the window.
struct BlockRead {
  RunBlockDescriptor* block;
  uint8_t* current;      // where the next record goes
  uint8_t* end;          // the end of the room (at most kMaxTransfer bytes)
  uint32_t records;      // records placed
  SlotWindow window;
};

int32_t begin(FileControlBlock* file, PluginStatusBlock* status, BlockRead* r) {
  RunBlockDescriptor* block = file->io_block;
  if (block == nullptr || block->buffer_end < block->data_start) return plugin_error_text(status, kTextNoBlock);
  MfIoArea* area = io_area(status);
  if (area == nullptr) return plugin_error_text(status, kTextNoRoom);
  uint64_t room = static_cast<uint64_t>(block->buffer_end - block->data_start);
  if (room > kMaxTransfer) room = kMaxTransfer;
  block->current = block->data_start;
  block->data_end = block->data_start;
  block->record_count = 0;
  r->block = block;
  r->current = block->data_start;
  r->end = block->data_start + room;
  r->records = 0;
  r->window = SlotWindow{file->handle, area->data, area->capacity, 0, 0, false};
  return 0;
}

PluginResult finish(BlockRead* r) {
  r->block->data_end = r->current;
  r->block->record_count = r->records;
  return static_cast<PluginResult>(r->current - r->block->data_start);
}

uint64_t room_left(const BlockRead* r) { return static_cast<uint64_t>(r->end - r->current); }

// Places a variable record: length word, data, zero bytes to a multiple of 4.
void place_variable(BlockRead* r, const uint8_t* data, uint32_t length) {
  uint8_t* at = r->current;
  at[0] = static_cast<uint8_t>(length);
  at[1] = static_cast<uint8_t>(length >> 8);
  at[2] = static_cast<uint8_t>(length >> 16);
  at[3] = static_cast<uint8_t>(length >> 24);
  std::memcpy(at + 4, data, length);
  const uint64_t padded = pad4(length);
  std::memset(at + 4 + length, 0, padded - length);
  r->current += 4 + padded;
  r->records += 1;
}

// Reads the file header at the first call: kHeaderRead, kEmptyFile (a
// 0-byte file where empty_allowed) or -1.
int read_file_header(FileControlBlock* file, PluginStatusBlock* status, bool empty_allowed) {
  if (file->mf_offset != 0) return kHeaderRead;
  uint8_t* work = status->mf_work_area;
  if (work == nullptr) return plugin_error_text(status, kTextNoRoom);
  const int64_t got = read_at(file->handle, work, kFileHeaderBytes, 0);
  if (got < 0) return fail_errno(status, errno);
  if (got == 0 && empty_allowed) return kEmptyFile;
  if (got < kFileHeaderBytes) return plugin_error_text(status, kTextLengthMismatch);
  uint32_t max_length = 0;
  if (parse_file_header(work, &max_length) != 0) return plugin_error_text(status, kTextBadFile);
  file->mf_header_size = static_cast<int32_t>(record_header_size(max_length));
  file->mf_offset = kFileHeaderBytes;
  return kHeaderRead;
}

// Bytes worth reading ahead for fixed-size slots: the slots the room can
// still take, and one more.
uint64_t fixed_want(const BlockRead* r, uint32_t record_length, uint64_t slot) {
  if (record_length == 0) return r->window.capacity;
  return (room_left(r) / record_length + 1) * slot;
}

}  // namespace

PluginResult read_indexed_fixed(RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status) {
  BlockRead r{};
  if (begin(file, status, &r) != 0) return -1;
  if (read_file_header(file, status, false) < 0) return -1;
  const uint32_t length = info->record_length;
  const uint32_t header_size = static_cast<uint32_t>(file->mf_header_size);
  const uint64_t slot = sequential_slot_size(header_size, length);
  if (slot > r.window.capacity) return plugin_error_text(status, kTextNoRoom);

  bool ended = false;
  while (room_left(&r) >= length) {
    const uint8_t* s = nullptr;
    const int64_t held = window_bytes(&r.window, file->mf_offset, slot, fixed_want(&r, length, slot), &s);
    if (held < 0) return fail_errno(status, errno);
    if (held == 0) {
      ended = true;
      break;
    }
    if (static_cast<uint64_t>(held) < slot) return plugin_error_text(status, kTextLengthMismatch);
    uint8_t type = 0;
    uint32_t data_length = 0;
    get_record_header(s, header_size, &type, &data_length);
    file->mf_offset += slot;
    if (is_unsupported_type(type)) return plugin_error_text(status, kTextNotSupported);
    if (!is_data_type(type)) continue;
    if (data_length != length) return plugin_error_text(status, kTextLengthMismatch);
    std::memcpy(r.current, s + header_size, length);
    r.current += length;
    r.records += 1;
  }
  if (!ended && r.records == 0) return plugin_error_text(status, kTextNoRoom);
  return finish(&r);
}

PluginResult read_header_and_records(RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status,
                                     bool empty_file_allowed) {
  BlockRead r{};
  if (begin(file, status, &r) != 0) return -1;
  const int header = read_file_header(file, status, empty_file_allowed);
  if (header < 0) return -1;
  if (header == kEmptyFile) return finish(&r);
  const uint32_t length = info->record_length;
  const uint32_t header_size = static_cast<uint32_t>(file->mf_header_size);
  const uint64_t largest = sequential_slot_size(header_size, length);
  const uint64_t room_needed = 4 + pad4(length);
  if (largest > r.window.capacity) return plugin_error_text(status, kTextNoRoom);
  if (room_left(&r) < room_needed) return plugin_error_text(status, kTextNoRoom);

  while (room_left(&r) >= room_needed) {
    const uint8_t* s = nullptr;
    const int64_t held = window_bytes(&r.window, file->mf_offset, largest, 2 * room_left(&r) + largest, &s);
    if (held < 0) return fail_errno(status, errno);
    if (held == 0) break;
    if (static_cast<uint64_t>(held) < header_size) return plugin_error_text(status, kTextLengthMismatch);
    uint8_t type = 0;
    uint32_t data_length = 0;
    get_record_header(s, header_size, &type, &data_length);
    if (is_unsupported_type(type)) return plugin_error_text(status, kTextNotSupported);
    if (is_data_type(type)) {
      if (data_length > length || static_cast<uint64_t>(held) < header_size + uint64_t{data_length})
        return plugin_error_text(status, kTextLengthMismatch);
      place_variable(&r, s + header_size, data_length);
    }
    file->mf_offset += sequential_slot_size(header_size, data_length);
  }
  return finish(&r);
}

PluginResult read_relative_fixed(RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status) {
  BlockRead r{};
  if (begin(file, status, &r) != 0) return -1;
  const uint32_t length = info->record_length;
  const uint64_t slot = relative_slot_size(0, length);
  if (slot > r.window.capacity) return plugin_error_text(status, kTextNoRoom);

  bool ended = false;
  while (room_left(&r) >= length) {
    const uint8_t* s = nullptr;
    const int64_t held = window_bytes(&r.window, file->mf_offset, slot, fixed_want(&r, length, slot), &s);
    if (held < 0) return fail_errno(status, errno);
    if (held == 0) {
      ended = true;
      break;
    }
    if (static_cast<uint64_t>(held) < slot) return plugin_error_text(status, kTextLengthMismatch);
    file->mf_offset += slot;
    if (s[length] == kMarkerLead && s[length + 1] == kMarkerEmpty) continue;
    std::memcpy(r.current, s, length);
    r.current += length;
    r.records += 1;
  }
  if (!ended && r.records == 0) return plugin_error_text(status, kTextNoRoom);
  return finish(&r);
}

PluginResult read_relative_variable(RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status) {
  BlockRead r{};
  if (begin(file, status, &r) != 0) return -1;
  const int header = read_file_header(file, status, true);
  if (header < 0) return -1;
  if (header == kEmptyFile) return finish(&r);
  const uint32_t length = info->record_length;
  const uint32_t header_size = static_cast<uint32_t>(file->mf_header_size);
  const uint64_t slot = relative_slot_size(header_size, length);
  const uint64_t room_needed = 4 + pad4(length);
  if (slot > r.window.capacity) return plugin_error_text(status, kTextNoRoom);
  if (room_left(&r) < room_needed) return plugin_error_text(status, kTextNoRoom);

  while (room_left(&r) >= room_needed) {
    const uint8_t* s = nullptr;
    // Empty slots take no room in the block: read ahead as far as the area goes.
    const int64_t held = window_bytes(&r.window, file->mf_offset, slot, r.window.capacity, &s);
    if (held < 0) return fail_errno(status, errno);
    if (held == 0) break;
    if (static_cast<uint64_t>(held) < slot) return plugin_error_text(status, kTextLengthMismatch);
    uint8_t type = 0;
    uint32_t data_length = 0;
    get_record_header(s, header_size, &type, &data_length);
    file->mf_offset += slot;
    const uint8_t* marker = s + header_size + length;
    const bool empty = marker[0] == kMarkerLead && marker[1] == kMarkerEmpty;
    if (!is_data_type(type) || empty) continue;
    if (data_length > length) return plugin_error_text(status, kTextLengthMismatch);
    place_variable(&r, s + header_size, data_length);
  }
  return finish(&r);
}

}  // namespace mf
