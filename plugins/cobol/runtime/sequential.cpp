// Sequential files of the run-time stand-in (organisation 2), in two
// kinds told by the open flags (the 06h bits of the first flag byte):
//
// Record sequential. Fixed records stand back to back, exactly the record
// length (item 10) each, with nothing else in the file; so a native file
// of fixed records is a record-sequential file as it stands. Variable
// records are each a 4-byte little-endian length and that many bytes. A
// file that ends inside a record, or a variable record longer than the
// open's record length, is refused with 44 when it is read.
//
// Line sequential. Every record is one line ending in LF; a line ending in
// CR LF is read without its CR, and a last line without LF is read as it
// stands. A fixed read of a line shorter than the record length is filled
// up with blanks and gives the record length; a variable read gives the
// line's length. A line longer than the record length is refused with 44.
// A write puts the record and LF; a record that holds an LF or ends with a
// CR could not be read back as it was written, and is refused (30 with the
// detail EINVAL).
//
// Which kind a file is, is what its open says: the record preview opens
// every sequential file with the flags of record sequential (00 09 08 00,
// or 00 09 48 00 for variable records), so it sees a line-sequential file
// as record sequential: as fixed records, the file's bytes (line ends
// included) cut into records of the record length, and 44 where the file
// ends inside a record; as variable records, its first bytes read as a
// length word that does not fit, refused with 44.
//
// Both: a write of a fixed record of another length, or of a variable
// record longer than the record length, is refused with 44. A read after
// the end answers 10 again. An output gets its name only at the close
// (file_io.h); a write that failed on the file system spoils it: the close
// drops it, leaving the target as it was, and answers that status again.
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>

#include "platform/fileio.h"
#include "common/cobol_protocol.h"
#include "plugins/cobol/runtime/runtime_files.h"

