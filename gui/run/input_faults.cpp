// Finding the record at fault in a run's inputs (input_faults.h): one
// reader of text records over regular files, and the two questions asked
// of each record.
#include "gui/run/input_faults.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

#include "dravonix/dvxfield.h"
#include "platform/fileio.h"

namespace {

constexpr size_t kChunk = 1 << 16;

// Calls `record` with each record of the file (its bytes without the
// separator, and its number) until it answers true; false when the file
// is no regular file, cannot be read, or no record answered true. A
// record is held whole only up to `keep` bytes; its full length is passed
// on all the same.
using RecordCheck = std::function<bool(const std::string& bytes, uint64_t length, uint64_t number)>;

bool each_record(const std::string& path, const std::string& separator, uint64_t keep, const RecordCheck& record) {
  if (separator.empty()) return false;
  int fd = file_open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (file_fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    file_close(fd);
    return false;
  }
  // Separators are one or two bytes (CR LF, CR, LF): a record ends at
  // each of the separator's last bytes that follows its first one.
  const char last = separator.back();
  const size_t cap = keep + separator.size();
  std::string held;     // the current record's first bytes (at most cap)
  uint64_t length = 0;  // the current record's bytes so far, its separator's included
  char before = 0;      // the byte read last
  uint64_t number = 0;
  bool answered = false;
  std::vector<char> chunk(kChunk);
  while (!answered) {
    ssize_t got = file_read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    const size_t n = static_cast<size_t>(got);
    for (size_t i = 0; i < n && !answered;) {
      const void* hit = std::memchr(chunk.data() + i, last, n - i);
      const size_t stop = hit ? static_cast<size_t>(static_cast<const char*>(hit) - chunk.data()) + 1 : n;
      if (held.size() < cap) held.append(chunk.data() + i, std::min(stop - i, cap - held.size()));
      length += stop - i;
      const char first_of_pair = stop - i >= 2 ? chunk[stop - 2] : before;
      before = chunk[stop - 1];
      i = stop;
      if (!hit) break;
      if (separator.size() == 2 && (length < 2 || first_of_pair != separator[0])) continue;
      ++number;
      const uint64_t bytes = length - separator.size();
      if (held.size() > bytes) held.resize(bytes);
      answered = record(held, bytes, number);
      held.clear();
      length = 0;
    }
  }
  if (!answered && length > 0) {
    ++number;
    answered = record(held, length, number);
  }
  file_close(fd);
  return answered;
}

bool single_byte_text(uint8_t type) { return type == FT_ASC || type == FT_UT8; }

bool blank(uint8_t c) { return c == ' ' || c == '\t'; }

}  // namespace

bool numeric_text(const uint8_t* bytes, size_t length) {
  size_t i = 0;
  bool sign = false;
  for (; i < length; ++i) {
    const uint8_t c = bytes[i];
    if (blank(c)) continue;
    if (c == '+' || c == '-') {
      if (sign) return false;
      sign = true;
      continue;
    }
    if (c >= '0' && c <= '9') break;
    return false;
  }
  if (i == length) return false;
  while (i < length && bytes[i] >= '0' && bytes[i] <= '9') ++i;
  for (; i < length; ++i) {
    if (!blank(bytes[i])) return false;
  }
  return true;
}

std::string record_separator(uint8_t line_delimiter) {
  switch (line_delimiter) {
    case 1: return "\n";
    case 2: return "\r";
    default: return "\r\n";
  }
}

namespace {

// The first record of the inputs whose length `fault` accepts.
bool find_record(const std::vector<std::string>& inputs, const std::string& separator,
                 const std::function<bool(uint64_t length)>& fault, InputFault* found) {
  for (const std::string& path : inputs) {
    uint64_t at = 0;
    if (each_record(path, separator, 0, [&](const std::string&, uint64_t length, uint64_t number) {
          if (!fault(length)) return false;
          at = number;
          return true;
        })) {
      *found = InputFault{path, at, 0};
      return true;
    }
  }
  return false;
}

}  // namespace

bool find_long_record(const std::vector<std::string>& inputs, uint32_t record_length, const std::string& separator,
                      InputFault* found) {
  return find_record(inputs, separator, [record_length](uint64_t length) { return length > record_length; }, found);
}

bool find_short_record(const std::vector<std::string>& inputs, uint64_t end, const std::string& separator,
                       InputFault* found) {
  return find_record(inputs, separator, [end](uint64_t length) { return length < end; }, found);
}

bool find_invalid_sum_field(const std::vector<std::string>& inputs, const std::vector<SummationField>& fields,
                            const std::string& separator, InputFault* found) {
  uint64_t keep = 0;
  for (const SummationField& f : fields) {
    if (single_byte_text(f.type)) keep = std::max<uint64_t>(keep, uint64_t{f.position} + f.length);
  }
  if (keep == 0) return false;
  for (const std::string& path : inputs) {
    uint64_t at = 0;
    size_t which = 0;
    if (each_record(path, separator, keep, [&](const std::string& bytes, uint64_t, uint64_t number) {
          for (size_t i = 0; i < fields.size(); ++i) {
            const SummationField& f = fields[i];
            if (!single_byte_text(f.type) || uint64_t{f.position} + f.length > bytes.size()) continue;
            if (!numeric_text(reinterpret_cast<const uint8_t*>(bytes.data()) + f.position, f.length)) {
              at = number;
              which = i;
              return true;
            }
          }
          return false;
        })) {
      *found = InputFault{path, at, which};
      return true;
    }
  }
  return false;
}
