// The run-time stand-in's file access (see file_io.h).
#include "plugins/cobol/runtime/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/cobol_protocol.h"
#include "common/plugin_output.h"
#include "platform/fileio.h"
#include "platform/workfile.h"

namespace klx {

Outcome errno_outcome(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return {cobfs::ST_MISSING_FILE, err};
    case EACCES:
    case EPERM:
    case EROFS:
      return {cobfs::ST_PERMISSION, err};
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return {cobfs::ST_DISK_FULL, err};
    default:
      return {cobfs::ST_IO_ERROR, err};
  }
}

namespace {

// Keeps a text of the output's record in storage of the output's own
// (`owner`), which stays where it is for as long as the output lives.
char* keep_target(void* owner, const char* text, size_t length) {
  auto* out = static_cast<OutputFile*>(owner);
  out->target_text.reset(new char[length + 1]);
  std::memcpy(out->target_text.get(), text, length);
  out->target_text[length] = '\0';
  return out->target_text.get();
}

// Writes n bytes at offset through the output path: at that offset for a
// file written at positions (never turned into a write in order: a target
// that cannot seek refuses it), else in order, where a sequential file's
// appends from its start stand anyway (a FIFO or a pipe takes them too).
Outcome write_all_at(OutputFile* out, uint64_t offset, const void* data, size_t n) {
  if (::output_before_write(&out->file) != 0) return errno_outcome(errno);
  const int rc = out->positioned ? ::output_write_at(&out->file, offset, data, n)
                                 : ::output_write(&out->file, data, n, nullptr);
  return rc == 0 ? kDone : errno_outcome(errno);
}

}  // namespace

Outcome output_create(OutputFile* out, const std::string& path, bool positioned) {
  if (path.empty()) return {cobfs::ST_MISSING_FILE, ENOENT};
  const std::string folders = plugin_stage_folders();
  out->folder_text.reset(new char[folders.size() + 1]);
  std::memcpy(out->folder_text.get(), folders.c_str(), folders.size() + 1);
  const OutputPlan plan{out->folder_text.get(), 0, static_cast<uint8_t>(positioned ? 1 : 0), 0};
  if (::output_open(&out->file, path.c_str(), &plan, keep_target, out) != 0) return errno_outcome(errno);
  out->positioned = positioned;
  out->open = true;
  out->buffer.assign(kIoBufferBytes, 0);
  out->used = 0;
  out->position = 0;
  return kDone;
}

void output_start_at(OutputFile* out, uint64_t offset) { out->position = offset; }

Outcome output_flush(OutputFile* out) {
  const Outcome written = write_all_at(out, out->position, out->buffer.data(), out->used);
  if (written.status != 0) return written;
  out->position += out->used;
  out->used = 0;
  return kDone;
}

Outcome output_append(OutputFile* out, const void* data, size_t n) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (n > 0) {
    if (out->used == out->buffer.size()) {
      const Outcome flushed = output_flush(out);
      if (flushed.status != 0) return flushed;
    }
    const size_t part = std::min(n, out->buffer.size() - out->used);
    std::memcpy(out->buffer.data() + out->used, bytes, part);
    out->used += part;
    bytes += part;
    n -= part;
  }
  return kDone;
}

Outcome output_write_at(OutputFile* out, uint64_t offset, const void* data, size_t n) {
  return write_all_at(out, offset, data, n);
}

Outcome output_commit(OutputFile* out) {
  Outcome result = output_flush(out);
  if (result.status == 0) {
    if (::output_commit(&out->file) != 0) result = errno_outcome(errno);
  } else {
    ::output_discard(&out->file);
  }
  out->open = false;
  out->buffer = std::vector<uint8_t>();
  return result;
}

void output_discard(OutputFile* out) {
  if (out->open) ::output_discard(&out->file);
  out->open = false;
  out->buffer = std::vector<uint8_t>();
}

int output_scratch(const OutputFile* out) { return workfile_create_in_list(out->file.stage_folders, "klxsort."); }

Outcome input_open(InputFile* in, const std::string& path) {
  in->fd = file_open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in->fd < 0) return errno_outcome(errno);
  struct stat st;
  if (file_fstat(in->fd, &st) != 0) return errno_outcome(errno);
  if (S_ISDIR(st.st_mode)) return errno_outcome(EISDIR);
  in->stream = !S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode);
  in->buffer.assign(kIoBufferBytes, 0);
  in->begin = in->end = 0;
  in->next = in->limit = 0;
  return kDone;
}

Outcome input_read_at(InputFile* in, uint64_t offset, void* dst, size_t n, size_t* got) {
  auto* bytes = static_cast<uint8_t*>(dst);
  size_t done = 0;
  while (done < n) {
    const ssize_t r = file_pread(in->fd, bytes + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno_outcome(errno);
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  *got = done;
  return kDone;
}

namespace {

// The next n bytes of a stream, in order; *got is less than n only at its
// end.
Outcome read_in_order(InputFile* in, void* dst, size_t n, size_t* got) {
  const ssize_t r = file_read_full(in->fd, dst, n);
  if (r < 0) return errno_outcome(errno);
  *got = static_cast<size_t>(r);
  return kDone;
}

}  // namespace

void input_seek(InputFile* in, uint64_t offset, uint64_t limit) {
  in->begin = in->end = 0;
  in->next = offset;
  in->limit = limit;
}

Outcome input_peek(InputFile* in, size_t n, const uint8_t** data, size_t* got) {
  if (n > in->buffer.size()) n = in->buffer.size();
  if (in->end - in->begin < n && in->next < in->limit) {
    // Move what is left to the front and fill the rest of the buffer.
    const size_t left = in->end - in->begin;
    std::memmove(in->buffer.data(), in->buffer.data() + in->begin, left);
    in->begin = 0;
    in->end = left;
    const uint64_t wanted = std::min<uint64_t>(in->buffer.size() - left, in->limit - in->next);
    size_t read = 0;
    const Outcome r = in->stream ? read_in_order(in, in->buffer.data() + left, static_cast<size_t>(wanted), &read)
                                 : input_read_at(in, in->next, in->buffer.data() + left, static_cast<size_t>(wanted), &read);
    if (r.status != 0) return r;
    in->end += read;
    in->next += read;
    // A file shorter than its header says ends here.
    if (read < wanted) in->limit = in->next;
  }
  *data = in->buffer.data() + in->begin;
  *got = std::min(n, in->end - in->begin);
  return kDone;
}

void input_skip(InputFile* in, size_t n) { in->begin += std::min(n, in->end - in->begin); }

Outcome input_take(InputFile* in, size_t n, const uint8_t** data, size_t* got) {
  const Outcome r = input_peek(in, n, data, got);
  if (r.status != 0) return r;
  if (*got == n) input_skip(in, n);
  return kDone;
}

void input_close(InputFile* in) {
  if (in->fd >= 0) file_close(in->fd);
  in->fd = -1;
  in->buffer = std::vector<uint8_t>();
}

}  // namespace klx
