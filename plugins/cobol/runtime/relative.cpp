// Relative files of the run-time stand-in (organisation 4).
//
// File format: a 32-byte header, then one slot per relative record number
// (the first slot is record 1), each slot a 4-byte little-endian length
// (0xFFFFFFFF for an empty slot) and room for the longest record, the
// record's bytes followed by zero bytes. Header (little endian):
//   0-3 "DVXR", 4 format version 1, 5 record form ('f' fixed, 'v'
//   variable), 8-11 record length (the longest for variable records),
//   12-15 bytes per slot, 16-23 number of slots.
// Records are written one after the other into slots 1, 2, 3, ...; reads
// give the records of the filled slots in slot order, then status 10 at
// every read after the last one. An input open must give the file's record
// length (item 10) and record form (the variable bit of the open flags), or
// it is refused with 39. A fixed record of another length, or a variable
// record longer than the record length, is refused with 44. Outputs get
// their name at the close, as every output of the library (file_io.h).
//
// Damaged files. An input whose size is not exactly the header and its
// number of slots is refused at the open with 30 (detail EIO), rather than
// read short or read into bytes the header does not count; so is, at its
// read, a slot whose length word is no length the writer gives (a fixed
// record of another length, a variable one longer than the record length).
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <vector>

#include "platform/fileio.h"
#include "common/cobol_protocol.h"
#include "plugins/cobol/runtime/runtime_files.h"

