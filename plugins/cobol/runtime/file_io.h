// The run-time stand-in's file access: buffered reading of an input, and
// outputs that carry their name only once they are complete. An output is
// a thin layer over the suite's own output path (platform/output_file.h),
// the one the native and Micro Focus outputs take, and every byte of it is
// written through that path: a new file without a name in the output's
// folder that takes the name at the close, a short temporary name
// (".dvxtmp." and six letters) where it replaces a file, synced before it
// takes the name where it replaces one, symbolic links followed only as
// the kernel's protected_symlinks rule allows, the replaced file's owner,
// group, mode and extended attributes carried over, and a file that must
// be written in place (more than one hard link, a folder the process may
// not add to, another user's file) left as it is until its complete
// result, staged in a work folder, is copied over it at the close. So a
// run that fails or dies never leaves a half-written file that looks
// complete, nor a temporary beside it. Indexed and relative files are
// written at positions (their head last): their output refuses, at the
// open, a target that cannot seek (a FIFO, a pipe, a terminal; status 30
// with the detail ESPIPE); a sequential file is written in order and goes
// to a FIFO or a pipe as well. Every file call goes through the
// platform's file door, so the tests' fault injection reaches the
// stand-in as well.
//
//   Outcome            a status byte and its detail (errno).
//   errno_outcome      the status of a failed system call.
//   output_create      a new output for path; positioned: written at
//                      offsets (indexed and relative files write their
//                      head last, and an indexed file may reorder its
//                      records), refused where the target cannot seek.
//   output_append      buffered writing at the end.
//   output_write_at    writes bytes at an offset (the header at the close).
//   output_commit      flushes and gives the file its name.
//   output_discard     closes it; the target stays as it was.
//   output_scratch     a file without a name in the work folder, for an
//                      output's own scratch (the indexed reorder).
//   input_open         opens an input; a stream (a pipe, FIFO, socket or
//                      terminal, /dev/stdin among them) is marked so.
//   input_read_at      reads bytes at an offset (headers, blocks); a
//                      stream refuses it (ESPIPE), so the kinds that need
//                      positions refuse a stream.
//   input_seek         where buffered reading starts and where it stops;
//                      a stream is read in order from where it stands,
//                      and to its end (kInputToTheEnd).
//   input_take         the next n bytes of buffered reading.
//   input_close        closes an input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/output_file.h"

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
  ::OutputFile file{};                   // the output itself; file.fd is the descriptor written
  bool open = false;                     // created and neither committed nor discarded
  bool positioned = false;               // written at offsets (output_write_at), not in order
  std::unique_ptr<char[]> target_text;   // storage of file.target (stays where it is)
  std::unique_ptr<char[]> folder_text;   // storage of the work folder list (file.stage_folders)
  std::vector<uint8_t> buffer;           // bytes not yet written
  size_t used = 0;                       // bytes in buffer
  uint64_t position = 0;                 // file offset of buffer[0]
};

Outcome output_create(OutputFile* out, const std::string& path, bool positioned);
// Buffered writing from the current end; the first append writes at
// *start* (set by output_create to 0; callers may move it first).
void output_start_at(OutputFile* out, uint64_t offset);
Outcome output_append(OutputFile* out, const void* data, size_t n);
Outcome output_flush(OutputFile* out);
Outcome output_write_at(OutputFile* out, uint64_t offset, const void* data, size_t n);
Outcome output_commit(OutputFile* out);
void output_discard(OutputFile* out);
// A new file without a name (read-write) in the first work folder that
// takes one (platform/workfile.h); its descriptor, or -1 with errno.
int output_scratch(const OutputFile* out);

struct InputFile {
  int fd = -1;
  bool stream = false;            // a pipe, FIFO, socket or terminal: read in order to its end, never at offsets
  std::vector<uint8_t> buffer;    // read-ahead
  size_t begin = 0;               // first unread byte in buffer
  size_t end = 0;                 // end of the bytes in buffer
  uint64_t next = 0;              // file offset of the byte after buffer[end - 1]
  uint64_t limit = 0;             // buffered reading stops here
};

Outcome input_open(InputFile* in, const std::string& path);
// The limit of input_seek for reading on to the end, whatever it is.
constexpr uint64_t kInputToTheEnd = ~uint64_t{0};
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
