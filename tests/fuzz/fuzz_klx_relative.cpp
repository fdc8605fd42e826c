// Fuzz target: the reader of relative files of the COBOL run-time stand-in
// (klxfrm.so, plugins/cobol/runtime/relative.cpp): a 32-byte header with
// its slot count, then the slots, each a length word and room for the
// longest record.
//
// The open asks for the record length and form the header names (bytes
// 8-11 and 5) so that most inputs reach the slots; the first input byte
// chooses a smaller record area now and then. Besides the driver's
// properties (klx_read_driver.h): a fixed record is exactly the record
// length and a variable one at most that, and whenever the reads reach the
// end of the file its size is exactly the header and the counted slots,
// and no more records were read than slots counted. A file whose count
// does not describe its bytes must fail, never end as if it were whole.
//
// Input: 1 control byte, then the file's bytes.
//
// Links: klxfrm_objects dvx_platform
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "klx_read_driver.h"

namespace {

uint64_t le(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  fuzz::Controls controls(data, size);
  const uint8_t control = controls.byte();
  const uint8_t* file = controls.rest();
  const size_t file_size = controls.rest_size();
  const std::string path = fuzz::file("in.rel");
  fuzz::write_file(path, file, file_size);

  uint8_t head[32] = {};
  std::memcpy(head, file, file_size < sizeof head ? file_size : sizeof head);
  // Record lengths beyond a few kilobytes only make the slots large.
  const uint32_t length = static_cast<uint32_t>(le(head + 8, 4));
  if (length == 0 || length > 4096) return 0;
  const bool variable = head[5] == 'v';
  klxfuzz::OpenRequest open;
  open.number(cobfs::ITEM_ORGANISATION, cobfs::ORG_RELATIVE);
  open.number(cobfs::ITEM_MAX_LENGTH, static_cast<int32_t>(length));
  const klx::OpenFlags flags{false, variable, false};
  const uint32_t room = (control & 0x80) != 0 ? (control & 0x7F) : length;

  const klxfuzz::ReadLog log = klxfuzz::read_all(klx::kRelativeOps, path, open, flags, room, file_size);
  if (!log.opened) return 0;
  for (uint32_t n : log.lengths) FUZZ_CHECK(variable ? n <= length : n == length);
  if (log.reached_end) {
    const uint64_t slots = le(head + 16, 8);
    const uint64_t slot_bytes = 4 + uint64_t{length};
    FUZZ_CHECK(file_size >= 32 && (file_size - 32) % slot_bytes == 0 && (file_size - 32) / slot_bytes == slots);
    FUZZ_CHECK(log.lengths.size() <= slots);
  }
  return 0;
}
