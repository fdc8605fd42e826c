// The bytes of Micro Focus files as the plug-ins build and read them: the
// 128-byte file header, record headers and the slots of each file form.
#include <gtest/gtest.h>

#include "plugins/mfcobol/mf_harness.h"

namespace test_mf_format {
namespace {

using namespace mf_test;

// The header a writer puts in front of a variable file: every byte listed,
// all others 0.
Bytes expected_header(const Bytes& magic, uint8_t kind, const Bytes& length_field) {
  // Starting from 128 zero bytes means every offset not set below is expected to be zero, so a
  // stray byte in a built header shows up in the comparison.
  Bytes h(128, '\0');
  // The magic must be exactly four bytes, as must the length field below: a replacement of another
  // size would change the string's length and shift the offsets that follow.
  h.replace(0, 4, magic);
  h[37] = 0x3E;
  h[39] = static_cast<char>(kind);
  h[48] = 0x01;
  h.replace(54, 4, length_field);
  h[61] = 0x01;
  return h;
}

// One maximum record length with the header bytes it must give. The rows sit on both sides of 4094
// and 4095, where the magic and the record header size change together.
struct HeaderCase {
  uint32_t max_length;
  uint8_t kind;
  Bytes magic;
  // Big-endian: 70000 is 0x11170, so the four bytes are 00 01 11 70.
  Bytes length_field;   // bytes 54-57
  uint32_t header_size;
};

TEST(MfFileHeader, WrittenByteForByteAndReadBack) {
  const HeaderCase cases[] = {
      {4094, mf::KIND_SEQUENTIAL, raw({0x30, 0x7E, 0, 0}), raw({0, 0, 0x0F, 0xFE}), 2},
      {4095, mf::KIND_SEQUENTIAL, raw({0x30, 0, 0, 0x7C}), raw({0, 0, 0x0F, 0xFF}), 4},
      {4094, mf::KIND_RELATIVE, raw({0x30, 0x7E, 0, 0}), raw({0, 0, 0x0F, 0xFE}), 2},
      {1, mf::KIND_RELATIVE, raw({0x30, 0x7E, 0, 0}), raw({0, 0, 0, 1}), 2},
      {65535, mf::KIND_SEQUENTIAL, raw({0x30, 0, 0, 0x7C}), raw({0, 0, 0xFF, 0xFF}), 4},
      // From 65536 on the length goes on into bytes 54-55.
      {65536, mf::KIND_SEQUENTIAL, raw({0x30, 0, 0, 0x7C}), raw({0, 1, 0, 0}), 4},
      {70000, mf::KIND_RELATIVE, raw({0x30, 0, 0, 0x7C}), raw({0, 1, 0x11, 0x70}), 4},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.max_length);
    // Left uninitialised on purpose of the check below: all 128 bytes are compared, so the builder
    // has to write the zeros itself.
    uint8_t built[128];
    mf::build_file_header(built, c.kind, c.max_length);
    EXPECT_EQ(Bytes(reinterpret_cast<char*>(built), 128), expected_header(c.magic, c.kind, c.length_field));
    // No case has length 0, so a parser that returned 0 without storing the length would fail the
    // comparison.
    uint32_t back = 0;
    ASSERT_EQ(mf::parse_file_header(built, &back), 0);
    EXPECT_EQ(back, c.max_length);
    EXPECT_EQ(mf::record_header_size(back), c.header_size);
  }
}

TEST(MfFileHeader, OnlyTheMagicIsCheckedAndTheLengthDecidesTheHeaderSize) {
  // The short magic with a length of 4095 still means 4-byte record headers.
  Bytes h = expected_header(raw({0x30, 0x7E, 0, 0}), 0, raw({0, 0, 0x0F, 0xFF}));
  h[39] = 0x77;  // bytes other than the magic are not checked
  uint32_t length = 0;
  ASSERT_EQ(mf::parse_file_header(reinterpret_cast<const uint8_t*>(h.data()), &length), 0);
  EXPECT_EQ(mf::record_header_size(length), 4u);
  // The first two differ from a valid magic in one byte only, the last of the short one and the
  // first of the long one, so a check of just part of the magic would let one through.
  for (const Bytes& magic : {raw({0x30, 0x7E, 0, 1}), raw({0x31, 0, 0, 0x7C}), raw({0, 0, 0, 0})}) {
    h.replace(0, 4, magic);
    EXPECT_EQ(mf::parse_file_header(reinterpret_cast<const uint8_t*>(h.data()), &length), -1);
  }
}

// The type takes the top four bits and the length the remaining 12 or 28, high byte first: type 7
// with length 0x123 gives 71 23.
TEST(MfRecordHeader, TypeInTheHighBitsLengthBelow) {
  struct Case {
    uint32_t header_size;
    uint8_t type;
    uint32_t length;
    Bytes bytes;
  } cases[] = {
      {2, 4, 3, raw({0x40, 0x03})},
      {2, 4, 0xFFF, raw({0x4F, 0xFF})},
      {2, 7, 0x123, raw({0x71, 0x23})},
      {2, 3, 126, raw({0x30, 0x7E})},  // the short magic is a record header of type 3
      {4, 4, 3, raw({0x40, 0, 0, 0x03})},
      {4, 3, 124, raw({0x30, 0, 0, 0x7C})},  // and the long one
      {4, 8, 0x0ABCDEF, raw({0x80, 0xAB, 0xCD, 0xEF})},
      {4, 4, mf::kMaxLongLength, raw({0x4F, 0xFF, 0xFF, 0xFF})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    uint8_t out[4] = {};
    mf::put_record_header(out, c.header_size, c.type, c.length);
    EXPECT_EQ(Bytes(reinterpret_cast<char*>(out), c.header_size), c.bytes);
    uint8_t type = 0;
    uint32_t length = 0;
    // Parses the listed bytes, not the ones just built, so a mistake shared by writer and reader
    // cannot cancel out.
    mf::get_record_header(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.header_size, &type, &length);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(length, c.length);
  }
}

// Sequential slots pad with spaces to a multiple of 4: 2 + 7 is 9, so three spaces make 12.
// Relative variable slots pad the data with zeros to the record length, then add 0D 0A: 4 + 4095 +
// 2 is 4101 bytes. The header keeps the real data length in both.
TEST(MfSlots, EachFormByteForByte) {
  struct Case {
    const char* name;
    mf::SlotBuilder build;
    uint32_t header_size;
    uint32_t record_length;
    Bytes data;
    Bytes slot;
  } cases[] = {
      {"sequential 3 bytes", mf::build_sequential_slot, 2, 100, "ABC", raw({0x40, 0x03}) + "ABC" + "   "},
      {"sequential 7 bytes", mf::build_sequential_slot, 2, 100, "HELLO12", raw({0x40, 0x07}) + "HELLO12" + "   "},
      {"sequential 6 bytes", mf::build_sequential_slot, 2, 100, "SIXSIX", raw({0x40, 0x06}) + "SIXSIX"},
      {"sequential empty", mf::build_sequential_slot, 2, 100, "", raw({0x40, 0x00}) + "      "},
      {"sequential long header", mf::build_sequential_slot, 4, 5000, "ABC", raw({0x40, 0, 0, 0x03}) + "ABC" + " "},
      {"sequential long empty", mf::build_sequential_slot, 4, 5000, "", raw({0x40, 0, 0, 0})},
      {"relative variable", mf::build_relative_variable_slot, 2, 8, "HELLO",
       raw({0x40, 0x05}) + "HELLO" + raw({0, 0, 0, 0x0D, 0x0A})},
      {"relative variable full", mf::build_relative_variable_slot, 2, 8, "EIGHT-8!",
       raw({0x40, 0x08}) + "EIGHT-8!" + raw({0x0D, 0x0A})},
      {"relative variable long header", mf::build_relative_variable_slot, 4, 4095, "AB",
       raw({0x40, 0, 0, 0x02}) + "AB" + Bytes(4093, '\0') + raw({0x0D, 0x0A})},
      {"relative fixed", mf::build_relative_fixed_slot, 0, 4, "WXYZ", "WXYZ" + raw({0x0D, 0x0A})},
      {"bare", mf::build_bare_slot, 0, 4, "WXYZ", "WXYZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No expected slot contains 0xEE, so a byte the builder skipped is seen as well as one written
    // behind the end.
    std::vector<uint8_t> out(c.slot.size() + 16, 0xEE);
    const uint64_t size = c.build(out.data(), c.header_size, c.record_length,
                                  reinterpret_cast<const uint8_t*>(c.data.data()), static_cast<uint32_t>(c.data.size()));
    // Has to stop the case on a mismatch, because the size is used next to slice and index the
    // buffer.
    ASSERT_EQ(size, c.slot.size());
    EXPECT_EQ(Bytes(reinterpret_cast<char*>(out.data()), size), c.slot);
    EXPECT_EQ(out[size], 0xEE) << "wrote past its slot";
    EXPECT_EQ(mf::slot_size_of(c.build, c.header_size, c.record_length, static_cast<uint32_t>(c.data.size())), size);
  }
}

// With 2-byte headers, 2 + 10 is exactly 12, while 2 + 11 is 13 and goes up to 16. An empty record
// would round to 4 and is raised to 8; with 4-byte headers it stays at 4. The last case is the
// largest 28-bit length.
TEST(MfSlots, SequentialSlotSizes) {
  // header + data rounded up to 4, at least 8 with 2-byte headers
  const struct {
    uint32_t header_size;
    uint64_t length;
    uint64_t slot;
  } cases[] = {{2, 0, 8}, {2, 3, 8}, {2, 6, 8}, {2, 7, 12}, {2, 10, 12}, {2, 11, 16},
               {4, 0, 4}, {4, 1, 8}, {4, 4, 8}, {4, 5, 12}, {4, 0x0FFFFFFF, 0x10000004}};
  for (const auto& c : cases)
    EXPECT_EQ(mf::sequential_slot_size(c.header_size, c.length), c.slot) << c.header_size << " " << c.length;
}

}  // namespace
}  // namespace test_mf_format
