// Writing native records.
//
// kzrfwritef  writes the fixed-length records of the file's I/O block (from
//             its data start to its end of data) at the end of the file and
//             returns the bytes written. With a record-count or byte-size
//             limit it writes only the whole records the limits allow,
//             counted by arithmetic, and raises FileControlBlock.limit_reached;
//             a size limit below one record answers -3.
// kzrfwritev  the same for delimited text in every code set (UTF-16 too,
//             written as it stands). Before the first records it writes the
//             byte-order mark the engine left pending (FF FE, FE FF or
//             EF BB BF), which counts toward the size limit. Under a limit
//             the records are walked once, up to the first limit; under a
//             size limit the end-of-file mark the close will add (1 byte, 2
//             for UTF-16) is kept free. A first record of the file that
//             alone exceeds the size limit answers -3.
//
// Before either puts bytes into a file, a regular file written in place
// loses its old bytes (common/plugin_output.h): a run that fails before its
// first block leaves such a file as it was.
//
// Both share the write loop (write_records): a request refused for lack of
// memory is halved (to whole records for fixed records); a full disk is a
// failure ("DISK_FULL") unless the output group allows division, in which
// case the file is filled with whole records and marked full, and the
// engine goes on in the next file of the output list (ntfs_divide.cpp). A
// file marked full takes nothing more: every later write answers 0. The
// work folder of a staged output (one that must be written in place,
// platform/output_file.h) filling up is always a failure: it is not the
// output's disk, and no next file would help.
//
// Totals: while a file has a limit, FileControlBlock.records_written and
// bytes_written grow with each write (the byte total includes the mark, not
// the end-of-file mark) and the block's record count falls by the records
// written; without limits the record count is set to 0. The block's data
// start is left to the engine, except in a division.
//
// Worked example (text, 5-byte lines "abc\r\n", size limit 10, a block of 3
// lines): the walk accepts line 1 (end 5) and line 2 (end 10), stops before
// line 3 (end 15 > 10), writes 10 bytes and raises the limit flag. With an
// end-of-file mark to come the limit is 9: only line 1 is written.
#include <cerrno>
#include <cstring>

#include "common/plugin_output.h"
#include "platform/fileio.h"
#include "plugins/native/ntfs_internal.h"

using namespace ntfs;

namespace ntfs {

uint32_t eof_mark_length(const PluginAttributes* attr, const RecordInfo* info) {
  if (attr->eof_mark_met != 1 || (info->output_flags & OUTPUT_FLAG_NO_EOF_MARK) != 0) return 0;
  return attr->code_set == CODESET_UCS2_LE || attr->code_set == CODESET_UCS2_BE ? 2 : 1;
}

int write_fully(FileControlBlock* file, const uint8_t* data, uint64_t n, uint64_t* written) {
  size_t done = 0;
  const int rc = plugin_output_write(file, data, static_cast<size_t>(n), &done);
  *written = done;
  return rc;
}

bool own_disk_full(const FileControlBlock* file) { return !plugin_output_work_failed(file); }

int64_t write_records(const WriteJob& job) {
  FileControlBlock* file = job.file;
  uint64_t done = 0;
  uint64_t request = job.n;
  while (done < job.n) {
    const uint64_t chunk = request < job.n - done ? request : job.n - done;
    uint64_t put = 0;
    const int rc = write_fully(file, job.data + done, chunk, &put);
    done += put;
    if (rc == 0) continue;
    const uint32_t code = os_error_now(errno);
    if (code == ERR_NOT_ENOUGH_MEMORY) {
      request = chunk / 2;
      if (job.record_length != 0) request -= request % job.record_length;
      if (request == 0) return map_os_error(code, OP_WRITE, file->open_mode, job.status);
      continue;
    }
    if (code == ERR_DISK_FULL && own_disk_full(file)) {
      file->disk_full = 1;
      if (job.info->output_division == 0) return map_os_error(code, OP_WRITE, file->open_mode, job.status);
      return divide_on_full_disk(job, done);
    }
    return map_os_error(code, OP_WRITE, file->open_mode, job.status);
  }
  return static_cast<int64_t>(job.n);
}

}  // namespace ntfs

namespace {

// Writes the chosen records and keeps the totals. k records in job.n bytes.
PluginResult finish_write(const WriteJob& job, bool limited, uint64_t k) {
  const int64_t result = write_records(job);
  if (result < 0) return -1;
  // A full disk: the division has already accounted for what it kept.
  if (job.file->disk_full) return static_cast<PluginResult>(result);
  RunBlockDescriptor* block = job.block;
  if (limited) {
    block->record_count -= k < block->record_count ? static_cast<uint32_t>(k) : block->record_count;
    job.file->records_written += k;
    job.file->bytes_written += job.n;
  } else {
    block->record_count = 0;
  }
  return static_cast<PluginResult>(job.n);
}

// Writes the pending byte-order mark of a text output. 0 written (or none
// pending), 1 the disk is full and the output may move on (the mark stays
// pending), -1 failure.
int write_output_mark(const WriteJob& job) {
  FileControlBlock* file = job.file;
  if (file->output_bom_kind == BOM_NONE) return 0;
  uint32_t length = 0;
  const uint8_t* mark = bom_bytes(file->output_bom_kind, &length);
  if (mark == nullptr) return set_error_text(job.status, kTextInvalidOutBom);
  uint64_t put = 0;
  if (write_fully(file, mark, length, &put) != 0) {
    const int err = errno;
    const uint32_t code = os_error_now(err);
    if (code != ERR_DISK_FULL || !own_disk_full(file)) return map_os_error(code, OP_WRITE, file->open_mode, job.status);
    file->disk_full = 1;
    if (job.info->output_division == 0) return map_os_error(code, OP_WRITE, file->open_mode, job.status);
    // Half a mark is no mark: take it back so the file stays empty.
    if (put != 0 && cut_back(file->handle, put) != 0) return report_errno(errno, OP_WRITE, file, job.status);
    return 1;
  }
  file->bytes_written += length;
  file->output_bom_kind = BOM_NONE;
  return 0;
}

}  // namespace

