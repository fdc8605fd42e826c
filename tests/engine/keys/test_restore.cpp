// Key restorers, each alone: from its encoder's image it writes back
// exactly the field bytes assigned to it, and nothing else.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/keys/encode_char.h"
#include "engine/keys/encode_numeric.h"
#include "engine/keys/encode_text.h"
#include "engine/keys/keys_test_support.h"
#include "engine/keys/restore.h"

namespace test_restore {
using keytest::Bytes;
using keytest::hex;
using keytest::show;
using keytest::str;

namespace {

const uint8_t kAsc = ORDER_ASCENDING;
const uint8_t kDesc = ORDER_DESCENDING;

// One row pairs an encoder with the restorer that must undo it. The range first to end is half
// open and counts field bytes, so a restorer returns end - first, which is 0 for restore_none.
struct Case {
  const char* name;
  EncodeFixedFn encode;
  RestoreFn restore;
  Bytes field;
  uint32_t first;  // first field byte the restorer writes
  uint32_t end;    // just past the last one
};

// Each row makes a round trip in both orders: the field is encoded, the image restored into a
// filled buffer, and the whole buffer compared. The expected bytes are the same for both orders,
// so a restorer has to undo the descending form itself.
TEST(Restore, EachRestorerWritesExactlyItsBytes) {
  keytest::Request r;
  // The ranges show which bytes a restorer leaves alone. For "12 34 5D" the packed restorer writes
  // 12 34 and leaves the last byte, which also holds the sign. For "123S" the zoned one writes '2'
  // and '3' and leaves both ends, and for "-0123" the sign in front stays unwritten.
  const std::vector<Case> cases = {
      {"fbi smallest", encode_fbi, restore_fbi, hex("80 00"), 0, 2},
      {"fbi largest", encode_fbi, restore_fbi, hex("7F FF"), 0, 2},
      {"fbi -2", encode_fbi, restore_fbi, hex("FF FF FF FE"), 0, 4},
      {"fbl", encode_fbl, restore_fbl, hex("00 80"), 0, 2},
      {"fbl positive", encode_fbl, restore_fbl, hex("34 12"), 0, 2},
      {"ufl", encode_ufl, restore_ufl, hex("FF 00 7F"), 0, 3},
      {"ufm", encode_ufm, restore_ufm, hex("01 80"), 0, 2},
      {"float 0.0", encode_float, restore_float, hex("00 00 00 00"), 0, 4},
      {"float -0.0", encode_float, restore_float, hex("00 00 00 80"), 0, 4},
      {"float -2.5", encode_float, restore_float, hex("00 00 20 C0"), 0, 4},
      {"float +2.5 double", encode_float, restore_float, hex("00 00 00 00 00 00 04 40"), 0, 8},
      {"pdl negative, 3 bytes", encode_pdl, restore_pdl, hex("12 34 5D"), 0, 2},
      {"pdl positive, 3 bytes", encode_pdl, restore_pdl, hex("98 76 5C"), 0, 2},
      {"pdf, 2 bytes", encode_pdf, restore_pdf, hex("12 3F"), 0, 1},
      {"als negative", encode_als, restore_als, str("-0123"), 1, 5},
      {"als positive", encode_als, restore_als, str("+9870"), 1, 5},
      {"ats negative", encode_ats, restore_ats, str("0123-"), 0, 4},
      {"ats 236 positive", encode_ats_ebcdic, restore_ats, hex("F1 F2 4E"), 0, 2},
      {"type 168 negative", encode_digit_sign, restore_ats, hex("01 02 03 0D"), 0, 3},
      {"alo 237 negative", encode_alo_ascii, restore_alo, hex("51 32 33"), 1, 3},
      {"alo 237 positive", encode_alo_ascii, restore_alo, str("123"), 1, 3},
      {"alo 239 negative", encode_alo_overpunch, restore_alo, str("J23"), 1, 3},
      {"alo 236 negative", encode_alo_ebcdic, restore_alo, hex("D1 F2 F3"), 1, 3},
      {"alo 238 negative", encode_alo_zone7, restore_alo, hex("71 32 33"), 1, 3},
      {"alo 239 positive", encode_alo_overpunch, restore_alo, str("A23"), 1, 3},
      {"pdf, 3 bytes", encode_pdf, restore_pdf, hex("98 76 5F"), 0, 2},
      {"pdl sign B, 4 bytes", encode_pdl, restore_pdl, hex("01 23 45 6B"), 0, 3},
      {"fbm (as fbl)", encode_fbl, restore_fbl, hex("FE FF FF 7F"), 0, 4},
      {"zoned 239 positive", encode_zoned_overpunch, restore_zoned, str("123C"), 1, 3},
      {"ato 238, 5 bytes", encode_zoned_zone7, restore_zoned, hex("31 32 33 34 75"), 1, 4},
      {"zoned 237 negative", encode_zoned_ascii, restore_zoned, str("123S"), 1, 3},
      {"zoned 237 positive", encode_zoned_ascii, restore_zoned, str("1234"), 1, 3},
      {"zoned 236 negative", encode_zoned_ebcdic, restore_zoned, hex("F1 F2 F3 D4"), 1, 3},
      {"zoned 238 negative", encode_zoned_zone7, restore_zoned, hex("31 32 33 74"), 1, 3},
      {"zoned 239 negative", encode_zoned_overpunch, restore_zoned, str("123M"), 1, 3},
      {"zoned, 3 bytes", encode_zoned_ascii, restore_zoned, str("12S"), 1, 2},
      {"none", encode_pdl, restore_none, hex("1C"), 0, 0},
  };
  for (const Case& c : cases) {
    for (uint8_t order : {kAsc, kDesc}) {
      SCOPED_TRACE(std::string(c.name) + (order == kDesc ? " descending" : " ascending"));
      const uint32_t l = static_cast<uint32_t>(c.field.size());
      // The image gets exactly as many bytes as the field, so an encoder may join this table only
      // if its image is no longer than its field.
      Bytes image(l, 0);
      c.encode(r.ctx, image.data(), c.field.data(), l, order, KeyExtra{nullptr});
      // The filler EE marks bytes nobody wrote, and the two spare bytes catch a write past the
      // field. A new row should not use EE as a field byte, since a missing write would then look
      // like a correct one.
      Bytes out(l + 2, 0xEE);
      const int32_t n = c.restore(r.ctx, out.data(), image.data(), l, order, KeyExtra{nullptr});
      EXPECT_EQ(n, static_cast<int32_t>(c.end - c.first));
      Bytes expect(l + 2, 0xEE);
      // Bytes outside the range keep the filler, so "12 3F" with range 0 to 1 expects 12 EE EE EE.
      for (uint32_t i = c.first; i < c.end; ++i) expect[i] = c.field[i];
      EXPECT_EQ(show(out), show(expect));
    }
  }
}

// Text lies reversed in the image, its first byte at key_image_length - 1. With length 16, 'a',
// 'b' and 'c' sit at bytes 15, 14 and 13, and the restorer reads downwards from there.
TEST(Restore, WholeLineOfByteTextComesFromTheTopOfTheKeyImage) {
  keytest::Request r;
  r.ctx->key_image_length = 16;
  Bytes image(20, 0);
  image[15] = 'a';
  image[14] = 'b';
  image[13] = 'c';
  Bytes out(5, 0xEE);
  EXPECT_EQ(restore_text_key(r.ctx, out.data(), image.data(), 3, kAsc, KeyExtra{nullptr}), 3);
  EXPECT_EQ(show(out), show(hex("61 62 63 EE EE")));
  // The descending image is the complement of the ascending one. All 16 image bytes are inverted,
  // and the same text must come back.
  for (size_t i = 0; i < 16; ++i) image[i] = static_cast<uint8_t>(~image[i]);
  std::fill(out.begin(), out.end(), 0xEE);
  restore_text_key(r.ctx, out.data(), image.data(), 3, kDesc, KeyExtra{nullptr});
  EXPECT_EQ(show(out), show(hex("61 62 63 EE EE")));
}

TEST(Restore, WholeLineOfUtf16TextEndsWhereTheLengthWordBegins) {
  keytest::Request r;
  // Both values are 8, the size of the image buffers below, so the top of the key image and
  // line_length_offset fall on the same position.
  r.ctx->line_length_offset = 8;
  r.ctx->key_image_length = 8;
  // the whole-line encoders' own images of "aB" in 8 bytes
  Bytes le = {0x61, 0x00, 0x42, 0x30, 0, 0, 0, 0};
  // The line is encoded in place, with one buffer as both source and destination, so the encoder
  // has to cope with the overlap.
  encode_text_uc2le(r.ctx, le.data(), le.data(), 6, 6, kAsc, 0, KeyExtra{nullptr});
  Bytes out(6, 0xEE);
  EXPECT_EQ(restore_text_uc2le(r.ctx, out.data(), le.data(), 4, kAsc, KeyExtra{nullptr}), 4);
  EXPECT_EQ(show(out), show(hex("61 00 42 30 EE EE")));
  Bytes be = {0x00, 0x61, 0x30, 0x42, 0, 0, 0, 0};
  encode_text_uc2be(r.ctx, be.data(), be.data(), 6, 6, kDesc, 0, KeyExtra{nullptr});
  // The refill removes the previous result, so that text left over from the little-endian half
  // cannot satisfy the next comparison.
  std::fill(out.begin(), out.end(), 0xEE);
  EXPECT_EQ(restore_text_uc2be(r.ctx, out.data(), be.data(), 4, kDesc, KeyExtra{nullptr}), 4);
  EXPECT_EQ(show(out), show(hex("00 61 30 42 EE EE")));
  Bytes line = {'x', 'y', 'z', 0, 0, 0, 0, 0};
  // Seven bytes are encoded, "xyz" and four NULs, but three are asked back, so the last three
  // bytes of out must keep the filler.
  encode_text_key(r.ctx, line.data(), line.data(), 7, 7, kDesc, 0, KeyExtra{nullptr});
  std::fill(out.begin(), out.end(), 0xEE);
  EXPECT_EQ(restore_text_key(r.ctx, out.data(), line.data(), 3, kDesc, KeyExtra{nullptr}), 3);
  EXPECT_EQ(show(out), show(hex("78 79 7A EE EE EE")));
}

}  // namespace
}  // namespace test_restore