namespace klx {

namespace {

constexpr uint8_t kMark[4] = {'D', 'V', 'X', 'R'};
constexpr uint8_t kVersion = 1;
constexpr uint32_t kHeaderBytes = 32;
constexpr uint32_t kLengthWord = 4;
constexpr uint32_t kEmptySlot = 0xFFFFFFFFu;
constexpr int32_t kLongestRecord = static_cast<int32_t>(kIoBufferBytes) - 16;

struct RelativeFile {
  bool output = false;
  bool variable = false;
  uint32_t length = 0;          // record length (the longest for variable records)
  uint64_t slots = 0;           // slots written (output) or left to read (input)
  InputFile in;
  OutputFile out;
  std::vector<uint8_t> padding; // zero bytes behind a short record
  Outcome failure = kDone;      // a failed write spoils the output
};

void put_le(uint8_t* p, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}

uint64_t get_le(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

uint32_t slot_bytes(const RelativeFile& f) { return kLengthWord + f.length; }

// A file whose header does not describe its bytes.
Outcome damaged() { return {cobfs::ST_IO_ERROR, EIO}; }

Outcome open_input(RelativeFile* f, const std::string& path) {
  Outcome r = input_open(&f->in, path);
  if (r.status != 0) return r;
  uint8_t head[kHeaderBytes] = {};
  size_t got = 0;
  r = input_read_at(&f->in, 0, head, sizeof head, &got);
  if (r.status != 0) return r;
  if (got < kHeaderBytes || std::memcmp(head, kMark, sizeof kMark) != 0 || head[4] != kVersion)
    return {cobfs::ST_MISMATCH, 0};
  const bool variable = head[5] == 'v';
  if ((head[5] != 'f' && !variable) || variable != f->variable || get_le(head + 8, 4) != f->length ||
      get_le(head + 12, 4) != slot_bytes(*f))
    return {cobfs::ST_MISMATCH, 0};
  f->slots = get_le(head + 16, 8);
  struct stat st;
  if (file_fstat(f->in.fd, &st) != 0) return errno_outcome(errno);
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (size < kHeaderBytes || (size - kHeaderBytes) % slot_bytes(*f) != 0 ||
      (size - kHeaderBytes) / slot_bytes(*f) != f->slots)
    return damaged();
  input_seek(&f->in, kHeaderBytes, size);
  return kDone;
}

Outcome relative_open(void** state, const std::string& path, const Request& request, const OpenFlags& flags,
                      const SessionInfo& /*session*/) {
  int32_t length = 0;
  if (!request.number(cobfs::ITEM_MAX_LENGTH, &length) || length <= 0 || length > kLongestRecord)
    return {cobfs::ST_MISMATCH, 0};
  auto f = std::make_unique<RelativeFile>();
  f->output = flags.output;
  f->variable = flags.variable;
  f->length = static_cast<uint32_t>(length);
  Outcome r;
  if (f->output) {
    r = output_create(&f->out, path, true);
    output_start_at(&f->out, kHeaderBytes);
    f->padding.assign(f->length, 0);
  } else {
    r = open_input(f.get(), path);
    if (r.status != 0) input_close(&f->in);
  }
  if (r.status != 0) return r;
  *state = f.release();
  return kDone;
}

Outcome relative_read(void* state, uint8_t* area, uint32_t room, uint32_t* got) {
  auto* f = static_cast<RelativeFile*>(state);
  if (f->output) return {cobfs::ST_NOT_OPEN, 0};
  for (;;) {
    if (f->slots == 0) return {cobfs::ST_END, 0};
    const uint8_t* data = nullptr;
    size_t have = 0;
    const Outcome r = input_peek(&f->in, slot_bytes(*f), &data, &have);
    if (r.status != 0) return r;
    if (have < slot_bytes(*f)) return damaged();   // the file became shorter than its header says
    const uint32_t n = static_cast<uint32_t>(get_le(data, 4));
    if (n == kEmptySlot) {
      input_skip(&f->in, slot_bytes(*f));
      f->slots -= 1;
      continue;
    }
    if (f->variable ? n > f->length : n != f->length) return damaged();
    if (n > room) return {cobfs::ST_BAD_LENGTH, 0};
    if (n != 0) std::memcpy(area, data + kLengthWord, n);   // an empty record may come with no area
    input_skip(&f->in, slot_bytes(*f));
    f->slots -= 1;
    *got = n;
    return kDone;
  }
}

Outcome relative_write(void* state, const uint8_t* record, uint32_t n) {
  auto* f = static_cast<RelativeFile*>(state);
  if (!f->output) return {cobfs::ST_NOT_OPEN, 0};
  if (f->failure.status != 0) return f->failure;
  if (f->variable ? n > f->length : n != f->length) return {cobfs::ST_BAD_LENGTH, 0};
  uint8_t word[kLengthWord];
  put_le(word, n, 4);
  Outcome w = output_append(&f->out, word, sizeof word);
  if (w.status == 0) w = output_append(&f->out, record, n);
  if (w.status == 0) w = output_append(&f->out, f->padding.data(), f->length - n);
  if (w.status != 0) {
    f->failure = w;
    return w;
  }
  f->slots += 1;
  return kDone;
}

Outcome relative_close(void* state) {
  std::unique_ptr<RelativeFile> f(static_cast<RelativeFile*>(state));
  if (!f->output) {
    input_close(&f->in);
    return kDone;
  }
  if (f->failure.status != 0) {
    output_discard(&f->out);
    return f->failure;
  }
  uint8_t head[kHeaderBytes] = {};
  std::memcpy(head, kMark, sizeof kMark);
  head[4] = kVersion;
  head[5] = f->variable ? 'v' : 'f';
  put_le(head + 8, f->length, 4);
  put_le(head + 12, slot_bytes(*f), 4);
  put_le(head + 16, f->slots, 8);
  const Outcome r = output_write_at(&f->out, 0, head, sizeof head);
  if (r.status != 0) {
    output_discard(&f->out);
    return r;
  }
  return output_commit(&f->out);
}

void relative_discard(void* state) {
  std::unique_ptr<RelativeFile> f(static_cast<RelativeFile*>(state));
  if (f->output) output_discard(&f->out);
  else input_close(&f->in);
}

}  // namespace

const OrganisationOps kRelativeOps = {cobfs::ORG_RELATIVE, relative_open, relative_read, relative_write,
                                      relative_close, relative_discard};

}  // namespace klx
