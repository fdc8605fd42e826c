// The run-time stand-in's file access (see file_io.h).
#include "plugins/cobol/runtime/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fileio.h"
#include "common/cobol_protocol.h"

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

Outcome output_create(OutputFile* out, const std::string& given) {
  // An output named through a symbolic link replaces the file the link
  // points to, as writing through the link would, and keeps its
  // permissions; a new file gets the default ones.
  std::string path = given;
  struct stat lst;
  if (::lstat(given.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    if (char* real = ::realpath(given.c_str(), nullptr)) {
      path = real;
      std::free(real);
    }
  }
  struct stat old;
  const bool exists = file_stat(path.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return errno_outcome(EISDIR);
  out->mode = exists ? (old.st_mode & 07777) : file_default_mode();
  out->path = path;
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return {cobfs::ST_MISSING_FILE, ENOENT};
  std::string templ = folder + "." + name + ".XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  out->fd = file_mkstemps(buf.data(), 0);
  if (out->fd < 0) return errno_outcome(errno);
  out->temp_path = buf.data();
  out->buffer.assign(kIoBufferBytes, 0);
  out->used = 0;
  out->position = 0;
  return kDone;
}

void output_start_at(OutputFile* out, uint64_t offset) { out->position = offset; }

Outcome output_flush(OutputFile* out) {
  size_t done = 0;
  while (done < out->used) {
    const ssize_t n = file_pwrite(out->fd, out->buffer.data() + done, out->used - done,
                                  static_cast<off_t>(out->position + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_outcome(errno);
    }
    if (n == 0) return {cobfs::ST_DISK_FULL, ENOSPC};
    done += static_cast<size_t>(n);
  }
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
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < n) {
    const ssize_t w = file_pwrite(out->fd, bytes + done, n - done, static_cast<off_t>(offset + done));
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno_outcome(errno);
    }
    if (w == 0) return {cobfs::ST_DISK_FULL, ENOSPC};
    done += static_cast<size_t>(w);
  }
  return kDone;
}

Outcome output_commit(OutputFile* out) {
  Outcome result = output_flush(out);
  if (result.status == 0 && ::fchmod(out->fd, out->mode) != 0) result = errno_outcome(errno);
  if (result.status == 0 && ::fsync(out->fd) != 0) result = errno_outcome(errno);
  if (file_close(out->fd) != 0 && result.status == 0) result = errno_outcome(errno);
  out->fd = -1;
  if (result.status == 0 && ::rename(out->temp_path.c_str(), out->path.c_str()) != 0) result = errno_outcome(errno);
  if (result.status != 0) file_unlink(out->temp_path.c_str());
  out->temp_path.clear();
  out->buffer = std::vector<uint8_t>();
  return result;
}

void output_discard(OutputFile* out) {
  if (out->fd >= 0) file_close(out->fd);
  out->fd = -1;
  if (!out->temp_path.empty()) file_unlink(out->temp_path.c_str());
  out->temp_path.clear();
  out->buffer = std::vector<uint8_t>();
}

Outcome input_open(InputFile* in, const std::string& path) {
  in->fd = file_open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in->fd < 0) return errno_outcome(errno);
  struct stat st;
  if (file_fstat(in->fd, &st) != 0) return errno_outcome(errno);
  if (S_ISDIR(st.st_mode)) return errno_outcome(EISDIR);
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
    const Outcome r = input_read_at(in, in->next, in->buffer.data() + left, static_cast<size_t>(wanted), &read);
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
