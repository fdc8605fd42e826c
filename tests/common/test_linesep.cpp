// Line-separator detection: which separator the first data of a text input
// yields, when there is no room to choose one, and the output-length
// correction that follows a detection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/linesep.h"

namespace test_linesep {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Attributes with an 8-byte separator area that starts full of 0xFF, so a
// missing terminator or a stale byte shows.
struct Attrs {
  uint8_t area[8];
  PluginAttributes attr{};
  explicit Attrs(uint8_t code_set = CODESET_ASCII) {
    std::memset(area, 0xFF, sizeof area);
    attr.code_set = code_set;
    attr.separator = area;
  }
  Bytes separator() const { return Bytes(area, area + attr.separator_length); }
};

struct ByteCase {
  const char* name;
  std::string data;
  uint32_t capacity;
  int result;
  Bytes separator;  // expected when result is 0
};

TEST(JudgeLineSeparator, ByteTextTable) {
  const ByteCase cases[] = {
      {"CR LF inside", "ab\r\ncd", 80, 0, {0x0D, 0x0A}},
      {"CR alone", "ab\rcd", 80, 0, {0x0D}},
      {"first separator decides", "ab\ncd\r\n", 80, 0, {0x0A}},
      {"CR before LF later", "ab\rc\nd", 80, 0, {0x0D}},
      {"text ending in CR", "abc\r", 80, 0, {0x0D}},
      {"LF first byte", "\nabc", 80, 0, {0x0A}},
      {"none, room for CR LF", "abc", 5, 0, {0x0D, 0x0A}},
      {"none, one byte short", "abc", 4, -1, {}},
      {"empty data, room", "", 2, 0, {0x0D, 0x0A}},
      {"empty data, no room", "", 1, -1, {}},
  };
  for (const ByteCase& c : cases) {
    SCOPED_TRACE(c.name);
    Attrs a;
    const Bytes data = bytes(c.data);
    EXPECT_EQ(judge_line_separator(&a.attr, &c.capacity, data.data(), data.size()), c.result);
    if (c.result == 0) {
      EXPECT_EQ(a.separator(), c.separator);
      EXPECT_EQ(a.area[a.attr.separator_length], 0) << "separator must be zero-terminated";
    } else {
      EXPECT_EQ(a.attr.separator_length, 0u);
      EXPECT_EQ(a.area[0], 0xFF) << "a failed detection stores nothing";
    }
  }
}

TEST(JudgeLineSeparator, RefusesWithoutCapacityOrArea) {
  const Bytes none = bytes("abc");
  Attrs a;
  EXPECT_EQ(judge_line_separator(&a.attr, nullptr, none.data(), none.size()), -1);
  // A separator in the data needs no capacity.
  const Bytes lf = bytes("a\n");
  EXPECT_EQ(judge_line_separator(&a.attr, nullptr, lf.data(), lf.size()), 0);
  EXPECT_EQ(a.separator(), Bytes{0x0A});

  // No area to store into: refused rather than written through a null pointer.
  PluginAttributes bare{};
  const uint32_t capacity = 80;
  EXPECT_EQ(judge_line_separator(&bare, &capacity, lf.data(), lf.size()), -1);
  EXPECT_EQ(judge_line_separator_ucs2(&bare, &capacity, lf.data(), lf.size()), -1);
  EXPECT_EQ(bare.separator_length, 0u);
}

struct Ucs2Case {
  const char* name;
  uint8_t code_set;
  Bytes data;
  uint32_t capacity;
  int result;
  Bytes separator;
};

TEST(JudgeLineSeparator, Utf16Table) {
  const Ucs2Case cases[] = {
      {"LE CR LF", CODESET_UCS2_LE, {0x61, 0x00, 0x0D, 0x00, 0x0A, 0x00}, 80, 0, {0x0D, 0x00, 0x0A, 0x00}},
      {"BE LF", CODESET_UCS2_BE, {0x00, 0x61, 0x00, 0x0A}, 80, 0, {0x00, 0x0A}},
      {"BE CR LF", CODESET_UCS2_BE, {0x00, 0x61, 0x00, 0x0D, 0x00, 0x0A}, 80, 0, {0x00, 0x0D, 0x00, 0x0A}},
      {"LE CR alone", CODESET_UCS2_LE, {0x61, 0x00, 0x0D, 0x00, 0x62, 0x00}, 80, 0, {0x0D, 0x00}},
      {"LE CR as last character", CODESET_UCS2_LE, {0x61, 0x00, 0x0D, 0x00}, 80, 0, {0x0D, 0x00}},
      {"LE CR then a lone byte", CODESET_UCS2_LE, {0x0D, 0x00, 0x0A}, 80, 0, {0x0D, 0x00}},
      // A separator byte at an odd offset is not a character.
      {"LE LF byte at odd offset", CODESET_UCS2_LE, {0x00, 0x0A, 0x41, 0x00}, 8, 0, {0x0D, 0x00, 0x0A, 0x00}},
      // Little-endian bytes read big endian are 0x0A00, not LF.
      {"BE reads LE bytes as no LF", CODESET_UCS2_BE, {0x0A, 0x00, 0x41, 0x00}, 8, 0, {0x00, 0x0D, 0x00, 0x0A}},
      // Every code set other than 240 reads big endian.
      {"UTF-8 code set reads BE", CODESET_UTF8, {0x00, 0x0A}, 80, 0, {0x00, 0x0A}},
      {"LE none, room", CODESET_UCS2_LE, {0x61, 0x00, 0x62, 0x00}, 8, 0, {0x0D, 0x00, 0x0A, 0x00}},
      {"LE none, one byte short", CODESET_UCS2_LE, {0x61, 0x00, 0x62, 0x00}, 7, -1, {}},
      {"BE none, odd length counts whole", CODESET_UCS2_BE, {0x00, 0x61, 0x00}, 6, -1, {}},
  };
  for (const Ucs2Case& c : cases) {
    SCOPED_TRACE(c.name);
    Attrs a(c.code_set);
    EXPECT_EQ(judge_line_separator_ucs2(&a.attr, &c.capacity, c.data.data(), c.data.size()), c.result);
    if (c.result == 0) {
      EXPECT_EQ(a.separator(), c.separator);
      EXPECT_EQ(a.area[a.attr.separator_length], 0) << "separator must be zero-terminated";
    } else {
      EXPECT_EQ(a.attr.separator_length, 0u);
      EXPECT_EQ(a.area[0], 0xFF);
    }
  }
}

TEST(ShiftFieldPositions, GrowsOutputLengthOnlyWithReconstruction) {
  uint32_t output_length = 80;
  PluginAttributes attr{};
  attr.output_record_length = &output_length;
  attr.separator_length = 2;

  EXPECT_EQ(shift_field_positions(&attr), 0);
  EXPECT_EQ(output_length, 80u) << "without reconstruction nothing changes";

  attr.reconstruct_on = 1;
  EXPECT_EQ(shift_field_positions(&attr), 1);
  EXPECT_EQ(output_length, 82u);

  // A request without an output length to correct is left alone.
  attr.output_record_length = nullptr;
  EXPECT_EQ(shift_field_positions(&attr), 0);
}

TEST(ShiftFieldPositions, FollowsDetectedSeparator) {
  // A reader's sequence: detect on the first data, then correct the length.
  uint32_t output_length = 20;
  Attrs a(CODESET_UCS2_BE);
  a.attr.reconstruct_on = 1;
  a.attr.output_record_length = &output_length;
  const uint32_t capacity = 64;
  const Bytes data = {0x00, 0x61, 0x00, 0x0D, 0x00, 0x0A};
  ASSERT_EQ(judge_line_separator_ucs2(&a.attr, &capacity, data.data(), data.size()), 0);
  shift_field_positions(&a.attr);
  EXPECT_EQ(output_length, 24u);
}

}  // namespace
}  // namespace test_linesep