namespace klx {

namespace {

constexpr uint32_t kLengthWord = 4;
// The longest record: a line, its CR and LF must fit the read-ahead buffer.
constexpr int32_t kLongestRecord = static_cast<int32_t>(kIoBufferBytes) - 16;

struct SequentialFile {
  bool output = false;
  bool variable = false;
  bool line = false;
  uint32_t length = 0;          // the open's record length (the longest for variable records)
  InputFile in;
  OutputFile out;
  Outcome failure = kDone;      // a failed write spoils the output
};

Outcome bad_length() { return {cobfs::ST_BAD_LENGTH, 0}; }

uint32_t get_le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

Outcome sequential_open(void** state, const std::string& path, const Request& request, const OpenFlags& flags,
                        const SessionInfo& /*session*/) {
  int32_t length = 0;
  if (!request.number(cobfs::ITEM_MAX_LENGTH, &length) || length <= 0 || length > kLongestRecord)
    return {cobfs::ST_MISMATCH, 0};
  auto f = std::make_unique<SequentialFile>();
  f->output = flags.output;
  f->variable = flags.variable;
  f->line = flags.line;
  f->length = static_cast<uint32_t>(length);
  Outcome r;
  if (f->output) {
    r = output_create(&f->out, path, false);
  } else {
    r = input_open(&f->in, path);
    struct stat st;
    if (r.status == 0 && file_fstat(f->in.fd, &st) != 0) r = errno_outcome(errno);
    // A stream (a pipe, a FIFO, /dev/stdin) has no size to stop at: it is
    // read to its end.
    if (r.status == 0) input_seek(&f->in, 0, f->in.stream ? kInputToTheEnd : static_cast<uint64_t>(st.st_size));
    if (r.status != 0) input_close(&f->in);
  }
  if (r.status != 0) return r;
  *state = f.release();
  return kDone;
}

Outcome read_line(SequentialFile* f, uint8_t* area, uint32_t room, uint32_t* got) {
  const uint8_t* data = nullptr;
  size_t have = 0;
  // A line of the record length, its CR and its LF.
  const Outcome r = input_peek(&f->in, f->length + 2, &data, &have);
  if (r.status != 0) return r;
  if (have == 0) return {cobfs::ST_END, 0};
  const auto* lf = static_cast<const uint8_t*>(std::memchr(data, '\n', have));
  size_t taken;
  size_t n;
  if (lf != nullptr) {
    n = static_cast<size_t>(lf - data);
    taken = n + 1;
    if (n > 0 && data[n - 1] == '\r') --n;
  } else if (have < f->length + 2) {
    n = taken = have;   // the last line, without its LF
  } else {
    return bad_length();
  }
  if (n > f->length) return bad_length();
  const uint32_t delivered = f->variable ? static_cast<uint32_t>(n) : f->length;
  if (delivered > room) return bad_length();
  if (n != 0) std::memcpy(area, data, n);   // an empty record may come with no area at all
  if (!f->variable) std::memset(area + n, ' ', f->length - n);
  input_skip(&f->in, taken);
  *got = delivered;
  return kDone;
}

Outcome read_record(void* state, uint8_t* area, uint32_t room, uint32_t* got) {
  auto* f = static_cast<SequentialFile*>(state);
  if (f->output) return {cobfs::ST_NOT_OPEN, 0};
  if (f->line) return read_line(f, area, room, got);
  const uint8_t* data = nullptr;
  size_t have = 0;
  uint32_t n = f->length;
  if (f->variable) {
    const Outcome r = input_peek(&f->in, kLengthWord, &data, &have);
    if (r.status != 0) return r;
    if (have == 0) return {cobfs::ST_END, 0};
    if (have < kLengthWord) return bad_length();
    n = get_le32(data);
    if (n > f->length) return bad_length();
  }
  const uint32_t word = f->variable ? kLengthWord : 0;
  const Outcome r = input_peek(&f->in, word + n, &data, &have);
  if (r.status != 0) return r;
  if (have == 0) return {cobfs::ST_END, 0};
  if (have < word + n) return bad_length();
  if (n > room) return bad_length();
  if (n != 0) std::memcpy(area, data + word, n);   // an empty record may come with no area at all
  input_skip(&f->in, word + n);
  *got = n;
  return kDone;
}

Outcome write_record(void* state, const uint8_t* record, uint32_t n) {
  auto* f = static_cast<SequentialFile*>(state);
  if (!f->output) return {cobfs::ST_NOT_OPEN, 0};
  if (f->failure.status != 0) return f->failure;
  if (f->variable ? n > f->length : n != f->length) return bad_length();
  Outcome w = kDone;
  if (f->line) {
    if ((n != 0 && std::memchr(record, '\n', n) != nullptr) || (n != 0 && record[n - 1] == '\r'))
      return {cobfs::ST_IO_ERROR, EINVAL};
    static const uint8_t kLf = '\n';
    w = output_append(&f->out, record, n);
    if (w.status == 0) w = output_append(&f->out, &kLf, 1);
  } else {
    if (f->variable) {
      const uint8_t word[kLengthWord] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                                         static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 24)};
      w = output_append(&f->out, word, sizeof word);
    }
    if (w.status == 0) w = output_append(&f->out, record, n);
  }
  if (w.status != 0) f->failure = w;
  return w;
}

Outcome sequential_close(void* state) {
  std::unique_ptr<SequentialFile> f(static_cast<SequentialFile*>(state));
  if (!f->output) {
    input_close(&f->in);
    return kDone;
  }
  if (f->failure.status != 0) {
    output_discard(&f->out);
    return f->failure;
  }
  return output_commit(&f->out);
}

void sequential_discard(void* state) {
  std::unique_ptr<SequentialFile> f(static_cast<SequentialFile*>(state));
  if (f->output) output_discard(&f->out);
  else input_close(&f->in);
}

}  // namespace

const OrganisationOps kSequentialOps = {cobfs::ORG_SEQUENTIAL, sequential_open, read_record, write_record,
                                        sequential_close, sequential_discard};

}  // namespace klx
