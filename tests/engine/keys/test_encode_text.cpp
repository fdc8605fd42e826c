// Text key encoders: key options, the number step, the split into text and
// number, the character-wise and collation forms, the whole line in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/keys/encode_char.h"
#include "engine/keys/encode_text.h"
#include "engine/keys/key_compare.h"
#include "engine/keys/keys_test_support.h"

namespace test_encode_text {
using keytest::Bytes;
using keytest::hex;
using keytest::show;
using keytest::str;

namespace {

// Checks the encoders for text fields that may be shorter than their key length K. A field is
// filtered, folded or read as a number according to its option bits, then written with its first
// character at the high end and padding below. Most tests go through text_image, which supplies
// separate buffers and checks the returned length. The last test passes one buffer as both field
// and image, and there the encoder reverses the line where it lies. Results are compared either
// with literal bytes or with each other through the key comparison functions.
const uint8_t kAsc = ORDER_ASCENDING;
const uint8_t kDesc = ORDER_DESCENDING;

// Encodes `field` (all of it present) as a text key of K bytes into an
// image of `size` bytes (0: K, or 2K with 0x80), with guard bytes behind.
Bytes text_image(keytest::Request& r, EncodeTextFn f, const Bytes& field, uint32_t k, uint8_t order,
                 uint8_t options, uint32_t size = 0, KeyExtra extra = {nullptr}) {
  // Option 0x80 makes two parts of K bytes each, the number below and the text above.
  // Character-wise and collation forms need more room per byte, so their callers pass the size.
  if (size == 0) size = (options & 0x80) ? 2 * k : k;
  Bytes image(size + 4, 0xEE);
  Bytes in = field;  // the field alone, so that nothing behind it can be read as part of it
  const int32_t n = f(r.ctx, image.data(), in.data(), k, static_cast<uint32_t>(in.size()), order, options, extra);
  EXPECT_EQ(n, static_cast<int32_t>(size));
  EXPECT_EQ(show(image.data() + size, 4), "EE EE EE EE") << "wrote beyond its part";
  // Drops the guard bytes, so that callers compare the image alone.
  image.resize(size);
  return image;
}

// The available length is not a column, as text_image takes it from the size of the field; a field
// shorter than K therefore tests the padding.
struct Case {
  const char* name;
  EncodeTextFn encode;
  Bytes field;
  uint32_t k;
  uint8_t order;
  uint8_t options;
  Bytes image;
};

TEST(EncodeText, ImagesOfTextKeysWithOptions) {
  keytest::Request r;
  // Under 0x10, '12' with K 5 reads from the end as "00012", filled with '0' on the left. '-12'
  // gets 00 in front and complemented digits, 00 CF CF CE CD, so it sorts below every unsigned
  // number. Under 0x80, 'ab12x' puts "ab" padded with 00 into the upper six bytes and "000012"
  // into the lower six; the 'x' behind the number is lost. Descending complements the padding too,
  // which turns it into FF.
  const std::vector<Case> cases = {
      {"plain 'ab', K 4", encode_text_key, str("ab"), 4, kAsc, 0, hex("00 00 62 61")},
      {"plain 'ab', K 4, descending", encode_text_key, str("ab"), 4, kDesc, 0, hex("FF FF 9D 9E")},
      {"0x10 '12'", encode_text_key, str("12"), 5, kAsc, 0x10, str("21000")},
      {"0x10 '-12'", encode_text_key, str("-12"), 5, kAsc, 0x10, hex("CD CE CF CF 00")},
      {"0x10 '+7'", encode_text_key, str("+7"), 5, kAsc, 0x10, str("70000")},
      {"0x10 '7'", encode_text_key, str("7"), 5, kAsc, 0x10, str("70000")},
      {"0x10 'abc' is zero", encode_text_key, str("abc"), 5, kAsc, 0x10, str("00000")},
      {"0x10 empty", encode_text_key, Bytes{}, 5, kAsc, 0x10, hex("00 00 00 00 00")},
      {"0x10 '1.5x': the point stays, trailing 'x' dropped", encode_text_key, str("1.5x"), 5, kAsc, 0x10,
       str("5.100")},
      {"0x10 'a-3': non-digits before the sign become '0'", encode_text_key, str("a-3"), 4, kAsc, 0x10,
       hex("CC CF CF 00")},
      {"0x01 0x08 '  abc'", encode_text_key, str("  abc"), 5, kAsc, 0x09, hex("00 00 43 42 41")},
      {"0x01 0x08 'ABC'", encode_text_key, str("ABC"), 5, kAsc, 0x09, hex("00 00 43 42 41")},
      {"0x02 keeps letters, digits, blanks", encode_text_key, str("a-b c!"), 6, kAsc, 0x02,
       hex("00 00 63 20 62 61")},
      {"0x04 drops controls", encode_text_key, hex("61 09 7F 62 E9"), 5, kAsc, 0x04, hex("00 00 E9 62 61")},
      {"0x80 'ab12x'", encode_text_key, str("ab12x"), 6, kAsc, 0x80,
       hex("32 31 30 30 30 30 00 00 00 00 62 61")},
      {"0x80 'x-5': the sign belongs to the number", encode_text_key, str("x-5"), 3, kAsc, 0x80,
       hex("CA CF 00 00 00 78")},
      {"0x80 without a digit", encode_text_key, str("ab"), 3, kAsc, 0x80, hex("00 00 00 00 62 61")},
      {"ebc 'a1'", encode_text_ebc, str("a1"), 2, kAsc, 0, hex("F1 81")},
      {"ebc 'a1' descending", encode_text_ebc, str("a1"), 2, kDesc, 0, hex("0E 7E")},
      {"ebc 'a' padded: 0x00 stays 0x00", encode_text_ebc, str("a"), 2, kAsc, 0, hex("00 81")},
      {"ebc 0x80 'ab12': text in EBCDIC, digits ASCII", encode_text_ebc, str("ab12"), 4, kAsc, 0x80,
       hex("32 31 30 30 00 00 82 81")},
      {"ebc 0x80 'ab' descending: empty number 0xFF", encode_text_ebc, str("ab"), 2, kDesc, 0x80,
       hex("FF FF 7D 7E")},
      {"ebc 0x10 is not translated", encode_text_ebc, str("12"), 3, kAsc, 0x10, str("210")},
      {"utf8 0x02 drops multi-byte characters", encode_text_utf8, hex("61 C3 A9 62"), 4, kAsc, 0x02,
       hex("00 00 62 61")},
      {"utf8 0x04 keeps them whole, 0x08 leaves them", encode_text_utf8, hex("61 C3 A9 01"), 4, kAsc, 0x0C,
       hex("00 A9 C3 41")},
      {"utf8 stray 0x85 is a control", encode_text_utf8, hex("85 61"), 2, kAsc, 0x04, hex("00 61")},
      {"utf8 0x80: a '-' ending a 2-byte character is no sign", encode_text_utf8, hex("C3 2D 35"), 3, kAsc,
       0x80, hex("35 30 30 00 2D C3")},
      {"utf8 0x80: the digit search skips multi-byte characters", encode_text_utf8, hex("C3 31 32"), 3, kAsc,
       0x80, hex("32 30 30 00 31 C3")},
      {"uc2le 'aB'", encode_text_uc2le, hex("61 00 42 00"), 6, kAsc, 0, hex("00 00 42 00 61 00")},
      {"uc2be 'aB'", encode_text_uc2be, hex("00 61 00 42"), 6, kAsc, 0, hex("00 00 42 00 61 00")},
      {"uc2be blanks only with 0x01", encode_text_uc2be, hex("00 20 00 20"), 6, kAsc, 0x01,
       hex("00 00 00 00 00 00")},
      {"uc2le 0x08 folds only single-byte units", encode_text_uc2le, hex("61 00 61 30"), 4, kAsc, 0x08,
       hex("61 30 41 00")},
      {"uc2le 0x02 drops units with a high byte", encode_text_uc2le, hex("61 00 61 30"), 4, kAsc, 0x02,
       hex("00 00 61 00")},
      {"uc2le 0x10 '-12'", encode_text_uc2le, hex("2D 00 31 00 32 00"), 8, kAsc, 0x10,
       hex("CD 00 CE 00 CF 00 00 00")},
      {"col is padded below, options ignored", encode_text_col, str("b"), 3, kAsc, 0x01, hex("00 00 62")},
  };
  // Ranks equal to the byte values, so the col row can expect 'b' as plain 0x62. The table must
  // stay alive through the loop, as extra only points to it.
  uint8_t identity[256];
  for (int i = 0; i < 256; ++i) identity[i] = static_cast<uint8_t>(i);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyExtra extra;
    extra.collating_table = identity;
    EXPECT_EQ(show(text_image(r, c.encode, c.field, c.k, c.order, c.options, 0, extra)), show(c.image));
  }
}

// An empty field is all zero bytes and sorts below even the negative numbers, whereas text without
// digits counts as 0. Among the negatives, -12 ends in CE CD and -3 in CF CC, so the tens decide
// and -12 comes first.
TEST(EncodeText, ArithmeticKeysOrderAsNumbers) {
  keytest::Request r;
  // expected order, equal neighbours marked by the same rank
  const std::vector<std::pair<std::string, int>> values = {
      {"", 0},    {"-100", 1}, {"-12", 2}, {"-3", 3},  {"0", 4},
      {"abc", 4}, {"+7", 5},   {"7", 5},   {"12", 6},  {"100", 7},
  };
  for (uint8_t order : {kAsc, kDesc}) {
    std::vector<Bytes> images;
    for (const auto& v : values) images.push_back(text_image(r, encode_text_key, str(v.first), 8, order, 0x10));
    for (size_t i = 0; i < values.size(); ++i) {
      for (size_t j = 0; j < values.size(); ++j) {
        // Ranks are compared instead of positions because "+7" and "7", or "0" and "abc", must
        // give equal images.
        int expect = values[i].second < values[j].second ? -1 : values[i].second > values[j].second ? 1 : 0;
        if (order == kDesc) expect = -expect;
        EXPECT_EQ(compare_key_images(images[i].data(), images[j].data(), 8), expect)
            << values[i].first << " vs " << values[j].first;
      }
    }
  }
}

// Characters inside a number other than a leading sign stay as they are
// and compare by their byte value: a decimal point is no point but the
// byte 0x2E, so "2.5" orders after "12" and "-1.5" below "-2".
TEST(EncodeText, ADecimalPointComparesByItsByteValue) {
  keytest::Request r;
  // Numbers are aligned at their right end, so the position of the first digit counts before its
  // value. "2.5" takes three places and beats "12" with two, and "1.50" with four beats both. The
  // negative side mirrors this through the complement.
  const std::vector<std::string> sorted = {"-1.5", "-2", "-0", "0", "3", "12", "2.5", "1.50"};
  for (uint8_t order : {kAsc, kDesc}) {
    std::vector<Bytes> images;
    for (const std::string& s : sorted) images.push_back(text_image(r, encode_text_key, str(s), 8, order, 0x10));
    for (size_t i = 0; i + 1 < sorted.size(); ++i) {
      EXPECT_EQ(compare_key_images(images[i].data(), images[i + 1].data(), 8), order == kAsc ? -1 : 1)
          << sorted[i] << " against " << sorted[i + 1];
    }
  }
}

TEST(EncodeText, TextThenNumberComparesTheTextFirstThenTheValue) {
  keytest::Request r;
  // Plain byte order would put "ab12x" before "ab2"; here the equal text parts leave the decision
  // to 2 against 12. "ab" comes first because its number part is zero bytes, lower than any digit,
  // and "ac1" comes last since the text part is more significant.
  const std::vector<std::string> sorted = {"ab", "ab2", "ab12x", "ab100", "ac1"};
  std::vector<Bytes> images;
  for (const std::string& s : sorted) images.push_back(text_image(r, encode_text_key, str(s), 6, kAsc, 0x80));
  for (size_t i = 0; i + 1 < sorted.size(); ++i) {
    EXPECT_TRUE(key_image_less(images[i].data(), images[i + 1].data(), 12)) << sorted[i] << " < " << sorted[i + 1];
  }
}

TEST(EncodeText, SplitFieldsWithBlanksAndCaseGiveOneImage) {
  keytest::Request r;
  // available length below K: only the field's own bytes count
  Bytes a(8, 0), b(8, 0);
  // Dropping two blanks leaves room for two more characters in the key, so an encoder that read
  // past the field would pull in "XY".
  const Bytes line = str("  abcXYZ");
  encode_text_key(r.ctx, a.data(), line.data(), 5, 5, kAsc, 0x09, KeyExtra{nullptr});
  // K is still 5 but only 3 bytes are available, so "xyz" must not enter the key. Both calls give
  // 00 00 43 42 41.
  encode_text_key(r.ctx, b.data(), reinterpret_cast<const uint8_t*>("ABCxyz"), 5, 3, kAsc, 0x09,
                  KeyExtra{nullptr});
  EXPECT_EQ(show(a.data(), 5), show(b.data(), 5));
}

// The two forms reach the same result in different ways. The trail byte 0x61 in the second check
// is a letter by itself, so a filter working byte by byte would keep it. In the third, the cut
// lead byte 0x88 is treated as a character of its own and placed in the high byte of its cell.
TEST(EncodeText, ShiftJisDictionaryOrderDropsDoubleByteCharacters) {
  keytest::Request r;
  // form 0 (byte classes): the lead byte is a control, the trail byte class 3
  EXPECT_EQ(show(text_image(r, encode_text_key, hex("61 82 A0"), 4, kAsc, 0x02)),
            show(text_image(r, encode_text_key, str("a"), 4, kAsc, 0x02)));
  // form 2: the character goes as a whole, whatever its trail byte
  EXPECT_EQ(show(text_image(r, encode_text_sjis, hex("61 82 61"), 4, kAsc, 0x02, 8)),
            show(text_image(r, encode_text_sjis, str("a"), 4, kAsc, 0x02, 8)));
  // form 2, ignoring controls keeps the double-byte character and a cut lead byte
  EXPECT_EQ(show(text_image(r, encode_text_sjis, hex("01 82 A0 88"), 4, kAsc, 0x04, 8)),
            show(hex("00 00 00 00 00 88 02 04")));
}

TEST(EncodeText, CharacterWiseFormsPadBelowTheirCells) {
  keytest::Request r;
  // Each key byte has a cell of two bytes, so K 3 needs 6. The free cell lies at the low end and
  // is complemented with the rest when descending.
  EXPECT_EQ(show(text_image(r, encode_text_sjis, str("AB"), 3, kAsc, 0, 6)), show(hex("00 00 42 00 41 00")));
  EXPECT_EQ(show(text_image(r, encode_text_sjis, str("AB"), 3, kDesc, 0, 6)), show(hex("FF FF BD FF BE FF")));
  // Cells are three bytes here, so K 3 needs 9. The blanks are dropped before the cells are
  // filled, which moves 'a' into the topmost one.
  EXPECT_EQ(show(text_image(r, encode_text_utf8_chars, str("  a"), 3, kAsc, 0x01, 9)),
            show(hex("00 00 00 00 00 00 61 00 00")));
  EXPECT_EQ(show(text_image(r, encode_text_utf8_chars, hex("C3 A9"), 2, kDesc, 0, 6)),
            show(hex("FF FF FF 56 3C FF")));
}

TEST(EncodeText, CollationFormPutsTheTransformReversed) {
  keytest::Request r;
  // The collation form reserves 12 bytes for each key byte, 24 for K 2. The transform leaves these
  // letters as they are, so 'b' lands in the last byte and 'a' just below it.
  const Bytes img = text_image(r, encode_text_utf8_collate, str("ba"), 2, kAsc, 0, 24);
  Bytes expect(24, 0);
  expect[23] = 'b';
  expect[22] = 'a';
  EXPECT_EQ(show(img), show(expect));
  const Bytes desc = text_image(r, encode_text_utf8_collate, str("ba"), 2, kDesc, 0, 24);
  // The unused bytes are complemented as well, so 00 becomes FF throughout.
  for (size_t i = 0; i < 24; ++i) EXPECT_EQ(desc[i], static_cast<uint8_t>(~expect[i]));
  // options apply before the transform
  const Bytes folded = text_image(r, encode_text_utf8_collate, str(" ba"), 3, kAsc, 0x09, 36);
  EXPECT_EQ(folded[35], 'B');
  EXPECT_EQ(folded[34], 'A');
}

TEST(EncodeText, WholeLineIsReversedInPlaceOverKRoundedUpTo4) {
  keytest::Request r;
  // the line "abc" in a line area of 8 bytes, zero-filled; K = 5, so 8 bytes turn
  Bytes area = {'a', 'b', 'c', 0, 0, 0, 0, 0, 0xEE};
  // The same pointer for image and field selects the reversal in place. The return value is K, 5,
  // although 8 bytes change, so the area must be zero-filled up to the rounded length, and the
  // guard at index 8 must survive.
  EXPECT_EQ(encode_text_key(r.ctx, area.data(), area.data(), 5, 5, kAsc, 0, KeyExtra{nullptr}), 5);
  EXPECT_EQ(show(area), show(hex("00 00 00 00 00 63 62 61 EE")));
  Bytes desc = {'a', 'b', 'c', 0, 0, 0, 0, 0, 0xEE};
  // The zero bytes behind the text are complemented along with it, giving FF in the low positions.
  encode_text_utf8(r.ctx, desc.data(), desc.data(), 5, 5, kDesc, 0, KeyExtra{nullptr});
  EXPECT_EQ(show(desc), show(hex("FF FF FF FF FF 9C 9D 9E EE")));
  // UTF-16: LE lines turn unit by unit, BE lines byte by byte
  Bytes le = {0x61, 0x00, 0x42, 0x30, 0, 0, 0, 0};
  // K 6 also rounds up to 8. Only the order of the units changes, so the low byte of each stays
  // first; the big-endian line below has to end in the same image, which takes a reversal of every
  // byte.
  encode_text_uc2le(r.ctx, le.data(), le.data(), 6, 6, kAsc, 0, KeyExtra{nullptr});
  EXPECT_EQ(show(le), show(hex("00 00 00 00 42 30 61 00")));
  Bytes be = {0x00, 0x61, 0x30, 0x42, 0, 0, 0, 0};
  encode_text_uc2be(r.ctx, be.data(), be.data(), 6, 6, kAsc, 0, KeyExtra{nullptr});
  EXPECT_EQ(show(be), show(hex("00 00 00 00 42 30 61 00")));
}

}  // namespace
}  // namespace test_encode_text
