// Fuzz target: the readers of sequential files of the COBOL run-time
// stand-in (klxfrm.so, plugins/cobol/runtime/sequential.cpp): record
// sequential files of fixed records back to back or of variable records
// (a length word and its bytes each), and line-sequential files.
//
// Two control bytes choose the record length (1 to 1024) and the kind:
// bit 0 variable records, bit 1 line sequential, bit 2 a smaller record
// area. Besides the driver's properties (klx_read_driver.h): a fixed
// record is exactly the record length (a short line is filled up), a
// variable one at most that; and whenever the reads reach the end of the
// file, record sequential records account for every byte of it (fixed:
// count x length; variable: each record and its word), and line-sequential
// lines for no more bytes than the file holds. A file that ends inside a
// record must fail, never end as if it were whole.
//
// Input: 2 control bytes, then the file's bytes.
//
// Links: klxfrm_objects dvx_platform
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "klx_read_driver.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  fuzz::Controls controls(data, size);
  const uint8_t kind = controls.byte();
  const uint32_t length = 1 + (static_cast<uint32_t>(controls.byte()) * 4 + (kind >> 6)) % 1024;
  const bool variable = (kind & 1) != 0;
  const bool line = (kind & 2) != 0;
  const uint32_t room = (kind & 4) != 0 ? length / 2 : length;
  const uint8_t* file = controls.rest();
  const size_t file_size = controls.rest_size();
  const std::string path = fuzz::file("in.seq");
  fuzz::write_file(path, file, file_size);

  klxfuzz::OpenRequest open;
  open.number(cobfs::ITEM_ORGANISATION, cobfs::ORG_SEQUENTIAL);
  open.number(cobfs::ITEM_MAX_LENGTH, static_cast<int32_t>(length));
  const klx::OpenFlags flags{false, variable, line};

  const klxfuzz::ReadLog log = klxfuzz::read_all(klx::kSequentialOps, path, open, flags, room, file_size);
  if (!log.opened) return 0;
  for (uint32_t n : log.lengths) FUZZ_CHECK(variable ? n <= length : n == length);
  if (log.reached_end) {
    const uint64_t count = log.lengths.size();
    if (line) {
      // Each line took its bytes and (but for the last) a line end; a
      // fixed read fills a short line up, so only variable reads count.
      if (variable) FUZZ_CHECK(log.record_bytes <= file_size);
      FUZZ_CHECK(count <= file_size);
    } else if (variable) {
      FUZZ_CHECK(log.record_bytes + 4 * count == file_size);
    } else {
      FUZZ_CHECK(count * length == file_size);
    }
  }
  return 0;
}
