// Writing slots for the Micro Focus writers (declarations and contracts in
// mf_slot_write.h).
//
// begin_slot_write   checks the block and the I/O area, starts the walk;
//                    a file written in place loses its old bytes here,
//                    before the first bytes go out (common/plugin_output.h)
// records_allowed    what the record limit still lets through
// write_slots        builds as many slots as the I/O area holds, writes
//                    them with one write (the platform's write_full goes on
//                    after short writes), counts them, and repeats
// count_written      counts records a writer wrote from the block itself
// write_failed       a failed write: a full disk with output division is
//                    divided (below), any other failure is its number (so
//                    is a staged output's full work folder, which no next
//                    file would help: common/plugin_output.h)
// write_file_header  the 128-byte header of a variable file, once
// cut_back           takes the tail of a short write off the file
//
// Division on a full disk. The engine goes on in the next file of the
// output list with the records this file did not take, so this file must
// end with a whole slot and the block must say exactly where the rest
// begins:
//   1. of the bytes that reached the file, the whole slots stay; a slot cut
//      short is cut off the file (ftruncate);
//   2. the records whose slots still fit into the volume's free space are
//      written (a short write among them is cut back the same way);
//   3. the file is marked full; the block's data start moves past every
//      record kept, its record count falls to the records left, and the
//      writer answers the block bytes it consumed.
// Worked example (relative fixed, record length 10, so 12-byte slots; a
// batch of 5 records; the volume takes 30 bytes): the write stops after 30
// bytes; the 6 bytes of the third slot are cut off, 2 slots (24 bytes)
// stay, nothing more fits; the block moves on by 2 records (20 bytes), its
// count falls from 5 to 3, and the writer answers 20. The engine closes
// the file and writes the 3 records into the next one.
#include <cerrno>
#include <unistd.h>

#include "common/plugin_output.h"
#include "platform/fileio.h"
#include "platform/oserror.h"
#include "plugins/mfcobol/mf_slot_write.h"

