// The bounded digit reader both commands use for the numbers inside their
// operands: where it stops, what it refuses, and that a refusal leaves the
// cursor where it was.
#include <gtest/gtest.h>

#include <cstdint>

#include "common/number_text.h"

namespace test_number_text {
namespace {

TEST(NumberText, DigitRunsStopAtTheFirstOtherByteAndKeepToTheBound) {
  struct Case {
    const char* text;
    uint32_t largest;
    bool ok;
    uint32_t value;
    size_t used;   // bytes the cursor moves on success
  };
  const Case cases[] = {
      {"0", 10, true, 0, 1},
      {"123.4", 0xFFFFFFFF, true, 123, 3},
      {"007asc", 100, true, 7, 3},
      {"2147483647", 0x7FFFFFFF, true, 0x7FFFFFFF, 10},
      {"2147483648", 0x7FFFFFFF, false, 0, 0},
      {"4294967295", 0xFFFFFFFF, true, 0xFFFFFFFF, 10},
      {"4294967296", 0xFFFFFFFF, false, 0, 0},
      {"99999999999", 0xFFFFFFFF, false, 0, 0},   // never a wrapped small number
      {"9", 5, false, 0, 0},                      // one digit above a small bound
      {"", 10, false, 0, 0},
      {"x1", 10, false, 0, 0},
      {"-1", 10, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const char* p = c.text;
    uint32_t value = 77;
    EXPECT_EQ(read_digits(&p, c.largest, &value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
      EXPECT_EQ(p, c.text + c.used);
    } else {
      EXPECT_EQ(value, 77u);
      EXPECT_EQ(p, c.text);
    }
  }
}

TEST(NumberText, SixtyFourBitRunsReachTheLargestValue) {
  const char* text = "18446744073709551615)";
  const char* p = text;
  uint64_t value = 0;
  ASSERT_TRUE(read_digits_u64(&p, UINT64_MAX, &value));
  EXPECT_EQ(value, UINT64_MAX);
  EXPECT_EQ(*p, ')');

  const char* over = "18446744073709551616";
  p = over;
  EXPECT_FALSE(read_digits_u64(&p, UINT64_MAX, &value));
  EXPECT_EQ(p, over);
}

TEST(NumberText, PositionAndLengthAreBothRequiredAndBoundTo31Bits) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t position;
    uint32_t length;
    const char* rest;   // what follows on success
  };
  const Case cases[] = {
      {"1.8asc", true, 1, 8, "asc"},
      {"0.0", true, 0, 0, ""},
      {"2147483647.2147483647zdl", true, 0x7FFFFFFF, 0x7FFFFFFF, "zdl"},
      {"2147483648.1asc", false, 0, 0, nullptr},
      {"1.2147483648asc", false, 0, 0, nullptr},
      {"1asc", false, 0, 0, nullptr},
      {"1.asc", false, 0, 0, nullptr},
      {".8asc", false, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const char* p = c.text;
    uint32_t position = 0;
    uint32_t length = 0;
    EXPECT_EQ(read_position_length(&p, &position, &length), c.ok);
    if (c.ok) {
      EXPECT_EQ(position, c.position);
      EXPECT_EQ(length, c.length);
      EXPECT_STREQ(p, c.rest);
    } else {
      EXPECT_EQ(p, c.text);
    }
  }
}

}  // namespace
}  // namespace test_number_text
