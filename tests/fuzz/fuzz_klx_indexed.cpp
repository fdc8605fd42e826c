// Fuzz target: the reader of indexed files of the COBOL run-time stand-in
// (klxfrm.so, plugins/cobol/runtime/indexed.cpp), on files anyone may hand
// it: a header and key blocks, the counts of its own bytes 56-79 and the
// data area.
//
// The open asks for what the file's header says (its maximum record length,
// the variable bit for differing lengths) so that most inputs reach the
// records; the first input byte chooses a smaller record area now and then.
// Besides the driver's properties (klx_read_driver.h), the counts must hold
// whenever the reads reach the end of the file: as many records as the
// header counts, each a length word and its bytes, filling the data area
// exactly up to the end of the file, and every length within the header's
// minimum and maximum. A file whose counts do not describe its bytes must
// fail (the open or a read), never end as if it were whole.
//
// Input: 1 control byte, then the file's bytes.
//
// Links: klxfrm_objects dvx_platform
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "klx_read_driver.h"

namespace {

uint64_t be(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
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
  const std::string path = fuzz::file("in.idx");
  fuzz::write_file(path, file, file_size);

  uint8_t head[256] = {};
  std::memcpy(head, file, file_size < sizeof head ? file_size : sizeof head);
  const uint32_t min_length = static_cast<uint32_t>(be(head + 16, 2));
  const uint32_t max_length = static_cast<uint32_t>(be(head + 18, 2));
  klxfuzz::OpenRequest open;
  open.number(cobfs::ITEM_ORGANISATION, cobfs::ORG_INDEXED);
  open.number(cobfs::ITEM_MAX_LENGTH, static_cast<int32_t>(max_length));
  const klx::OpenFlags flags{false, min_length != max_length, false};
  const uint32_t room = (control & 0x80) != 0 ? (control & 0x7F) : max_length;

  const klxfuzz::ReadLog log = klxfuzz::read_all(klx::kIndexedOps, path, open, flags, room, file_size);
  if (!log.opened) return 0;
  for (uint32_t n : log.lengths) FUZZ_CHECK(n >= min_length && n <= max_length);
  if (log.reached_end) {
    const uint64_t records = be(head + 56, 8);
    const uint64_t start = be(head + 64, 8);
    const uint64_t bytes = be(head + 72, 8);
    FUZZ_CHECK(log.lengths.size() == records);
    FUZZ_CHECK(start <= file_size && bytes == file_size - start);
    FUZZ_CHECK(log.record_bytes + 4 * records == bytes);
  }
  return 0;
}
