// Fuzz target: the file-header reading of the Micro Focus readers (the
// 128-byte header, its magic and its maximum record length, which decides
// the record header size) and what follows from it, on files of any
// content; the properties are those of mf_read_driver.h.
//
// Input: two control bytes, then the file.
//   byte 0: bits 0-1 the reader (indexed fixed, indexed variable,
//           record-sequential variable, relative variable); bit 2 puts the
//           long magic 30 00 00 7C over the file's first 4 bytes, bit 3
//           the short one 30 7E 00 00 (so that the fuzzer gets past the
//           magic check often)
//   byte 1: record length (1 .. 255, or 4095 when 0) and with it the block
//           capacity (room for two of the longest records)
//
// Links: dvxmfcobol_objects dvx_common
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "mf_read_driver.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  fuzz::Controls controls(data, size);
  const uint8_t choice = controls.byte();
  const uint8_t length_byte = controls.byte();
  static const int kReaders[4] = {fuzz::IDX_FIXED, fuzz::IDX_VARIABLE, fuzz::SEQ_VARIABLE, fuzz::REL_VARIABLE};
  const int reader = kReaders[choice & 3];
  const uint32_t record_length = length_byte == 0 ? 4095 : length_byte;
  std::vector<uint8_t> file(controls.rest(), controls.rest() + controls.rest_size());
  if (file.size() >= 4 && (choice & 0x04) != 0) std::memcpy(file.data(), "\x30\x00\x00\x7C", 4);
  else if (file.size() >= 4 && (choice & 0x08) != 0) std::memcpy(file.data(), "\x30\x7E\x00\x00", 4);
  const size_t capacity = 2 * (8 + size_t{record_length});
  fuzz::mf_check_reader(reader, record_length, capacity, file.data(), file.size());
  return 0;
}
