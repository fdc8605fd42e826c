// Opening and closing native files.
//
// kzrfopen        opens a named file before its first read or write: an
//                 input is opened for reading. A named output is made whole
//                 before it carries its name (common/plugin_output.h,
//                 platform/output_file.h): a run that fails, is cancelled
//                 or is killed leaves an existing target as it was and no
//                 file under a new name; what cannot be replaced so (a
//                 device, a FIFO, a file with more than one link, a file no
//                 new file can stand in for) is written in place, and a
//                 regular file written in place loses its old bytes only
//                 when the first block is written. Standard streams are
//                 never opened here: the engine puts their handle in place
//                 itself.
// kzrfclose       finishes a file: an output first gets the byte-order mark
//                 that is still pending (EF BB BF; an output that received no
//                 record still begins with it) and, when the input ended at
//                 an end-of-file mark and the output allows one, the mark 1A.
//                 Then the handle is closed, except for a standard stream,
//                 and a named output takes its target's name. A file the
//                 engine abandons (discard_output: the run failed or was
//                 cancelled) gets no marks and never takes the name.
// kzrfclose_ucs2  the same for UTF-16 text: the pending mark is FF FE or
//                 FE FF, and the end-of-file mark is the code unit 1A in the
//                 request's byte order (1A 00 or 00 1A).
//
// An output that a full disk left without a single byte gets neither mark:
// it is one file of a divided output that took nothing, and writing into a
// full volume would only turn a finished division into a failed close. For
// the same reason a full output whose volume has no room left for the
// end-of-file mark (an earlier block filled it to the last byte; the writer
// keeps the room whenever the write that found the disk full can give it)
// closes without the mark, and never with half of one.
//
// A close marks a named file closed before it writes anything, so a close
// whose last writes fail still leaves the file closed and a second close
// fails.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "common/plugin_output.h"
#include "platform/fileio.h"
#include "plugins/native/ntfs_internal.h"

using namespace ntfs;

namespace {

constexpr uint8_t kStateOpen = 1;
constexpr uint8_t kStateClosed = 2;

// True for a named output that a full disk left empty.
bool full_and_empty(const FileControlBlock* file) {
  if (!file->disk_full || file->std_stream != STD_STREAM_NONE) return false;
  struct stat st;
  return file_fstat(file->handle, &st) == 0 && st.st_size == 0;
}

// Writes the marks an output still needs at its end. 0 or -1.
int32_t write_final_marks(PluginAttributes* attr, FileControlBlock* file, PluginStatusBlock* status,
                          RecordInfo* info, uint32_t mark_unit) {
  if (full_and_empty(file)) {
    file->output_bom_kind = BOM_NONE;
    return 0;
  }
  if (plugin_output_ready(file) != 0) return report_errno(errno, OP_WRITE, file, status);
  if (file->output_bom_kind != BOM_NONE) {
    // UTF-16 closes write the UTF-16 marks, the byte close only the UTF-8 one.
    uint32_t length = 0;
    const uint8_t* mark = bom_bytes(file->output_bom_kind, &length);
    if (mark == nullptr || (mark_unit == 2) != (file->output_bom_kind != BOM_UTF8))
      return set_error_text(status, kTextInvalidOutBom);
    uint64_t written = 0;
    if (write_fully(file, mark, length, &written) != 0)
      return report_errno(errno, OP_WRITE, file, status);
    file->bytes_written += length;
    file->output_bom_kind = BOM_NONE;
  }
  const uint8_t flags = info != nullptr ? info->output_flags : 0;
  if (attr->eof_mark_met == 1 && (flags & OUTPUT_FLAG_NO_EOF_MARK) == 0) {
    uint8_t mark[2] = {0x1A, 0x00};
    if (mark_unit == 2 && attr->code_set != CODESET_UCS2_LE) mark[0] = 0x00, mark[1] = 0x1A;
    uint64_t written = 0;
    // The end-of-file mark is not counted in the file's byte total.
    if (write_fully(file, mark, mark_unit, &written) != 0) {
      const int err = errno;
      // A divided output whose volume an earlier block filled to its last
      // byte has no room left for the mark. Its records stay as the engine
      // counted them, and the mark, which cannot go out whole, is left out.
      if (file->disk_full && os_error_now(err) == ERR_DISK_FULL && own_disk_full(file)) {
        if (written == 0 || cut_back(file->handle, written) == 0) return 0;
        return report_errno(errno, OP_WRITE, file, status);
      }
      return report_errno(err, OP_WRITE, file, status);
    }
  }
  return 0;
}

}  // namespace

namespace ntfs {

int32_t close_file(PluginAttributes* attr, FileControlBlock* file, PluginStatusBlock* status,
                   RecordInfo* info, uint32_t mark_unit) {
  if (file->std_stream == STD_STREAM_NONE) {
    if (file->state != kStateOpen) return set_error_text(status, kTextNotOpen);
    file->state = kStateClosed;
  }
  const bool output = file->open_mode == OPEN_MODE_WRITE && file->std_stream == STD_STREAM_NONE;
  const bool abandoned = output && file->discard_output != 0;
  if ((file->open_mode == OPEN_MODE_WRITE || file->std_stream == STD_STREAM_OUTPUT) && !abandoned) {
    if (write_final_marks(attr, file, status, info, mark_unit) != 0) {
      // The file is marked closed and will not be closed again: let the
      // descriptor go rather than leak it; the mark's failure is reported.
      if (output) plugin_output_close(file, false);
      return -1;
    }
  }
  if (file->std_stream != STD_STREAM_NONE) return PLUGIN_OK;
  if (output) {
    if (plugin_output_close(file, !abandoned) != 0) return report_errno(errno, OP_CLOSE, file, status);
    return PLUGIN_OK;
  }
  if (file_close(file->handle) != 0) return report_errno(errno, OP_CLOSE, file, status);
  return PLUGIN_OK;
}

}  // namespace ntfs

extern "C" PluginResult kzrfopen(PluginAttributes* /*attr*/, FileGroup* /*group*/,
                                 FileControlBlock* file, PluginStatusBlock* status) {
  const char* path = file->path != nullptr ? file->path : "";
  int fd = -1;
  if (file->open_mode == OPEN_MODE_READ) {
    fd = file_open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      // A folder opens for reading here but not as a file: refuse it as
      // an open would that cannot read a folder.
      struct stat st;
      if (file_fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        file_close(fd);
        return map_os_error(5, OP_OPEN, file->open_mode, status);
      }
    }
  } else if (file->open_mode == OPEN_MODE_WRITE) {
    fd = plugin_output_open(file, status, path);
  } else {
    return set_error_text(status, kTextInvalidOpenMode);
  }
  if (fd < 0) return map_os_error(os_error_now(errno, path), OP_OPEN, file->open_mode, status);
  file->handle = fd;
  file->state = kStateOpen;
  return PLUGIN_OK;
}

extern "C" PluginResult kzrfclose(PluginAttributes* attr, FileControlBlock* file,
                                  PluginStatusBlock* status, RecordInfo* info) {
  return close_file(attr, file, status, info, 1);
}

extern "C" PluginResult kzrfclose_ucs2(PluginAttributes* attr, FileControlBlock* file,
                                       PluginStatusBlock* status, RecordInfo* info) {
  return close_file(attr, file, status, info, 2);
}
