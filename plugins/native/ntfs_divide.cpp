// Division of an output on a full disk, for both writers (kzrfwritef and
// kzrfwritev); no kzrf entry point lives here.
//
// When a write meets a full disk and the output group allows division, the
// output goes on in the next file of its list. For the engine to hand that
// file exactly the records this one did not get, the file must end with a
// whole record and the block must say where the rest begins. So
// divide_on_full_disk:
//   1. keeps only whole records of what this call wrote: a short write that
//      ended inside a record is cut back (ftruncate) to the last record end,
//      and far enough to leave room for the end-of-file mark the close will
//      add (a write that ended exactly at a record end fills the volume);
//   2. asks for the free space of the file's volume (a staged output's:
//      its target's, common/plugin_output.h) and writes the whole
//      records that still fit, keeping room for the end-of-file mark the
//      close will add; a write of these that fails part-way is cut back to
//      whole records too;
//   3. marks the file full, moves the block's data start past every byte
//      kept, lowers its record count by the records kept, and answers
//      exactly the bytes kept (never 0 when records were kept).
//
// Worked example (fixed 10-byte records, a block of 5, the volume takes 23
// bytes): the write stops after 23 bytes; the 3 bytes of the third record
// are cut off, 20 bytes (2 records) stay, the data start moves by 20, the
// record count falls from 5 to 3 and the answer is 20. The engine closes
// the file and writes the 3 remaining records into the next one.
//
// A failure while cutting back is named (write operation) and answers -1.
// When the free space cannot be had, fixed records keep what they have,
// while text names the error and answers -1.
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "common/plugin_output.h"
#include "platform/fileio.h"
#include "plugins/native/ntfs_internal.h"

namespace ntfs {

bool next_record_end(const WriteJob& job, uint64_t from, uint64_t to, uint64_t* end) {
  const uint64_t l = job.delimiter_length;
  if (l == 0 || to < l) return false;
  const uint8_t first = job.delimiter[0];
  if (job.unit <= 1) {
    uint64_t at = from;
    while (at + l <= to) {
      const void* hit = std::memchr(job.data + at, first, to - l + 1 - at);
      if (hit == nullptr) return false;
      at = static_cast<uint64_t>(static_cast<const uint8_t*>(hit) - job.data);
      if (std::memcmp(job.data + at, job.delimiter, l) == 0) {
        *end = at + l;
        return true;
      }
      at += 1;
    }
    return false;
  }
  for (uint64_t at = from; at + l <= to; at += job.unit) {
    if (job.data[at] == first && std::memcmp(job.data + at, job.delimiter, l) == 0) {
      *end = at + l;
      return true;
    }
  }
  return false;
}

uint64_t whole_records(const WriteJob& job, uint64_t from, uint64_t limit, uint64_t* records) {
  *records = 0;
  if (from >= job.n) return 0;
  const uint64_t to = limit < job.n - from ? from + limit : job.n;
  if (job.record_length != 0) {
    const uint64_t k = (to - from) / job.record_length;
    *records = k;
    return k * job.record_length;
  }
  uint64_t pos = from;
  uint64_t end = 0;
  while (next_record_end(job, pos, to, &end)) {
    pos = end;
    *records += 1;
  }
  return pos - from;
}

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

int64_t divide_on_full_disk(const WriteJob& job, uint64_t written) {
  FileControlBlock* file = job.file;
  file->disk_full = 1;

  // 1. Only whole records stay, and they leave the room the close's
  // end-of-file mark needs: the bytes cut off are that room, since the disk
  // filled up right behind them.
  const uint64_t reserve = eof_mark_length(job.attr, job.info);
  uint64_t records = 0;
  const uint64_t kept = whole_records(job, 0, written > reserve ? written - reserve : 0, &records);
  if (kept < written && cut_back(file->handle, written - kept) != 0)
    return report_errno(errno, OP_WRITE, file, job.status);

  // 2. The whole records that still fit, the end-of-file mark's room kept.
  uint64_t more = 0;
  uint64_t more_records = 0;
  const int64_t free_bytes = plugin_output_free_bytes(file);
  if (free_bytes < 0) {
    if (job.record_length == 0) return report_errno(errno, OP_WRITE, file, job.status);
  } else {
    const uint64_t room = static_cast<uint64_t>(free_bytes) > reserve ? free_bytes - reserve : 0;
    more = whole_records(job, kept, room, &more_records);
    uint64_t put = 0;
    if (more != 0 && write_fully(file, job.data + kept, more, &put) != 0) {
      more = whole_records(job, kept, put, &more_records);
      if (put > more && cut_back(file->handle, put - more) != 0)
        return report_errno(errno, OP_WRITE, file, job.status);
    }
  }

  // 3. The engine goes on in the next file with what is left.
  const uint64_t total = kept + more;
  const uint64_t total_records = records + more_records;
  RunBlockDescriptor* block = job.block;
  block->record_count -= total_records < block->record_count ? static_cast<uint32_t>(total_records)
                                                             : block->record_count;
  block->data_start += total;
  return static_cast<int64_t>(total);
}

}  // namespace ntfs