namespace mf {

namespace {

uint32_t le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// The record at p: its data and length; returns the next record.
template <bool Variable>
uint8_t* record_at(const SlotWrite& w, uint8_t* p, const uint8_t** data, uint32_t* length) {
  if constexpr (Variable) {
    *length = le32(p);
    *data = p + 4;
    return p + 4 + *length;
  } else {
    *length = w.record_length;
    *data = p;
    return p + w.record_length;
  }
}

// What a batch holds: k records, their slots' bytes, the record after them.
struct Batch {
  uint32_t records;
  uint64_t bytes;
  uint8_t* after;
  bool too_long;   // stopped at a record longer than the record length
};

// Builds the slots of up to max_records records in the I/O area, within
// budget bytes.
template <bool Variable>
Batch build_batch(const SlotWrite& w, uint32_t max_records, uint64_t budget) {
  const uint64_t largest = largest_slot(w.build, w.header_size, w.record_length);
  Batch b{0, 0, w.next, false};
  uint8_t* p = w.next;
  while (b.records < max_records && b.bytes + largest <= w.capacity) {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    uint8_t* q = record_at<Variable>(w, p, &data, &length);
    if (length > w.record_length) {
      b.too_long = true;
      break;
    }
    const uint64_t size = w.build(w.area + b.bytes, w.header_size, w.record_length, data, length);
    if (b.bytes + size > budget) break;
    b.bytes += size;
    b.records += 1;
    p = q;
  }
  b.after = p;
  return b;
}

// The whole slots among the first `put` bytes of the k records from w.next.
template <bool Variable>
Batch whole_slots(const SlotWrite& w, uint32_t k, uint64_t put) {
  Batch b{0, 0, w.next, false};
  uint8_t* p = w.next;
  while (b.records < k) {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    uint8_t* q = record_at<Variable>(w, p, &data, &length);
    const uint64_t size = slot_size_of(w.build, w.header_size, w.record_length, length);
    if (b.bytes + size > put) break;
    b.bytes += size;
    b.records += 1;
    p = q;
  }
  b.after = p;
  return b;
}

void commit(SlotWrite* w, const Batch& b) {
  w->next = b.after;
  w->left -= b.records;
  w->file->records_written += b.records;
  w->file->bytes_written += b.bytes;
  w->file->mf_offset += b.bytes;
}

// Keeps the whole slots of a write that stopped after `put` bytes. 0 or -1.
int32_t keep_whole(SlotWrite* w, uint32_t k, uint64_t put) {
  const Batch kept = w->variable ? whole_slots<true>(*w, k, put) : whole_slots<false>(*w, k, put);
  if (put > kept.bytes && cut_back(w->file->handle, put - kept.bytes) != 0) return fail_errno(w->status, errno);
  commit(w, kept);
  return 0;
}

// Writes batches of up to max_records records within budget bytes. On a
// failed write: `filling` (the free space after a full disk) keeps the
// whole slots and stops with 1; otherwise the failure goes to
// write_failed.
template <bool Variable>
int32_t write_batches(SlotWrite* w, uint32_t max_records, uint64_t budget, bool filling) {
  while (max_records > 0) {
    const Batch b = build_batch<Variable>(*w, max_records, budget);
    if (b.records == 0) {
      if (b.too_long) return plugin_error_text(w->status, kTextLengthMismatch);
      return 0;
    }
    size_t put = 0;
    if (plugin_output_write(w->file, w->area, static_cast<size_t>(b.bytes), &put) != 0) {
      const int err = errno;
      if (filling) return keep_whole(w, b.records, put) != 0 ? -1 : 1;
      return write_failed(w, err, b.records, put);
    }
    commit(w, b);
    max_records -= b.records;
    budget -= b.bytes;
  }
  return 0;
}

}  // namespace

int cut_back(int fd, uint64_t bytes) {
  const off_t at = file_lseek(fd, 0, SEEK_CUR);
  if (at < 0) return -1;
  const off_t target = at - static_cast<off_t>(bytes);
  if (target < 0) {
    errno = EINVAL;
    return -1;
  }
  if (file_ftruncate(fd, target) != 0) return -1;
  return file_lseek(fd, target, SEEK_SET) < 0 ? -1 : 0;
}

int32_t begin_slot_write(SlotWrite* w, RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status,
                         SlotBuilder build, bool variable, uint32_t header_size) {
  RunBlockDescriptor* block = file->io_block;
  if (block == nullptr || block->data_end < block->data_start) return plugin_error_text(status, kTextNoBlock);
  MfIoArea* area = io_area(status);
  const uint32_t length = info->record_length;
  if (area == nullptr || area->capacity < largest_slot(build, header_size, length)) return plugin_error_text(status, kTextNoRoom);
  // A file written in place keeps its old bytes until now.
  if (plugin_output_ready(file) != 0) return fail_errno(status, errno);
  *w = SlotWrite{info,   file,         status,          block,     build, variable,  header_size, length,
                 block->data_start, block->data_start, block->record_count, area->data, area->capacity};
  block->current = block->data_start;
  return 0;
}

uint32_t records_allowed(SlotWrite* w) {
  const uint64_t limit = w->info->record_limit;
  if (limit == 0) return w->left;
  const uint64_t done = w->file->records_written;
  if (done >= limit) {
    if (w->left > 0) w->file->limit_reached = 1;
    return 0;
  }
  return limit - done < w->left ? static_cast<uint32_t>(limit - done) : w->left;
}

int32_t write_slots(SlotWrite* w, uint32_t max_records, uint64_t budget) {
  return w->variable ? write_batches<true>(w, max_records, budget, false)
                     : write_batches<false>(w, max_records, budget, false);
}

void count_written(SlotWrite* w, uint32_t k, uint64_t bytes) {
  commit(w, Batch{k, bytes, w->next + bytes, false});
}

int32_t write_failed(SlotWrite* w, int err, uint32_t k, uint64_t put) {
  const uint32_t code = static_cast<uint32_t>(win_error_from_errno(err));
  FileControlBlock* file = w->file;
  if (code != ERR_DISK_FULL || plugin_output_work_failed(file)) return plugin_error_number(w->status, code);
  file->disk_full = 1;
  if (w->status->output_division == 0) return plugin_error_number(w->status, code);

  if (keep_whole(w, k, put) != 0) return -1;
  const int64_t free_bytes = plugin_output_free_bytes(file);
  if (free_bytes > 0) {
    const uint32_t allowed = records_allowed(w);
    const uint64_t budget = static_cast<uint64_t>(free_bytes);
    const int32_t r = w->variable ? write_batches<true>(w, allowed, budget, true)
                                  : write_batches<false>(w, allowed, budget, true);
    if (r < 0) return -1;
  }
  RunBlockDescriptor* block = w->block;
  block->data_start = w->next;
  block->current = w->next;
  block->record_count = w->left;
  return 1;
}

int32_t write_file_header(SlotWrite* w, uint8_t kind) {
  FileControlBlock* file = w->file;
  if (file->mf_offset != 0) return 0;
  uint8_t* work = w->status->mf_work_area;
  if (work == nullptr) return plugin_error_text(w->status, kTextNoRoom);
  build_file_header(work, kind, w->record_length);
  size_t put = 0;
  if (plugin_output_write(file, work, kFileHeaderBytes, &put) != 0) {
    const int err = errno;
    const uint32_t code = static_cast<uint32_t>(win_error_from_errno(err));
    if (code != ERR_DISK_FULL || plugin_output_work_failed(file)) return plugin_error_number(w->status, code);
    file->disk_full = 1;
    if (w->status->output_division == 0) return plugin_error_number(w->status, code);
    // Half a header is no file: the volume takes nothing of this output.
    if (put != 0 && cut_back(file->handle, put) != 0) return fail_errno(w->status, errno);
    return 1;
  }
  file->mf_offset = kFileHeaderBytes;
  file->bytes_written += kFileHeaderBytes;
  return 0;
}

}  // namespace mf
