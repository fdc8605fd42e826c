// Fuzz target: the slot decoding of all six Micro Focus readers (indexed
// data files fixed and variable, record-sequential fixed and variable,
// relative fixed and variable) on slots of any content behind a valid
// file header; the properties are those of mf_read_driver.h.
//
// Input: four control bytes, then the slots.
//   byte 0: the reader (value mod 6: indexed fixed, indexed variable,
//           record-sequential fixed, record-sequential variable, relative
//           fixed, relative variable)
//   byte 1: record length (1 .. 255, or 5000 when 0: 4-byte record headers)
//   byte 2: block capacity in records of the longest form (1 .. 4; 0 is 1)
//           plus 0 .. 3 spare bytes (bits 4-5)
//   byte 3: the maximum record length the header names, when not 0 (it
//           decides the record header size: 4 bytes from 4095 on);
//           else the record length
//
// Links: dvxmfcobol_objects dvx_common
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mf_read_driver.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  fuzz::Controls controls(data, size);
  const int reader = controls.byte() % fuzz::MF_READERS;
  const uint8_t length_byte = controls.byte();
  const uint8_t capacity_byte = controls.byte();
  const uint8_t header_byte = controls.byte();
  const uint32_t record_length = length_byte == 0 ? 5000 : length_byte;
  const bool variable = fuzz::mf_reader_is_variable(reader);
  const size_t one = variable ? 4 + ((size_t{record_length} + 3) & ~size_t{3}) : record_length;
  const size_t records = (capacity_byte & 3) == 0 ? 1 : (capacity_byte & 3) + 1;
  const size_t capacity = records * one + ((capacity_byte >> 4) & 3);

  std::vector<uint8_t> file;
  const bool has_header = reader == fuzz::IDX_FIXED || reader == fuzz::IDX_VARIABLE || reader == fuzz::SEQ_VARIABLE ||
                          reader == fuzz::REL_VARIABLE;
  if (has_header) {
    file.resize(mf::kFileHeaderBytes);
    const uint32_t named = header_byte == 0 ? record_length : (header_byte == 0xFF ? 4095 : header_byte);
    mf::build_file_header(file.data(), reader == fuzz::REL_VARIABLE ? mf::KIND_RELATIVE : mf::KIND_SEQUENTIAL, named);
  }
  file.insert(file.end(), controls.rest(), controls.rest() + controls.rest_size());
  fuzz::mf_check_reader(reader, record_length, capacity, file.data(), file.size());
  return 0;
}
