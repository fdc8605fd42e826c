// The run-time stand-in's file access: buffered reading of an input,
// and outputs written to a temporary file beside their name that gets the
// name only when the file is closed, so a run that fails or dies never
// leaves a half-written file that looks complete. Every file call goes
// through the platform's file door, so the tests' fault injection reaches
// the stand-in as well.
//
//   Outcome            a status byte and its detail (errno).
//   errno_outcome      the status of a failed system call.
//   output_create      a new temporary file ".<name>.XXXXXX" beside path
//                      (beside the file a symbolic link names).
//   output_append      buffered writing at the end.
//   output_write_at    writes bytes at an offset (the header at the close).
//   output_commit      flushes, syncs and gives the file its name.
//   output_discard     closes and removes the temporary file.
//   input_open         opens an input.
//   input_read_at      reads bytes at an offset (headers, blocks).
//   input_seek         where buffered reading starts and where it stops.
//   input_take         the next n bytes of buffered reading.
//   input_close        closes an input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace klx {

// The answer to one request: a status (cobfs::Status) and its detail code.
struct Outcome {
  uint8_t status;
  int32_t detail;
};
constexpr Outcome kDone{0x00, 0};

// The status of a system call that failed with err: 35 no such file (or
// folder), 37 no permission, 34 no space left, 30 anything else; the detail
// is err.
Outcome errno_outcome(int err);

struct OutputFile {
  int fd = -1;
  std::string path;               // the name the file gets at the close
  std::string temp_path;          // its name while it is written
  unsigned mode = 0;              // the permission bits it gets (the old file's, else the default)
  std::vector<uint8_t> buffer;    // bytes not yet written
  size_t used = 0;                // bytes in buffer
  uint64_t position = 0;          // file offset of buffer[0]
};

Outcome output_create(OutputFile* out, const std::string& path);
// Buffered writing from the current end; the first append writes at
// *start* (set by output_create to 0; callers may move it first).
void output_start_at(OutputFile* out, uint64_t offset);
Outcome output_append(OutputFile* out, const void* data, size_t n);
Outcome output_flush(OutputFile* out);
Outcome output_write_at(OutputFile* out, uint64_t offset, const void* data, size_t n);
Outcome output_commit(OutputFile* out);
void output_discard(OutputFile* out);

struct InputFile {
  int fd = -1;
  std::vector<uint8_t> buffer;    // read-ahead
  size_t begin = 0;               // first unread byte in buffer
  size_t end = 0;                 // end of the bytes in buffer
  uint64_t next = 0;              // file offset of the byte after buffer[end - 1]
  uint64_t limit = 0;             // buffered reading stops here
};

Outcome input_open(InputFile* in, const std::string& path);
// Reads n bytes at offset into dst; *got is less than n at the end of the file.
Outcome input_read_at(InputFile* in, uint64_t offset, void* dst, size_t n, size_t* got);
void input_seek(InputFile* in, uint64_t offset, uint64_t limit);
// Points *data at the next n bytes (at most the buffer's size) and moves
// past them; *got is less than n when the limit comes first (then nothing
// is taken).
Outcome input_take(InputFile* in, size_t n, const uint8_t** data, size_t* got);
// Looks at the next bytes without taking them: up to n of them, *got says
// how many there are before the limit.
Outcome input_peek(InputFile* in, size_t n, const uint8_t** data, size_t* got);
void input_skip(InputFile* in, size_t n);
void input_close(InputFile* in);

// Bytes of read-ahead and write-behind buffers.
constexpr size_t kIoBufferBytes = 1 << 20;

}  // namespace klx
