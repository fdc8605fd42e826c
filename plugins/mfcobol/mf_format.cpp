// The bytes of Micro Focus data files: the 128-byte file header, the 2- or
// 4-byte record headers and the slots records are kept in. Pure functions
// over byte arrays; the readers and writers do the file work.
//
// build_file_header    the header the writers put at the start of a
//                      variable file: magic, the fixed bytes 37, 39 (file
//                      kind), 48 and 61, and the maximum record length as
//                      one 32-bit field in bytes 54-57 (lengths below 65536
//                      leave 54-55 zero, so 56-57 alone carry them)
// parse_file_header    checks the magic (either form) and reads the
//                      maximum record length back from the same field
// put_record_header    type in the high 4 bits, length in the other 12 or
// get_record_header    28 bits, big-endian
// sequential_slot_size header + data rounded up to 4, at least 8 with
//                      2-byte headers (a 3-byte record takes 8 bytes, a
//                      7-byte one 12)
// build_*_slot         one record's slot in each file form (see
//                      mf_internal.h), returning its size
#include <cstring>

#include "plugins/mfcobol/mf_internal.h"

namespace mf {

namespace {

constexpr uint8_t kMagicShort[4] = {0x30, 0x7E, 0x00, 0x00};
constexpr uint8_t kMagicLong[4] = {0x30, 0x00, 0x00, 0x7C};
constexpr uint32_t kShortSlotMinimum = 8;   // least slot size with 2-byte headers
constexpr uint8_t kPadSequential = 0x20;    // sequential slots are padded with spaces

void put_be32(uint8_t* out, uint32_t v) {
  out[0] = static_cast<uint8_t>(v >> 24);
  out[1] = static_cast<uint8_t>(v >> 16);
  out[2] = static_cast<uint8_t>(v >> 8);
  out[3] = static_cast<uint8_t>(v);
}

uint32_t get_be32(const uint8_t* in) {
  return (uint32_t{in[0]} << 24) | (uint32_t{in[1]} << 16) | (uint32_t{in[2]} << 8) | in[3];
}

}  // namespace

void build_file_header(uint8_t* out, uint8_t kind, uint32_t max_length) {
  std::memset(out, 0, kFileHeaderBytes);
  std::memcpy(out, record_header_size(max_length) == 4 ? kMagicLong : kMagicShort, 4);
  out[36] = 0x00;
  out[37] = 0x3E;
  out[39] = kind;
  out[48] = 0x01;
  put_be32(out + 54, max_length);
  out[60] = 0x00;
  out[61] = 0x01;
}

int parse_file_header(const uint8_t* in, uint32_t* max_length) {
  if (std::memcmp(in, kMagicShort, 4) != 0 && std::memcmp(in, kMagicLong, 4) != 0) return -1;
  *max_length = get_be32(in + 54);
  return 0;
}

void put_record_header(uint8_t* out, uint32_t header_size, uint8_t type, uint32_t length) {
  if (header_size == 2) {
    out[0] = static_cast<uint8_t>((type << 4) | ((length >> 8) & 0x0F));
    out[1] = static_cast<uint8_t>(length);
    return;
  }
  put_be32(out, (uint32_t{type} << 28) | (length & kMaxLongLength));
}

void get_record_header(const uint8_t* in, uint32_t header_size, uint8_t* type, uint32_t* length) {
  *type = static_cast<uint8_t>(in[0] >> 4);
  if (header_size == 2) {
    *length = (uint32_t{in[0]} & 0x0F) << 8 | in[1];
    return;
  }
  *length = get_be32(in) & kMaxLongLength;
}

uint64_t sequential_slot_size(uint32_t header_size, uint64_t length) {
  const uint64_t slot = pad4(header_size + length);
  return header_size == 2 && slot < kShortSlotMinimum ? kShortSlotMinimum : slot;
}

uint64_t build_bare_slot(uint8_t* out, uint32_t, uint32_t, const uint8_t* data, uint32_t length) {
  std::memcpy(out, data, length);
  return length;
}

uint64_t build_sequential_slot(uint8_t* out, uint32_t header_size, uint32_t, const uint8_t* data,
                               uint32_t length) {
  put_record_header(out, header_size, TYPE_DATA, length);
  std::memcpy(out + header_size, data, length);
  const uint64_t slot = sequential_slot_size(header_size, length);
  std::memset(out + header_size + length, kPadSequential, slot - header_size - length);
  return slot;
}

uint64_t build_relative_fixed_slot(uint8_t* out, uint32_t, uint32_t record_length, const uint8_t* data,
                                   uint32_t) {
  std::memcpy(out, data, record_length);
  out[record_length] = kMarkerLead;
  out[record_length + 1] = kMarkerPresent;
  return uint64_t{record_length} + 2;
}

uint64_t build_relative_variable_slot(uint8_t* out, uint32_t header_size, uint32_t record_length,
                                      const uint8_t* data, uint32_t length) {
  put_record_header(out, header_size, TYPE_DATA, length);
  std::memcpy(out + header_size, data, length);
  std::memset(out + header_size + length, 0, record_length - length);
  out[header_size + record_length] = kMarkerLead;
  out[header_size + record_length + 1] = kMarkerPresent;
  return relative_slot_size(header_size, record_length);
}

uint64_t slot_size_of(SlotBuilder build, uint32_t header_size, uint32_t record_length, uint32_t length) {
  if (build == build_sequential_slot) return sequential_slot_size(header_size, length);
  if (build == build_relative_fixed_slot) return uint64_t{record_length} + 2;
  if (build == build_relative_variable_slot) return relative_slot_size(header_size, record_length);
  return length;
}

uint64_t largest_slot(SlotBuilder build, uint32_t header_size, uint32_t record_length) {
  return slot_size_of(build, header_size, record_length, record_length);
}

}  // namespace mf
