// Numeric, year and sequence key encoders: byte-exact images, and images
// that order as the numbers do in every sign convention and both orders.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/keys/encode_numeric.h"
#include "engine/keys/key_compare.h"
#include "engine/keys/keys_test_support.h"

namespace test_encode_numeric {
using keytest::Bytes;
using keytest::hex;
using keytest::show;
using keytest::str;

namespace {

// Checks the encoders that turn signed numbers, two-digit years, masked bits and record numbers
// into comparable byte images. Tables of literal images pin the bytes, while the order tests
// generate fields from integers, encode them and require compare_key_images to agree with the
// integer comparison. In the signed images a positive value gets a high leading part and a
// negative one is complemented, so a plain byte comparison from the last byte down gives numeric
// order. Year and sequence encoders also read the request context, so a test that sets year_pivot
// or record_sequence must do so before it encodes.
const uint8_t kAsc = ORDER_ASCENDING;
const uint8_t kDesc = ORDER_DESCENDING;

// One row of the image table; the length of the expected image tells image_of how many bytes to
// keep and where the guard bytes begin.
struct Case {
  const char* name;
  EncodeFixedFn encode;
  Bytes field;
  uint8_t order;
  Bytes image;
};

// Encodes one field and returns just its part of the image. The caller must give the exact size,
// because the guard check starts right behind it and resize cuts the guard off afterwards.
Bytes image_of(keytest::Request& r, EncodeFixedFn f, const Bytes& field, uint8_t order, size_t size,
               KeyExtra extra = {nullptr}) {
  Bytes image(size + 4, 0xEE);
  f(r.ctx, image.data(), field.data(), static_cast<uint32_t>(field.size()), order, extra);
  EXPECT_EQ(show(image.data() + size, 4), "EE EE EE EE") << "wrote beyond its part";
  image.resize(size);
  return image;
}

TEST(EncodeNumeric, ImagesOfTheNumericTypes) {
  keytest::Request r;
  // Packed +123 (12 3C) becomes 23 F1, read from the end as F1 23: the sign nibble moves in front
  // of the digits. For -123 every bit is complemented, giving 0E DC, which is lower than any
  // positive image, and a larger magnitude sorts lower still. Zoned fields put the same F into the
  // zone of the first digit, and separate signs become a leading FF or 00. Binary integers only
  // flip the sign bit, so +1 is 80 01 and -1 is 7F FF.
  const std::vector<Case> cases = {
      {"fbi +1", encode_fbi, hex("00 01"), kAsc, hex("01 80")},
      {"fbi -1", encode_fbi, hex("FF FF"), kAsc, hex("FF 7F")},
      {"fbi +1 descending", encode_fbi, hex("00 01"), kDesc, hex("FE 7F")},
      {"fbl +1", encode_fbl, hex("01 00"), kAsc, hex("01 80")},
      {"fbl -1", encode_fbl, hex("FF FF"), kAsc, hex("FF 7F")},
      {"ufl", encode_ufl, hex("01 02 03"), kAsc, hex("01 02 03")},
      {"ufm descending", encode_ufm, hex("01 02"), kDesc, hex("FE FD")},
      {"float +1.0f", encode_float, hex("00 00 80 3F"), kAsc, hex("00 00 80 BF")},
      {"float -1.0f", encode_float, hex("00 00 80 BF"), kAsc, hex("FF FF 7F 40")},
      {"float +0.0f", encode_float, hex("00 00 00 00"), kAsc, hex("00 00 00 80")},
      {"float -0.0f", encode_float, hex("00 00 00 80"), kAsc, hex("FF FF FF 7F")},
      {"pdl +123", encode_pdl, hex("12 3C"), kAsc, hex("23 F1")},
      {"pdl -123", encode_pdl, hex("12 3D"), kAsc, hex("DC 0E")},
      {"pdl +123 descending", encode_pdl, hex("12 3C"), kDesc, hex("DC 0E")},
      {"pdl -123 descending", encode_pdl, hex("12 3D"), kDesc, hex("23 F1")},
      {"pdl sign B is negative", encode_pdl, hex("12 3B"), kAsc, hex("DC 0E")},
      {"pdf: every sign positive", encode_pdf, hex("12 3D"), kAsc, hex("23 F1")},
      {"zdl 237 -123", encode_zoned_ascii, str("12S"), kAsc, hex("CC CD 0E")},
      {"zdl 237 +1", encode_zoned_ascii, str("001"), kAsc, hex("31 30 F0")},
      {"zdl 237 +1 descending", encode_zoned_ascii, str("001"), kDesc, hex("CE CF 0F")},
      {"zdl 237, one byte", encode_zoned_ascii, str("7"), kAsc, hex("F7")},
      {"zdl 239 -123", encode_zoned_overpunch, str("12L"), kAsc, hex("CC CD 0E")},
      {"zdl 239 +120", encode_zoned_overpunch, str("12{"), kAsc, hex("30 32 F1")},
      {"zdl 239 +123", encode_zoned_overpunch, str("123"), kAsc, hex("33 32 F1")},
      {"zdl 239 +123 as 'C'", encode_zoned_overpunch, str("12C"), kAsc, hex("33 32 F1")},
      {"zdl 238 -123 (zone 7)", encode_zoned_zone7, hex("31 32 73"), kAsc, hex("CC CD 0E")},
      {"zdl 236 +123", encode_zoned_ebcdic, hex("F1 F2 C3"), kAsc, hex("F3 F2 F1")},
      {"zdl 236 -123", encode_zoned_ebcdic, hex("F1 F2 D3"), kAsc, hex("0C 0D 0E")},
      {"zdl 236 -123 zone B", encode_zoned_ebcdic, hex("F1 F2 B3"), kAsc, hex("0C 0D 0E")},
      {"alo 237 -12", encode_alo_ascii, hex("51 32"), kAsc, hex("CD 0E")},
      {"alo 237 +12", encode_alo_ascii, str("12"), kAsc, hex("32 F1")},
      {"alo 239 -12", encode_alo_overpunch, str("J2"), kAsc, hex("CD 0E")},
      {"alo 238 -12", encode_alo_zone7, hex("71 32"), kAsc, hex("CD 0E")},
      {"alo 236 -12", encode_alo_ebcdic, hex("D1 F2"), kAsc, hex("0D 0E")},
      {"als -05", encode_als, str("-05"), kAsc, hex("CA CF 00")},
      {"als +01", encode_als, str("+01"), kAsc, hex("31 30 FF")},
      {"als blank 01", encode_als, str(" 01"), kAsc, hex("31 30 FF")},
      {"als 236: minus is 0x60", encode_als_ebcdic, hex("60 F0 F5"), kAsc, hex("0A 0F 00")},
      {"als 236: '-' is positive", encode_als_ebcdic, hex("2D F0 F5"), kAsc, hex("F5 F0 FF")},
      {"ats 05-", encode_ats, str("05-"), kAsc, hex("CA CF 00")},
      {"ats 236 05 minus", encode_ats_ebcdic, hex("F0 F5 60"), kAsc, hex("0A 0F 00")},
      {"digit per byte, 0x0D negative", encode_digit_sign, hex("01 02 0D"), kAsc, hex("FD FE 00")},
      {"digit per byte, 0x0C positive", encode_digit_sign, hex("01 02 0C"), kAsc, hex("02 01 FF")},
      {"yyc 99", encode_yyc, str("99"), kAsc, hex("27")},
      {"yyc 05", encode_yyc, str("05"), kAsc, hex("2D")},
      {"yyc 59", encode_yyc, str("59"), kAsc, hex("63")},
      {"yyc 60", encode_yyc, str("60"), kAsc, hex("00")},
      {"yyc 99 descending", encode_yyc, str("99"), kDesc, hex("D8")},
      {"yyc UTF-16 LE 99", encode_yyc_ucs2le, hex("39 00 39 00"), kAsc, hex("27")},
      {"yyc UTF-16 BE 05", encode_yyc_ucs2be, hex("00 30 00 35"), kAsc, hex("2D")},
      {"yyz 99", encode_yyz, hex("F9 F9"), kAsc, hex("27")},
      {"yyp 1999 packed", encode_yyp, hex("19 9C"), kAsc, hex("27")},
      {"yyd 05", encode_yyd, hex("05"), kAsc, hex("2D")},
      {"copy", encode_copy, hex("01 02 03"), kAsc, hex("01 02 03")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(show(image_of(r, c.encode, c.field, c.order, c.image.size())), show(c.image));
  }
}

TEST(EncodeNumeric, BitKeysMaskTheByte) {
  keytest::Request r;
  // 0xF3 masked with 0x81 leaves 0x81. Descending complements after masking, giving 0x7E; masking
  // the complement 0x0C instead would give 0x00. The extra argument holds only a pointer, so the
  // mask has to outlive the calls.
  const uint8_t mask = 0x81;
  KeyExtra extra;
  extra.mask = &mask;
  EXPECT_EQ(show(image_of(r, encode_bit, hex("F3"), kAsc, 1, extra)), "81");
  EXPECT_EQ(show(image_of(r, encode_bit, hex("F3"), kDesc, 1, extra)), "7E");
}

TEST(EncodeNumeric, TextYearsHandleShortAndEmptyFields) {
  keytest::Request r;
  uint8_t image[1];
  // Both digits are in memory even when the available length passed is 0 or 1, so a wrong result
  // shows if the encoder goes by the key length of 2 instead.
  const uint8_t seven[] = {'7', '9'};
  // An empty field takes 0x00, or 0xFF when descending. Text years are shifted up by one to 1 ..
  // 100, which keeps a present year apart from an empty field even when it equals the pivot.
  EXPECT_EQ(encode_yyc_text(r.ctx, image, seven, 2, 0, kAsc, 0, KeyExtra{nullptr}), 1);
  EXPECT_EQ(image[0], 0x00);
  encode_yyc_text(r.ctx, image, seven, 2, 0, kDesc, 0, KeyExtra{nullptr});
  EXPECT_EQ(image[0], 0xFF);
  encode_yyc_text(r.ctx, image, seven, 2, 1, kAsc, 0, KeyExtra{nullptr});
  EXPECT_EQ(image[0], 48);  // (7 - 60 + 100) + 1
  encode_yyc_text(r.ctx, image, seven, 2, 2, kAsc, 0, KeyExtra{nullptr});
  EXPECT_EQ(image[0], 20);  // 79 - 60 + 1
  const uint8_t le[] = {'7', 0, '9', 0};
  // Lengths count bytes, not characters: 2 available bytes are the single unit '7', so the image
  // equals that of the one-digit text above.
  encode_yyc_ucs2le_text(r.ctx, image, le, 4, 2, kAsc, 0, KeyExtra{nullptr});
  EXPECT_EQ(image[0], 48);
  encode_yyc_ucs2le_text(r.ctx, image, le, 4, 4, kAsc, 0, KeyExtra{nullptr});
  EXPECT_EQ(image[0], 20);
  const uint8_t be[] = {0, '7', 0, '9'};
  encode_yyc_ucs2be_text(r.ctx, image, be, 4, 2, kAsc, 0, KeyExtra{nullptr});
  EXPECT_EQ(image[0], 48);
  encode_yyc_ucs2be_text(r.ctx, image, be, 4, 4, kAsc, 0, KeyExtra{nullptr});
  EXPECT_EQ(image[0], 20);
  // 1999 orders before 2005 with the default pivot
  uint8_t y99[1], y05[1];
  // With pivot 60 these are 99 - 60 = 39 and 5 - 60 + 100 = 45.
  encode_yyc(r.ctx, y99, reinterpret_cast<const uint8_t*>("99"), 2, kAsc, KeyExtra{nullptr});
  encode_yyc(r.ctx, y05, reinterpret_cast<const uint8_t*>("05"), 2, kAsc, KeyExtra{nullptr});
  EXPECT_LT(y99[0], y05[0]);
}

TEST(EncodeNumeric, SequenceKeysCarryTheRecordNumberLeastSignificantFirst) {
  keytest::Request r;
  // Eight different byte values, so that a swapped or missing byte shows in the image.
  r.ctx->record_sequence = 0x0102030405060708ull;
  uint8_t image[12];
  std::memset(image, 0xEE, sizeof image);
  // The field may be null because the image is taken from the context alone. The encoder writes
  // eight bytes yet returns 0, and descending order does not complement them.
  EXPECT_EQ(encode_stable_seq(r.ctx, image, nullptr, 0, kDesc, KeyExtra{nullptr}), 0);
  EXPECT_EQ(show(image, 12), "08 07 06 05 04 03 02 01 EE EE EE EE");
  // Starts four bytes in, so the destination need not lie at a multiple of eight within the image.
  // It overwrites the lower half of the first number and all the guard bytes, while bytes 0 to 3
  // keep 08 07 06 05.
  EXPECT_EQ(encode_first_last_seq_text(r.ctx, image + 4, nullptr, 0, 0, kAsc, 0, KeyExtra{nullptr}), 0);
  EXPECT_EQ(show(image, 12), "08 07 06 05 08 07 06 05 04 03 02 01");
  // The unsupported encoders report -1 instead of a length.
  EXPECT_EQ(encode_unsupported(r.ctx, image, image, 4, kAsc, KeyExtra{nullptr}), -1);
  EXPECT_EQ(encode_unsupported_text(r.ctx, image, image, 4, 4, kAsc, 0, KeyExtra{nullptr}), -1);
}

// ---- Order: every encoding of a range of numbers sorts numerically ----

using Maker = std::function<Bytes(int value)>;

// Gives the magnitude only, padded with zeros on the left: -37 with count 4 is "0037". The count
// must be at least the number of digits, because the subtraction is unsigned and would wrap round.
std::string digits(int v, int count) {
  std::string s = std::to_string(v < 0 ? -v : v);
  return std::string(count - s.size(), '0') + s;
}

// Zoned, sign in the last byte, as the code set writes it.
Bytes zoned_last(int v, uint8_t positive_zone, uint8_t negative_zone, uint8_t digit_zone) {
  std::string d = digits(v, 4);
  Bytes b;
  for (char c : d) b.push_back(static_cast<uint8_t>(digit_zone | (c - '0')));
  // The last byte is built again since its zone carries the sign. With zones 0x30, 0x50 and 0x30,
  // -37 becomes 30 30 33 57.
  b.back() = static_cast<uint8_t>((v < 0 ? negative_zone : positive_zone) | (d.back() - '0'));
  return b;
}

// Sign and last digit share one character: +37 is "003G" and -37 is "003P". Zero needs its own
// case, as '{' and '}' do not stand next to 'A' and 'J' in ASCII.
Bytes overpunch_last(int v) {
  std::string d = digits(v, 4);
  Bytes b(d.begin(), d.end());
  const int last = d.back() - '0';
  if (v < 0) {
    b.back() = last == 0 ? '}' : static_cast<uint8_t>('J' + last - 1);
  } else {
    b.back() = last == 0 ? '{' : static_cast<uint8_t>('A' + last - 1);
  }
  return b;
}

// An odd digit count makes digits and sign nibble fill whole bytes: -37 with sign D is 00 03 7D.
// The sign is a parameter because both B and D have to be read as negative.
Bytes packed(int v, uint8_t negative_sign) {
  std::string d = digits(v, 5);  // 5 digits + sign = 3 bytes
  Bytes b(3);
  b[0] = static_cast<uint8_t>(((d[0] - '0') << 4) | (d[1] - '0'));
  b[1] = static_cast<uint8_t>(((d[2] - '0') << 4) | (d[3] - '0'));
  b[2] = static_cast<uint8_t>(((d[4] - '0') << 4) | (v < 0 ? negative_sign : 0x0C));
  return b;
}

// Encodes a spread of values and compares every image with every other, and with itself, in both
// orders. The make function must write a value the way the encoder under test reads it, so a
// failure may lie in either of them.
void expect_numeric_order(keytest::Request& r, const char* name, EncodeFixedFn f, const Maker& make) {
  SCOPED_TRACE(name);
  std::vector<int> values;
  for (int v = -1200; v <= 1200; v += 37) values.push_back(v);
  // The steps of 37 pass over zero and the changes in digit count, so these are added by hand. No
  // value occurs twice, hence a result of 0 is expected only for an image against itself.
  for (int v : {-1, 1, 9, -9, 10, -10, 99, -99, 100, -100, 0}) values.push_back(v);
  for (uint8_t order : {kAsc, kDesc}) {
    std::vector<Bytes> images;
    for (int v : values) {
      Bytes field = make(v);
      // The buffer is rounded up to a multiple of four and zeroed: a 5-byte field gets 8 bytes.
      // The tail is compared too, and as it is zero in every image it cannot affect the result.
      Bytes image((field.size() + 3) & ~size_t{3}, 0);
      f(r.ctx, image.data(), field.data(), static_cast<uint32_t>(field.size()), order, KeyExtra{nullptr});
      images.push_back(image);
    }
    for (size_t i = 0; i < values.size(); ++i) {
      for (size_t j = 0; j < values.size(); ++j) {
        int expect = values[i] < values[j] ? -1 : values[i] > values[j] ? 1 : 0;
        // Turning the sign round leaves equality at 0, so equal images must stay equal when
        // descending.
        if (order == kDesc) expect = -expect;
        // A fatal assertion needs a function returning void. It ends this call at the first wrong
        // pair instead of reporting thousands, and the caller goes on with the next convention.
        ASSERT_EQ(compare_key_images(images[i].data(), images[j].data(), static_cast<uint32_t>(images[i].size())),
                  expect)
            << values[i] << " vs " << values[j] << (order == kDesc ? " descending" : "");
      }
    }
  }
}

TEST(EncodeNumeric, ImagesOrderAsTheNumbersInEveryConvention) {
  keytest::Request r;
  expect_numeric_order(r, "fbi", encode_fbi, [](int v) {
    // The cast to an unsigned 16-bit value gives two's complement by definition, so -37 becomes FF
    // DB here and DB FF in the little-endian form below.
    return Bytes{static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8), static_cast<uint8_t>(v)};
  });
  expect_numeric_order(r, "fbl", encode_fbl, [](int v) {
    return Bytes{static_cast<uint8_t>(v), static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8)};
  });
  expect_numeric_order(r, "float", encode_float, [](int v) {
    // Dividing by 7 fills the mantissa with fractions. The bytes are copied in host order, which
    // must be little-endian to match the float fields in the image table. Eight bytes go to the
    // same encoder that takes four-byte floats there.
    double d = v / 7.0;
    Bytes b(8);
    std::memcpy(b.data(), &d, 8);
    return b;
  });
  expect_numeric_order(r, "pdl C/D", encode_pdl, [](int v) { return packed(v, 0x0D); });
  expect_numeric_order(r, "pdl C/B", encode_pdl, [](int v) { return packed(v, 0x0B); });
  expect_numeric_order(r, "zdl 237", encode_zoned_ascii, [](int v) { return zoned_last(v, 0x30, 0x50, 0x30); });
  expect_numeric_order(r, "zdl 238", encode_zoned_zone7, [](int v) { return zoned_last(v, 0x30, 0x70, 0x30); });
  expect_numeric_order(r, "zdl 236", encode_zoned_ebcdic, [](int v) { return zoned_last(v, 0xC0, 0xD0, 0xF0); });
  expect_numeric_order(r, "zdl 239", encode_zoned_overpunch, overpunch_last);
  expect_numeric_order(r, "alo 237", encode_alo_ascii, [](int v) {
    std::string d = digits(v, 4);
    Bytes b(d.begin(), d.end());
    // The sign sits in the zone of the first digit, so -37 is 50 30 33 37, while positive numbers
    // stay plain digits.
    if (v < 0) b[0] = static_cast<uint8_t>(0x50 | (d[0] - '0'));
    return b;
  });
  expect_numeric_order(r, "als", encode_als, [](int v) {
    std::string s = (v < 0 ? "-" : "+") + digits(v, 4);
    return Bytes(s.begin(), s.end());
  });
  expect_numeric_order(r, "ats 236", encode_ats_ebcdic, [](int v) {
    std::string d = digits(v, 4);
    Bytes b;
    for (char c : d) b.push_back(static_cast<uint8_t>(0xF0 | (c - '0')));
    // EBCDIC minus and plus, as this encoder does not take an ASCII '-' for a sign.
    b.push_back(v < 0 ? 0x60 : 0x4E);
    return b;
  });
  expect_numeric_order(r, "digit per byte", encode_digit_sign, [](int v) {
    std::string d = digits(v, 4);
    Bytes b;
    for (char c : d) b.push_back(static_cast<uint8_t>(c - '0'));
    b.push_back(v < 0 ? 0x0D : 0x0C);
    return b;
  });
}

// A negative zero orders directly below zero: above -1, below +0, in every
// type that can write one; descending order turns all of it round.
TEST(EncodeNumeric, NegativeZeroOrdersDirectlyBelowPositiveZero) {
  keytest::Request r;
  struct Row {
    const char* name;
    EncodeFixedFn encode;
    // Fields run from lowest to highest, so comparing neighbours is enough to prove the whole
    // order.
    std::vector<Bytes> ascending;  // -1, -0, +0, +1
  };
  // Packed shows why the two zeros differ. Read from the end, the images of -1, -0, +0 and +1 are
  // 0F FE, 0F FF, F0 00 and F0 01, since -0 is the complement of +0. The rows with other sign
  // codes check that the result depends on the sign's meaning and not on its particular nibble.
  const Row rows[] = {
      {"float", encode_float,
       {hex("00 00 80 BF"), hex("00 00 00 80"), hex("00 00 00 00"), hex("00 00 80 3F")}},
      {"double", encode_float,
       {hex("00 00 00 00 00 00 F0 BF"), hex("00 00 00 00 00 00 00 80"), hex("00 00 00 00 00 00 00 00"),
        hex("00 00 00 00 00 00 F0 3F")}},
      {"pdl", encode_pdl, {hex("00 1D"), hex("00 0D"), hex("00 0C"), hex("00 1C")}},
      {"pdl, sign B", encode_pdl, {hex("00 1B"), hex("00 0B"), hex("00 0F"), hex("00 1A")}},
      {"zdl 237", encode_zoned_ascii, {hex("30 51"), hex("30 50"), hex("30 30"), hex("30 31")}},
      {"zdl 238", encode_zoned_zone7, {hex("30 71"), hex("30 70"), hex("30 30"), hex("30 31")}},
      {"zdl 236", encode_zoned_ebcdic, {hex("F0 D1"), hex("F0 D0"), hex("F0 C0"), hex("F0 C1")}},
      {"zdl 236, zone B", encode_zoned_ebcdic, {hex("F0 B1"), hex("F0 B0"), hex("F0 F0"), hex("F0 F1")}},
      {"zdl 239", encode_zoned_overpunch, {str("0J"), str("0}"), str("0{"), str("0A")}},
      {"alo 237", encode_alo_ascii, {hex("50 31"), hex("50 30"), hex("30 30"), hex("30 31")}},
      {"alo 236", encode_alo_ebcdic, {hex("D0 F1"), hex("D0 F0"), hex("C0 F0"), hex("F0 F1")}},
      {"alo 239", encode_alo_overpunch, {str("}1"), str("}0"), str("{0"), str("01")}},
      {"als", encode_als, {str("-1"), str("-0"), str("+0"), str("+1")}},
      {"als 236", encode_als_ebcdic, {hex("60 F1"), hex("60 F0"), hex("4E F0"), hex("4E F1")}},
      {"ats", encode_ats, {str("1-"), str("0-"), str("0+"), str("1+")}},
      {"168", encode_digit_sign, {hex("01 0D"), hex("00 0D"), hex("00 0C"), hex("01 0C")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (uint8_t order : {kAsc, kDesc}) {
      std::vector<Bytes> images;
      for (const Bytes& field : row.ascending) {
        Bytes image((field.size() + 3) & ~size_t{3}, 0);
        row.encode(r.ctx, image.data(), field.data(), static_cast<uint32_t>(field.size()), order, KeyExtra{nullptr});
        images.push_back(image);
      }
      for (size_t i = 0; i + 1 < images.size(); ++i) {
        // Neighbours must differ strictly; a tie between -0 and +0 would fail as well.
        const int expected = order == kAsc ? -1 : 1;
        EXPECT_EQ(compare_key_images(images[i].data(), images[i + 1].data(), static_cast<uint32_t>(images[i].size())),
                  expected)
            << show(row.ascending[i]) << " against " << show(row.ascending[i + 1])
            << (order == kDesc ? " descending" : "");
      }
    }
  }
}

// Two-digit years order from the pivot: the years pivot .. pivot + 99 take
// the images 0 .. 99 (complemented when descending), in every year form.
TEST(EncodeNumeric, YearsOrderFromThePivot) {
  keytest::Request r;
  struct Form {
    const char* name;
    EncodeFixedFn encode;
    // Takes the two digits apart because the forms place them differently. In yyp they straddle
    // two bytes: 1999 is 19 9C, with the tens in the low nibble of the first byte and the ones in
    // the high nibble of the second.
    std::function<Bytes(int tens, int ones)> field;
  };
  const Form forms[] = {
      {"yyc", encode_yyc,
       [](int t, int o) { return Bytes{static_cast<uint8_t>('0' + t), static_cast<uint8_t>('0' + o)}; }},
      {"yyc UTF-16 LE", encode_yyc_ucs2le,
       [](int t, int o) { return Bytes{static_cast<uint8_t>('0' + t), 0, static_cast<uint8_t>('0' + o), 0}; }},
      {"yyc UTF-16 BE", encode_yyc_ucs2be,
       [](int t, int o) { return Bytes{0, static_cast<uint8_t>('0' + t), 0, static_cast<uint8_t>('0' + o)}; }},
      {"yyz", encode_yyz,
       [](int t, int o) { return Bytes{static_cast<uint8_t>(0xF0 | t), static_cast<uint8_t>(0xC0 | o)}; }},
      {"yyp (19yy packed with its sign)", encode_yyp,
       [](int t, int o) { return Bytes{static_cast<uint8_t>(0x10 | t), static_cast<uint8_t>((o << 4) | 0x0C)}; }},
      {"yyd", encode_yyd, [](int t, int o) { return Bytes{static_cast<uint8_t>((t << 4) | o)}; }},
  };
  // 0 and 99 are the ends of the range: with 0 the image is the year itself, and with 99 only year
  // 99 comes before the wrap.
  for (uint16_t pivot : {0, 1, 60, 99}) {
    // The pivot lives in the shared context and is read while encoding, so it is set before any
    // form runs and holds for all of them.
    r.ctx->year_pivot = pivot;
    for (const Form& form : forms) {
      SCOPED_TRACE(std::string(form.name) + " pivot " + std::to_string(pivot));
      for (int year = 0; year < 100; ++year) {
        const Bytes field = form.field(year / 10, year % 10);
        // Adding 100 keeps the dividend from going negative. With pivot 60, year 5 gives 45 and
        // year 59 gives 99.
        const int rank = (year - pivot + 100) % 100;
        EXPECT_EQ(show(image_of(r, form.encode, field, kAsc, 1)), show(Bytes{static_cast<uint8_t>(rank)})) << year;
        // For a byte, 255 - rank is its complement: rank 39 (0x27) becomes 216 (0xD8).
        EXPECT_EQ(show(image_of(r, form.encode, field, kDesc, 1)), show(Bytes{static_cast<uint8_t>(255 - rank)}))
            << year;
      }
    }
  }
}

}  // namespace
}  // namespace test_encode_numeric
