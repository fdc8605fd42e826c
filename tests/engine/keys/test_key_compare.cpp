// The KeyImage comparison: unsigned 32-bit little-endian words from the
// last word down; the fast 8-byte form must agree with that rule for every
// length the images take.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/keys/key_compare.h"

namespace test_key_compare {
namespace {

// The rule as written: 32-bit words, least significant byte first, from
// the last word down.
int reference(const uint8_t* a, const uint8_t* b, uint32_t length) {
  for (uint32_t w = length / 4; w-- > 0;) {
    uint32_t x = 0;
    uint32_t y = 0;
    for (int k = 3; k >= 0; --k) {
      x = (x << 8) | a[4 * w + k];
      y = (y << 8) | b[4 * w + k];
    }
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

TEST(KeyCompare, TheLastWordDecidesWhateverTheLowerWordsHold) {
  // 12 bytes: the top word differs by one in its most significant byte;
  // every lower byte favours the other image.
  std::vector<uint8_t> a(12, 0xFF), b(12, 0x00);
  a[11] = 0x01;
  b[11] = 0x02;
  EXPECT_EQ(compare_key_images(a.data(), b.data(), 12), -1);
  EXPECT_EQ(compare_key_images(b.data(), a.data(), 12), 1);
  EXPECT_TRUE(key_image_less(a.data(), b.data(), 12));
}

TEST(KeyCompare, ImagesDifferingOnlyInTheFirstWordCompareByIt) {
  for (uint32_t length : {4u, 8u, 12u, 16u, 20u}) {
    std::vector<uint8_t> a(length, 0x5A), b(length, 0x5A);
    a[0] = 0x02;  // least significant byte of the first word
    b[0] = 0x01;
    EXPECT_EQ(compare_key_images(a.data(), b.data(), length), 1) << length;
    a[0] = 0x01;
    EXPECT_EQ(compare_key_images(a.data(), b.data(), length), 0) << length;
    // within a word the higher address is more significant
    a[3] = 0x01;
    b[3] = 0x00;
    b[0] = 0xFF;
    EXPECT_EQ(compare_key_images(a.data(), b.data(), length), 1) << length;
  }
}

TEST(KeyCompare, AWordBoundaryInsideAnEightByteLoadChangesNothing) {
  // length 12 = one 8-byte load (bytes 4..11) and one 4-byte word (0..3).
  const uint8_t a[12] = {0, 0, 0, 9, /* word 1 */ 1, 0, 0, 0, /* word 2 */ 0, 0, 0, 0};
  const uint8_t b[12] = {0, 0, 0, 0, /* word 1 */ 0, 0, 0, 1, /* word 2 */ 0, 0, 0, 0};
  EXPECT_EQ(compare_key_images(a, b, 12), reference(a, b, 12));
  EXPECT_EQ(compare_key_images(a, b, 12), -1);
}

TEST(KeyCompare, AgreesWithTheWordRuleOnRandomImages) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> byte(0, 3);  // few values: many ties
  for (int round = 0; round < 20000; ++round) {
    const uint32_t length = 4u * (1 + round % 9);
    std::vector<uint8_t> a(length + 3), b(length + 3);
    // unaligned images too
    const uint32_t shift = round % 4;
    for (uint32_t i = 0; i < length; ++i) {
      a[shift + i] = static_cast<uint8_t>(byte(rng));
      b[shift + i] = static_cast<uint8_t>(byte(rng));
    }
    if (round % 5 == 0) std::memcpy(b.data() + shift, a.data() + shift, length - 4);
    ASSERT_EQ(compare_key_images(a.data() + shift, b.data() + shift, length),
              reference(a.data() + shift, b.data() + shift, length))
        << "length " << length;
  }
}

}  // namespace
}  // namespace test_key_compare
