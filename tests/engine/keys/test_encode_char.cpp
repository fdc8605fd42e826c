// Character key encoders of fixed and variable records: byte-exact images
// by type, order and code set, the EBCDIC tables, and the order the images
// give.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/keys/encode_char.h"
#include "engine/keys/key_compare.h"
#include "engine/keys/keys_test_support.h"

namespace test_encode_char {
using keytest::Bytes;
using keytest::hex;
using keytest::show;
using keytest::str;

namespace {

// Checks the character key encoders by the bytes they write and by how those bytes compare.
// Encoders are called through function pointers with the context of a local request, and they
// write an image whose most significant byte stands last, so a comparison starts at the far end.
// Literal images pin the exact bytes; the later tests compare images with key_image_less, hold the
// translation tables against each other, and encode twice to get the field back. Every test that
// encodes builds its own request, so no state passes between tests.
struct Case {
  const char* name;
  EncodeFixedFn encode;
  Bytes field;
  uint8_t order;
  Bytes image;
};

const uint8_t kAsc = ORDER_ASCENDING;
const uint8_t kDesc = ORDER_DESCENDING;

TEST(EncodeChar, ImagesByTypeOrderAndCodeSet) {
  keytest::Request r;
  // Read an image from its end: "AB" ascending is 42 41, and descending complements each byte to
  // BD BE. The character-wise forms use fixed cells, two bytes per field byte for sjis and three
  // for utf8, with unused cells zero. So C3 A9 fills one cell as 00 C3 A9 and leaves the other
  // cell, at the low end, empty.
  const std::vector<Case> cases = {
      {"asc AB ascending", encode_reverse, str("AB"), kAsc, hex("42 41")},
      {"asc AB descending", encode_reverse_complement, str("AB"), kDesc, hex("BD BE")},
      {"reverse, 11 bytes (8-byte step + rest)", encode_reverse, str("0123456789A"), kAsc,
       str("A9876543210")},
      {"asc under 236, variant 0: EBCDIC 'A' '1'", encode_asc_ebcdic0, hex("C1 F1"), kAsc, hex("31 41")},
      {"asc under 236, variant 0, descending", encode_asc_ebcdic0, hex("C1 F1"), kDesc, hex("CE BE")},
      {"asc under 236, variant 0: 0x6A is '|', 0xBB none", encode_asc_ebcdic0, hex("6A BB"), kAsc,
       hex("1A 7C")},
      {"asc under 236, variant 2: 0x5B is '\\', 0xE0 '$'", encode_asc_ebcdic2, hex("5B E0 2C"), kAsc,
       hex("A1 24 5C")},
      {"asc under 236, variant 1: katakana 0x81", encode_asc_ebcdic1, hex("81 C1"), kAsc, hex("41 B1")},
      {"ebc under 237, variant 0: 'a' '1'", encode_ebc_ascii0, str("a1"), kAsc, hex("F1 81")},
      {"ebc under 237, variant 0, 0x1A and 0xFF", encode_ebc_ascii0, hex("1A FF 80"), kAsc, hex("3F FF 3F")},
      {"ebc under 237, variant 1: 0x98 goes to 0x37", encode_ebc_ascii1, hex("98 04"), kAsc, hex("37 37")},
      {"ebc under 237, variant 2: 0xA1 has no code", encode_ebc_ascii2, hex("A1 24"), kAsc, hex("E0 3F")},
      {"translate_to_ebcdic0 keeps the order", translate_to_ebcdic0, str("a1"), kAsc, hex("81 F1")},
      {"translate_to_ebcdic0 descending", translate_to_ebcdic0, str("a1"), kDesc, hex("7E 0E")},
      {"sjis 82 A0 (row 4 cell 2)", encode_sjis_chars, hex("82 A0"), kAsc, hex("00 00 02 04")},
      {"sjis A B", encode_sjis_chars, str("AB"), kAsc, hex("42 00 41 00")},
      {"sjis lead byte last", encode_sjis_chars, hex("41 82"), kAsc, hex("00 82 41 00")},
      {"sjis 88 9F (row 16 cell 1)", encode_sjis_chars, hex("88 9F"), kAsc, hex("00 00 01 10")},
      {"sjis E0 40 (row 63 cell 1)", encode_sjis_chars, hex("E0 40"), kAsc, hex("00 00 01 3F")},
      {"sjis F0 40 (user area: row 95)", encode_sjis_chars, hex("F0 40"), kAsc, hex("00 00 01 5F")},
      {"sjis descending", encode_sjis_chars, str("AB"), kDesc, hex("BD FF BE FF")},
      {"utf8 C3 A9", encode_utf8_chars, hex("C3 A9"), kAsc, hex("00 00 00 A9 C3 00")},
      {"utf8 two 3-byte characters", encode_utf8_chars, hex("E3 81 82 E3 81 84"), kAsc,
       hex("00 00 00 00 00 00 00 00 00 00 00 00 84 81 E3 82 81 E3")},
      {"utf8 'a' then a cut 2-byte lead", encode_utf8_chars, hex("61 C3"), kAsc, hex("C3 00 00 61 00 00")},
      {"uc2le 'A' U+3042", encode_uc2le, hex("41 00 42 30"), kAsc, hex("42 30 41 00")},
      {"uc2le descending", encode_uc2le, hex("41 00 42 30"), kDesc, hex("BD CF BE FF")},
      {"uc2be 'A' U+3042", encode_uc2be, hex("00 41 30 42"), kAsc, hex("42 30 41 00")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The size comes from the expected image, because cells make it larger than the field. The
    // fill also exposes a byte inside the part that the encoder failed to write.
    Bytes image(c.image.size() + 4, 0xEE);  // 4 guard bytes behind the part
    const int32_t n = c.encode(r.ctx, image.data(), c.field.data(), static_cast<uint32_t>(c.field.size()), c.order,
                               KeyExtra{nullptr});
    EXPECT_EQ(n, static_cast<int32_t>(c.image.size()));
    EXPECT_EQ(show(image.data(), c.image.size()), show(c.image));
    EXPECT_EQ(show(image.data() + c.image.size(), 4), "EE EE EE EE") << "wrote beyond its part";
  }
}

TEST(EncodeChar, CollatingTableRanksAreReversedAndComplementedWhenDescending) {
  keytest::Request r;
  uint8_t table[256];
  // Rank 255 - i turns the byte order round: 'a' (0x61) gets 0x9E and 'c' gets 0x9C. Descending
  // then complements the ranks, not the field bytes, which brings 61 62 63 back in reversed
  // positions.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);  // reverse byte order
  KeyExtra extra;
  extra.collating_table = table;
  uint8_t image[3];
  encode_col(r.ctx, image, reinterpret_cast<const uint8_t*>("abc"), 3, kAsc, extra);
  EXPECT_EQ(show(image, 3), show(hex("9C 9D 9E")));
  encode_col(r.ctx, image, reinterpret_cast<const uint8_t*>("abc"), 3, kDesc, extra);
  EXPECT_EQ(show(image, 3), show(hex("63 62 61")));
}

TEST(EncodeChar, EbcdicTablesAreInversesOfEachOther) {
  for (int v = 0; v < 3; ++v) {
    SCOPED_TRACE(v);
    for (int e = 0; e < 256; ++e) {
      const uint8_t a = ebcdic_to_ascii_table[v][e];
      // 0x1A stands in for EBCDIC codes without a counterpart, so several codes share it and the
      // way back cannot be unique. Its one return value, 0x3F, is checked after the loop.
      if (a == 0x1A) continue;
      // The exceptions below are one-way codes. In variant 2, EBCDIC 0x2C gives 0xA1, but 0xA1
      // goes back to 0x3F and not to 0x2C.
      const uint8_t back = ascii_to_ebcdic_table[v][a];
      // the fixed exceptions of variants 1 and 2
      if ((v == 1 && (a == 0x8C || a == 0x98 || a == 0x9F)) || (v == 2 && a == 0xA1)) continue;
      EXPECT_EQ(back, e) << "EBCDIC " << e;
    }
    EXPECT_EQ(ascii_to_ebcdic_table[v][0x1A], 0x3F);
    EXPECT_EQ(ascii_to_ebcdic_table[v][0xFF], 0xFF);
  }
  // variant 1, in full in its definition: a few rows checked
  EXPECT_EQ(ebcdic_to_ascii_table[1][0x04], 0x9C);
  EXPECT_EQ(ebcdic_to_ascii_table[1][0x5F], 0x5E);
  EXPECT_EQ(ebcdic_to_ascii_table[1][0xA1], 0x7E);
  EXPECT_EQ(ebcdic_to_ascii_table[1][0xFE], 0xFE);
  EXPECT_EQ(ebcdic_to_ascii_table[1][0xFF], 0x1A);
}

TEST(EncodeChar, EbcKeysOrderAsciiDataAsEbcdicWould) {
  // EBCDIC orders lower case before upper case before digits.
  keytest::Request r;
  std::vector<std::string> fields = {"1", "A", "a", " "};
  std::vector<Bytes> images;
  for (const std::string& f : fields) {
    // The encoder writes one byte and the comparison takes four, so the other three must be equal
    // in all images.
    Bytes img(4, 0);
    encode_ebc_ascii0(r.ctx, img.data(), reinterpret_cast<const uint8_t*>(f.data()), 1, kAsc, KeyExtra{nullptr});
    images.push_back(img);
  }
  // Indices are sorted instead of images, so that the result can be read back as the original
  // characters.
  std::vector<size_t> order = {0, 1, 2, 3};
  std::sort(order.begin(), order.end(),
            [&](size_t x, size_t y) { return key_image_less(images[x].data(), images[y].data(), 4); });
  std::string sorted;
  for (size_t i : order) sorted += fields[i];
  EXPECT_EQ(sorted, " aA1");
}

TEST(EncodeChar, SelfInverseEncodersGiveTheFieldBack) {
  keytest::Request r;
  // Four whole UTF-16 units, since the uc2 encoders work in pairs of bytes. The last two form a
  // surrogate pair in big-endian order, which must survive as two separate units.
  const Bytes field = hex("00 41 30 42 D8 3D DE 00");
  for (EncodeFixedFn f : {encode_reverse, encode_reverse_complement, encode_uc2le, encode_uc2be}) {
    for (uint8_t order : {kAsc, kDesc}) {
      // This encoder is the descending partner of encode_reverse, so it is not paired with
      // ascending order.
      if (f == encode_reverse_complement && order == kAsc) continue;
      Bytes image(field.size()), back(field.size());
      f(r.ctx, image.data(), field.data(), 8, order, KeyExtra{nullptr});
      f(r.ctx, back.data(), image.data(), 8, order, KeyExtra{nullptr});
      EXPECT_EQ(show(back), show(field));
    }
  }
}

// The order is by unit and not by code point: the surrogate 0xD83D sorts below 0xE000, although
// the character it begins lies above U+FFFF.
TEST(EncodeChar, Utf16KeysOrderByCodeUnitValue) {
  keytest::Request r;
  // LE units: "B" (0x0042), U+00E9, U+3042, U+D83D (a high surrogate), U+E000
  const std::vector<Bytes> le = {hex("42 00"), hex("E9 00"), hex("42 30"), hex("3D D8"), hex("00 E0")};
  for (size_t i = 0; i + 1 < le.size(); ++i) {
    // Zeroed to the compared length of four, as the encoder fills only the first two bytes.
    uint8_t a[4] = {0}, b[4] = {0};
    encode_uc2le(r.ctx, a, le[i].data(), 2, kAsc, KeyExtra{nullptr});
    encode_uc2le(r.ctx, b, le[i + 1].data(), 2, kAsc, KeyExtra{nullptr});
    EXPECT_TRUE(key_image_less(a, b, 4)) << i;
  }
}

}  // namespace
}  // namespace test_encode_char