extern "C" PluginResult kzrfwritef(PluginAttributes* attr, RecordInfo* info, FileControlBlock* file,
                                   PluginStatusBlock* status) {
  if (file->disk_full) return 0;
  if (plugin_output_ready(file) != 0) return report_errno(errno, OP_WRITE, file, status);
  RunBlockDescriptor* block = file->io_block;
  if (block == nullptr || block->data_end < block->data_start) return set_error_text(status, kTextNoBlock);
  const uint64_t pending = static_cast<uint64_t>(block->data_end - block->data_start);
  const uint64_t r = info->record_length;
  const uint64_t rl = info->record_limit;
  const uint64_t sl = info->size_limit;
  const uint64_t rt = file->records_written;
  const uint64_t bt = file->bytes_written;

  WriteJob job{attr, info, file, status, block, block->data_start, pending, static_cast<uint32_t>(r),
               nullptr, 0, 1};
  const bool limited = (rl != 0 || sl != 0) && r != 0;
  if (!limited) return finish_write(job, false, 0);
  if (sl != 0 && sl < r) return PLUGIN_LIMIT_TOO_SMALL;

  const uint64_t count = pending / r;
  const bool reach_records = rl != 0 && rt + count >= rl;
  const bool reach_size = sl != 0 && bt + count * r >= sl;
  if (reach_records || reach_size) {
    uint64_t allowed = count;
    if (reach_records) {
      const uint64_t left = rl > rt ? rl - rt : 0;
      if (left < allowed) allowed = left;
    }
    if (reach_size) {
      const uint64_t left = sl > bt ? (sl - bt) / r : 0;
      if (left < allowed) allowed = left;
    }
    file->limit_reached = 1;
    job.n = allowed * r;
  }
  return finish_write(job, true, job.n / r);
}

extern "C" PluginResult kzrfwritev(PluginAttributes* attr, RecordInfo* info, FileControlBlock* file,
                                   PluginStatusBlock* status) {
  if (file->disk_full) return 0;
  if (plugin_output_ready(file) != 0) return report_errno(errno, OP_WRITE, file, status);
  RunBlockDescriptor* block = file->io_block;
  if (block == nullptr || block->data_end < block->data_start) return set_error_text(status, kTextNoBlock);
  const bool own = info->delimiter_length != 0 && info->delimiter != nullptr;
  const uint8_t* delimiter = own ? info->delimiter : attr->separator;
  const uint32_t delimiter_length = own ? info->delimiter_length : attr->separator_length;
  // UTF-16 separators are whole code units: a 0A 00 across two characters
  // is not one.
  const uint32_t unit = attr->code_set == CODESET_UCS2_LE || attr->code_set == CODESET_UCS2_BE ? 2 : 1;
  const uint64_t pending = static_cast<uint64_t>(block->data_end - block->data_start);
  WriteJob job{attr, info, file, status, block, block->data_start, pending, 0,
               delimiter, delimiter != nullptr ? delimiter_length : 0, unit};

  const int marked = write_output_mark(job);
  if (marked < 0) return -1;
  if (marked > 0) return 0;

  const uint64_t rl = info->record_limit;
  const uint64_t rt = file->records_written;
  const uint64_t bt = file->bytes_written;
  const bool sized = info->size_limit != 0;
  // Room the close's end-of-file mark needs stays free (may leave none).
  const int64_t size_limit = static_cast<int64_t>(info->size_limit) - eof_mark_length(attr, info);
  if (rl == 0 && !sized) return finish_write(job, false, 0);

  uint64_t records = 0;
  if (rl != 0 && rt >= rl) {
    // The file already holds all its records.
    file->limit_reached = 1;
    job.n = 0;
    return finish_write(job, true, 0);
  }
  uint64_t pos = 0;
  for (;;) {
    uint64_t end = 0;
    if (job.delimiter_length == 0 || !next_record_end(job, pos, pending, &end)) break;
    const uint64_t i = records + 1;
    if (sized && static_cast<int64_t>(bt + end) > size_limit) {
      if (rt + i == 1) return PLUGIN_LIMIT_TOO_SMALL;
      file->limit_reached = 1;
      job.n = pos;
      return finish_write(job, true, records);
    }
    records = i;
    if (rl != 0 && rt + i >= rl) {
      file->limit_reached = 1;
      job.n = end;
      return finish_write(job, true, records);
    }
    pos = end;
  }
  return finish_write(job, true, records);
}
