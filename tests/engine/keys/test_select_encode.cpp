// The selection operand encoders: byte-exact images of the decimal forms,
// value order of every decimal form (negative zero just below zero), the
// common image of the decimal types that may be compared with each other,
// the character-wise and text forms with their meaningful lengths, and the
// choice of encoder for every type (and its refusal of the others).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/field_types.h"
#include "engine/keys/encode_char.h"
#include "engine/keys/encode_numeric.h"
#include "engine/keys/key_compare.h"
#include "engine/keys/select_encode.h"
#include "engine/records/records_test_support.h"

namespace test_select_encode {
namespace {

using rectest::Bytes;
using rectest::hex;
using rectest::Records;
using rectest::show;
using rectest::str;

// The image of `field` (encoded at its own length), its length, and the
// bytes up to a multiple of 4 cleared.
struct Image {
  Bytes bytes;
  // This is the encoder's own return value, taken before the padding, so it can be smaller than
  // bytes.size(): a packed field of 2 bytes gives 3 here and 4 there.
  int32_t length;
};
// Runs one encoder in ascending order (0x10) over the whole field and copies as many bytes as it
// reports. The copy starts at byte 0, so for encoders that fill a larger area from its top it does
// not hold the text, and just the length is of use.
Image image_of(SortContext* ctx, EncodeFixedFn encode, const Bytes& field, KeyExtra extra = {nullptr}) {
  Bytes out(4 * field.size() + 16, 0xEE);  // stale bytes: the encoders must write their whole image
  const int32_t n = encode(ctx, out.data(), field.data(), static_cast<uint32_t>(field.size()), 0x10, extra);
  // A negative answer such as the -1 of encode_unsupported gives an empty image instead of an end
  // iterator that lies before the beginning.
  Image image{Bytes(out.begin(), out.begin() + std::max(n, 0)), n};
  while (image.bytes.size() % 4 != 0) image.bytes.push_back(0);
  return image;
}

// Pins the exact image and length of each decimal form in ascending order. The images are easiest
// to read from the last byte down, because the sign comes last in memory and the lowest digits
// first.
TEST(SelectEncode, DecimalImagesByteForByte) {
  Records r;
  struct Row {
    const char* name;
    EncodeFixedFn encode;
    Bytes field;
    // Holds the unpadded image, so its size is also the length the encoder must return.
    Bytes image;
  };
  // Read backwards, "12 3C" gives F0 12 30: a positive mark, then the digits. "12 3D" gives 00 ED
  // C0: a low mark and the complemented digits, with the place of the sign nibble cleared, so that
  // a larger magnitude sorts lower. Zoned digits are packed the same way, so "1234" reads F0 00 01
  // 23 40. The als and ats forms keep whole characters and bring the sign to the top, which is why
  // "-05" and "05-" share the image CA CF 0F.
  const Row rows[] = {
      {"pdl +123", encode_pdl_sel, hex("12 3C"), hex("30 12 F0")},
      {"pdl +0", encode_pdl_sel, hex("00 0C"), hex("00 00 F0")},
      {"pdl -123: complemented, sign place cleared", encode_pdl_sel, hex("12 3D"), hex("C0 ED 00")},
      {"pdl sign B is negative", encode_pdl_sel, hex("12 3B"), hex("C0 ED 00")},
      {"pdf ignores the sign", encode_pdf_sel, hex("12 3D"), hex("30 12 F0")},
      {"pdu shifts every digit up one nibble", encode_pdu_sel, hex("12 34"), hex("40 23 F1")},
      {"zdl ascii +123", encode_zdl_sel_ascii, str("123"), hex("30 12 00 F0")},
      {"zdl ascii -123 (zone 5)", encode_zdl_sel_ascii, str("12S"), hex("C0 ED FF 00")},
      {"zdl zone 7 -123", encode_zdl_sel_zone7, hex("31 32 73"), hex("C0 ED FF 00")},
      {"zdl ebcdic -123 (zone D)", encode_zdl_sel_ebcdic, hex("F1 F2 D3"), hex("C0 ED FF 00")},
      {"zdl ebcdic +123 (zone C)", encode_zdl_sel_ebcdic, hex("F1 F2 C3"), hex("30 12 00 F0")},
      {"zdl overpunch -123", encode_zdl_sel_overpunch, str("12L"), hex("C0 ED FF 00")},
      {"zdl overpunch +120", encode_zdl_sel_overpunch, str("12{"), hex("00 12 00 F0")},
      {"zdl of one byte", encode_zdl_sel_ascii, str("7"), hex("70 F0")},
      {"zdl of four bytes packs a lone first digit", encode_zdl_sel_ascii, str("1234"), hex("40 23 01 00 F0")},
      {"zdu", encode_zdu_sel, str("123"), hex("30 12 00 F0")},
      {"169: digit values", encode_zdu_sel, hex("01 02 03"), hex("30 12 00 F0")},
      {"168 positive", encode_digit_sign_sel, hex("01 02 03 0C"), hex("30 12 00 00 F0")},
      {"168 negative", encode_digit_sign_sel, hex("01 02 03 0D"), hex("C0 ED FF FF 00")},
      {"als -05", encode_als_sel, str("-05"), hex("CA CF 0F")},
      {"als +01", encode_als_sel, str("+01"), hex("31 30 F0")},
      {"als ebcdic minus 60", encode_als_sel_ebcdic, hex("60 F0 F5"), hex("0A 0F 0F")},
      {"als ebcdic: '-' is no minus there", encode_als_sel_ebcdic, hex("2D F0 F5"), hex("F5 F0 F0")},
      {"ats 05-", encode_ats_sel, str("05-"), hex("CA CF 0F")},
      {"ats ebcdic", encode_ats_sel_ebcdic, hex("F0 F5 60"), hex("0A 0F 0F")},
      {"azu", encode_azu_sel, str("123"), hex("33 32 F1")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Image image = image_of(r.ctx, row.encode, row.field);
    EXPECT_EQ(image.length, static_cast<int32_t>(row.image.size()));
    EXPECT_EQ(show(image.bytes.data(), row.image.size()), show(row.image));
  }
}

// Descending order (0x20) inverts the finished ascending image, the sign byte and the cleared
// nibble included: 30 12 F0 becomes CF ED 0F. The length stays 3.
TEST(SelectEncode, PackedDescendingIsTheComplement) {
  Records r;
  Bytes out(8, 0);
  const Bytes field = hex("12 3C");
  EXPECT_EQ(encode_pdl_sel(r.ctx, out.data(), field.data(), 2, 0x20, {nullptr}), 3);
  EXPECT_EQ(show(out.data(), 3), "CF ED 0F");
  EXPECT_EQ(encode_pdf_sel(r.ctx, out.data(), field.data(), 2, 0x20, {nullptr}), 3);
  EXPECT_EQ(show(out.data(), 3), "CF ED 0F");
}

// Every row's image must order as its value does; a negative zero is
// given the value -0.5 (just below zero).
struct Valued {
  Bytes field;
  // A double just so that -0.5 can stand between -1 and 0; the other values are whole numbers.
  double value;
};
// Compares every row with every row, itself included, so equal values must give equal images and
// swapping the operands must reverse the answer. The order of the rows does not matter.
void expect_value_order(SortContext* ctx, EncodeFixedFn encode, const std::vector<Valued>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t j = 0; j < rows.size(); ++j) {
      const Image a = image_of(ctx, encode, rows[i].field);
      const Image b = image_of(ctx, encode, rows[j].field);
      // The comparison takes a single length for both images, so the fields of one list must
      // encode to the same size. A failed ASSERT leaves this helper, not the calling test.
      ASSERT_EQ(a.bytes.size(), b.bytes.size());
      // The length passed is the padded one, a multiple of 4, so the cleared padding bytes take
      // part in the comparison and must be equal in both images.
      const int order = compare_key_images(a.bytes.data(), b.bytes.data(), static_cast<uint32_t>(a.bytes.size()));
      // The answer is matched exactly, so compare_key_images has to return -1, 0 or 1 and not just
      // a value of the right sign.
      const int expected = rows[i].value < rows[j].value ? -1 : (rows[i].value > rows[j].value ? 1 : 0);
      EXPECT_EQ(order, expected) << show(rows[i].field) << " against " << show(rows[j].field);
    }
  }
}

TEST(SelectEncode, DecimalImagesOrderAsTheirValues) {
  Records r;
  SCOPED_TRACE("zdl ascii");
  // The zone of the last byte carries the sign. 'U' is 55 and makes "00U" -5, 'P' is 50 and makes
  // "00P" a negative zero, while '@' is 40 and makes "00@" a plain zero that must equal "000".
  expect_value_order(r.ctx, encode_zdl_sel_ascii,
                     {{str("12S"), -123}, {str("00U"), -5}, {str("00P"), -0.5}, {str("000"), 0},
                      {str("00@"), 0}, {str("007"), 7}, {str("123"), 123}, {str("999"), 999}});
  expect_value_order(r.ctx, encode_zdl_sel_zone7,
                     {{hex("31 32 73"), -123}, {hex("30 30 70"), -0.5}, {str("000"), 0}, {str("123"), 123}});
  // Zones B and D are negative here, C and F positive. The rows ending in F7 and C7 both mean 7
  // and must give the same image.
  expect_value_order(r.ctx, encode_zdl_sel_ebcdic,
                     {{hex("F1 F2 D3"), -123}, {hex("F0 F0 B5"), -5}, {hex("F0 F0 D0"), -0.5},
                      {hex("F0 F0 C0"), 0}, {hex("F0 F0 F7"), 7}, {hex("F0 F0 C7"), 7}, {hex("F1 F2 C3"), 123}});
  // The last character holds digit and sign together: '{' is +0, '}' is -0, 'A' is +1, 'J' is -1
  // and 'L' is -3. A plain digit, as in "123", counts as positive.
  expect_value_order(r.ctx, encode_zdl_sel_overpunch,
                     {{str("12L"), -123}, {str("00J"), -1}, {str("00}"), -0.5}, {str("00{"), 0},
                      {str("00A"), 1}, {str("12{"), 120}, {str("123"), 123}});
  expect_value_order(r.ctx, encode_zdu_sel, {{str("000"), 0}, {str("012"), 12}, {str("999"), 999}});
  // The last byte holds the sign alone, 0D for negative and 0C for positive, so three bytes carry
  // two digits.
  expect_value_order(r.ctx, encode_digit_sign_sel,
                     {{hex("09 09 0D"), -99}, {hex("01 02 0D"), -12}, {hex("00 00 0D"), -0.5},
                      {hex("00 00 0C"), 0}, {hex("01 02 0C"), 12}, {hex("09 09 0C"), 99}});
  // A blank in the sign place counts as plus, so " 01" and "+01" must compare equal.
  expect_value_order(r.ctx, encode_als_sel,
                     {{str("-05"), -5}, {str("-01"), -1}, {str("-00"), -0.5}, {str("+00"), 0},
                      {str(" 01"), 1}, {str("+01"), 1}, {str("+05"), 5}});
  expect_value_order(r.ctx, encode_ats_sel,
                     {{str("05-"), -5}, {str("01-"), -1}, {str("00+"), 0}, {str("01 "), 1}, {str("05+"), 5}});
  expect_value_order(r.ctx, encode_azu_sel, {{str("000"), 0}, {str("123"), 123}, {str("124"), 124}});
  // Sign nibble D is negative, C and F are positive. The row "99 9F" is therefore the largest
  // value, not a negative one.
  expect_value_order(r.ctx, encode_pdl_sel,
                     {{hex("12 3D"), -123}, {hex("00 5D"), -5}, {hex("00 0D"), -0.5}, {hex("00 0C"), 0},
                      {hex("00 1C"), 1}, {hex("12 3C"), 123}, {hex("99 9F"), 999}});
  // The sign nibble is ignored, so "00 1D" counts as 1 and sorts above zero.
  expect_value_order(r.ctx, encode_pdf_sel, {{hex("00 0C"), 0}, {hex("00 1D"), 1}, {hex("12 3C"), 123}});
  // There is no sign nibble: all four nibbles are digits, and "99 99" is 9999.
  expect_value_order(r.ctx, encode_pdu_sel,
                     {{hex("00 00"), 0}, {hex("00 01"), 1}, {hex("12 34"), 1234}, {hex("99 99"), 9999}});
}

TEST(SelectEncode, DecimalTypesOfOneGroupShareTheirImage) {
  // zdl, zdu, pdl and pdu operands of one length that hold 12 have one
  // image, so that a condition may compare a zoned field with a packed one.
  Records r;
  // The common image is 20 01 F0, padded with one zero byte. The zoned "12" reaches it by packing
  // its digits, and "01 2C" by replacing the sign nibble with the mark F0.
  const Image zoned = image_of(r.ctx, encode_zdl_sel_ascii, str("12"));
  EXPECT_EQ(show(zoned.bytes), show(image_of(r.ctx, encode_zdu_sel, str("12")).bytes));
  EXPECT_EQ(show(zoned.bytes), show(image_of(r.ctx, encode_pdl_sel, hex("01 2C")).bytes));
  EXPECT_EQ(show(zoned.bytes), show(image_of(r.ctx, encode_pdf_sel, hex("01 2F")).bytes));
  // The unsigned packed field has one digit more, so its digits move up one nibble. The leading 0
  // of "00 12" lands beside the F of the mark, and the image is again 20 01 F0.
  EXPECT_EQ(show(zoned.bytes), show(image_of(r.ctx, encode_pdu_sel, hex("00 12")).bytes));
}

// Character-wise forms give each character a cell of fixed width and answer the bytes used by the
// cells, not the size of the area. The area is sized from the field bytes, so multi-byte
// characters leave part of it unused.
TEST(SelectEncode, CharacterWiseOperandsAnswerTheirCharacters) {
  Records r;
  // Shift-JIS: "A" and a two-byte character: 2 characters, 4 image bytes
  // at the top of the 6-byte area.
  const Bytes sjis = hex("41 88 9F");
  // The area for 3 field bytes has 6 bytes, but the two characters fill just 4 of them at the top.
  // The bytes that image_of copies from the front are not the key, so only the length is checked.
  Image image = image_of(r.ctx, encode_sjis_sel, sjis);
  EXPECT_EQ(image.length, 4);
  Bytes area(8, 0xEE);
  encode_sjis_chars(r.ctx, area.data(), sjis.data(), 3, 0x10, {nullptr});
  Bytes again(8, 0xEE);
  encode_sjis_sel(r.ctx, again.data(), sjis.data(), 3, 0x10, {nullptr});
  // The selection form must write the same area as encode_sjis_chars, including the bytes below
  // the characters; both buffers start with the same filler, so an unwritten byte in just one of
  // them would show.
  EXPECT_EQ(show(again.data(), 6), show(area.data(), 6));
  // UTF-8: "a" and a two-byte character: 2 characters, 6 bytes.
  const Bytes utf8 = hex("61 C3 A9");
  image = image_of(r.ctx, encode_utf8_chars_sel, utf8);
  EXPECT_EQ(image.length, 6);
  Bytes cells(12, 0xEE);
  encode_utf8_chars_sel(r.ctx, cells.data(), utf8.data(), 3, 0x10, {nullptr});
  // Read from the last byte down, the cells are 00 00 61, then 00 C3 A9, then an empty one. A
  // short character is filled with zeros in front, so a one-byte character sorts below a two-byte
  // one.
  EXPECT_EQ(show(cells.data(), 9), "00 00 00 A9 C3 00 61 00 00");
}

// A text encoder fills an area sized by the key length, text reversed at the top and zeros below,
// and answers how many image bytes are real text. That answer tells a NUL in the field from
// padding, which the image alone cannot do.
TEST(SelectEncode, TextOperandsAnswerTheirMeaningfulLength) {
  Records r;
  struct Row {
    const char* name;
    EncodeTextFn encode;
    Bytes field;
    // Given separately from the field's size, because the operand may be shorter than the area it
    // is encoded for.
    uint32_t key_length;
    uint8_t attributes;
    // Counted in image bytes, not characters: two Shift-JIS characters answer 4 and two UTF-8
    // characters answer 6.
    int32_t meaningful;
    Bytes image;  // the first image bytes (empty: not compared)
  };
  // For "  ab" with attribute 0x01 the blanks are skipped and 61 moves to the top byte, giving 00
  // 00 62 61 and length 2. Attribute 0x02 drops the comma and 0x04 the control byte in the same
  // way. Attribute 0x10 answers the key length instead, so "9" in a key of 2 gives 2. Blank-only
  // UTF-16 text answers 0, which is a valid length and not a refusal.
  const Row rows[] = {
      {"plain bytes", encode_text_key_sel, str("ab"), 2, 0, 2, hex("62 61")},
      {"leading blanks skipped", encode_text_key_sel, str("  ab"), 4, 0x01, 2, hex("00 00 62 61")},
      {"a kept NUL still counts", encode_text_key_sel, hex("41 42 00"), 3, 0, 3, hex("00 42 41")},
      {"dictionary order drops the comma", encode_text_key_sel, str("a,b"), 3, 0x02, 2, hex("00 62 61")},
      {"controls dropped", encode_text_key_sel, hex("61 01 62"), 3, 0x04, 2, hex("00 62 61")},
      {"numeric comparison: the key length", encode_text_key_sel, str("9"), 2, 0x10, 2, {}},
      {"shorter than the key", encode_text_key_sel, str("ab"), 4, 0, 2, hex("00 00 62 61")},
      {"utf-8 character kept whole", encode_text_utf8_sel, hex("20 C3 A9"), 3, 0x01, 2, {}},
      {"utf-8 dictionary drops it", encode_text_utf8_sel, hex("61 C3 A9"), 3, 0x02, 1, {}},
      {"utf-16 le blanks only", encode_text_uc2le_sel, hex("20 00 20 00"), 4, 0x01, 0, hex("00 00 00 00")},
      {"utf-16 be blanks only", encode_text_uc2be_sel, hex("00 20 00 20"), 4, 0x01, 0, hex("00 00 00 00")},
      {"utf-16 be text", encode_text_uc2be_sel, hex("00 41 00 42"), 4, 0, 4, hex("42 00 41 00")},
      {"shift-jis characters", encode_text_sjis_sel, hex("41 88 9F"), 3, 0, 4, {}},
      {"shift-jis after blanks", encode_text_sjis_sel, hex("20 41"), 2, 0x01, 2, {}},
      {"utf-8 characters", encode_text_utf8_chars_sel, hex("61 C3 A9"), 3, 0, 6, {}},
      {"utf-8 characters, controls dropped", encode_text_utf8_chars_sel, hex("61 01"), 2, 0x04, 3, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Bytes out(64, 0xEE);
    // The key length comes before the field length. Swapping them would go unnoticed in the rows
    // where both are equal; the rows with "ab" in a key of 4 and "9" in a key of 2 tell them
    // apart.
    const int32_t n = row.encode(r.ctx, out.data(), row.field.data(), row.key_length,
                                 static_cast<uint32_t>(row.field.size()), 0x10, row.attributes, {nullptr});
    EXPECT_EQ(n, row.meaningful);
    if (!row.image.empty()) {
      EXPECT_EQ(show(out.data(), row.image.size()), show(row.image));
    }
  }
}

TEST(SelectEncode, CollatingTextOperandAtTheLongerLength) {
  Records r;
  uint8_t table[256];
  // The table inverts every byte value, so no byte maps to itself and an untranslated one would
  // show at once.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
  KeyExtra extra{nullptr};
  extra.collating_table = table;
  const Bytes field = str("ab");
  Bytes out(8, 0xEE);
  // The answer is the key length 4, not the 2 bytes of the field, unlike encode_text_key_sel,
  // which answers 2 for the same lengths. The zeros below the text are not translated; through the
  // table they would be FF.
  EXPECT_EQ(encode_text_col_sel(r.ctx, out.data(), field.data(), 4, 2, 0x10, 0, extra), 4);
  EXPECT_EQ(show(out.data(), 4), "00 00 9D 9E");  // 'b' -> 9D, 'a' -> 9E at the top, zeros below
}

TEST(SelectEncode, CollationFormAnswersTheTransformLength) {
  Records r;
  const Bytes field = str("abc");
  // The collation form gets 12 image bytes for each key byte, the factor that select_image_factor
  // gives for type 215 in form 1. For 3 bytes the area ends at byte 35, where the transform
  // begins.
  Bytes out(12 * 3 + 8, 0xEE);
  // The expected length 3 holds as long as the process collates in the C locale; in another locale
  // the transform may be longer and begin with another byte.
  EXPECT_EQ(encode_text_utf8_collate_sel(r.ctx, out.data(), field.data(), 3, 3, 0x10, 0, {nullptr}), 3);
  EXPECT_EQ(out[12 * 3 - 1], 'a');  // the C locale's transform is the text itself, reversed at the top
}

// ---- The choice ----

struct FixedRow {
  uint8_t type;
  uint8_t form;
  uint8_t code_set;
  // Either a working encoder or encode_unsupported, which stands for a type that is known but
  // refused. A null pointer is the separate answer for types not in the table.
  EncodeFixedFn expected;
};

// Checks which function the selector returns without running the encoders, apart from the refusal
// at the end.
TEST(SelectEncode, EncoderOfEveryTypeOfFixedAndVariableRecords) {
  Records r;
  // The code set matters mainly for signed decimals. Type 162 takes the EBCDIC form under 236,
  // zone 7 under 238, overpunch under 239 and the ASCII form under 237, 240, 241 and 242. The rows
  // for 161 and 179 in form 2 expect Shift-JIS and so rely on the text encodings that Records
  // gives the context, as nothing here sets them.
  const FixedRow rows[] = {
      {161, 0, 237, encode_reverse},          {161, 1, 237, encode_unsupported},
      {161, 2, 237, encode_sjis_sel},         {162, 0, 236, encode_zdl_sel_ebcdic},
      {162, 0, 237, encode_zdl_sel_ascii},    {162, 0, 240, encode_zdl_sel_ascii},
      {162, 0, 241, encode_zdl_sel_ascii},    {162, 0, 242, encode_zdl_sel_ascii},
      {162, 0, 238, encode_zdl_sel_zone7},    {162, 0, 239, encode_zdl_sel_overpunch},
      {163, 0, 236, encode_als_sel_ebcdic},   {163, 0, 237, encode_als_sel},
      {164, 0, 236, encode_ats_sel_ebcdic},   {164, 0, 239, encode_ats_sel},
      {165, 0, 236, encode_alo_ebcdic},       {165, 0, 237, encode_alo_ascii},
      {165, 0, 238, encode_alo_zone7},        {165, 0, 239, encode_alo_overpunch},
      {166, 0, 236, encode_zoned_ebcdic},     {166, 0, 241, encode_zoned_ascii},
      {166, 0, 238, encode_zoned_zone7},      {166, 0, 239, encode_zoned_overpunch},
      {167, 0, 237, encode_zdu_sel},          {168, 0, 237, encode_digit_sign_sel},
      {169, 0, 237, encode_zdu_sel},          {170, 0, 237, encode_azu_sel},
      {172, 0, 237, encode_fbl},              {173, 0, 237, encode_ufl},
      {174, 0, 237, encode_ufl},              {175, 0, 237, encode_pdu_sel},
      {177, 0, 236, encode_reverse},          {179, 0, 237, encode_reverse},
      {179, 2, 237, encode_sjis_sel},         {193, 0, 237, encode_bit},
      {194, 0, 237, encode_fbi},              {197, 0, 237, encode_pdl_sel},
      {198, 0, 237, encode_reverse},          {199, 0, 237, encode_fbl},
      {200, 0, 237, encode_pdf_sel},          {202, 0, 237, encode_col},
      {203, 0, 237, encode_unsupported},      {222, 0, 237, encode_unsupported},
      {223, 0, 237, encode_unsupported},      {209, 0, 237, encode_yyc},
      {209, 0, 240, encode_yyc_ucs2le},       {209, 0, 242, encode_yyc_ucs2be},
      {210, 0, 237, encode_yyz},              {211, 0, 237, encode_yyp},
      {212, 0, 237, encode_yyd},              {213, 0, 240, encode_uc2le},
      {214, 0, 242, encode_uc2be},            {215, 0, 241, encode_reverse},
      {215, 1, 241, encode_unsupported},      {215, 2, 241, encode_utf8_chars_sel},
  };
  // Collects the types that have a row, so the loop below can test all the others. A newly
  // supported type needs a row here, or that loop fails.
  std::set<uint8_t> known;
  for (const FixedRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + " form " + std::to_string(row.form) + " code set " +
                 std::to_string(row.code_set));
    // The selector reads the code set from the context rather than from an argument, so it must be
    // set before the call.
    r.ctx->attributes.code_set = row.code_set;
    EXPECT_EQ(select_encoder_fixed(r.ctx, row.type, row.form), row.expected);
    known.insert(row.type);
  }
  // Every other type has no selection encoder: the selectors report it.
  r.ctx->attributes.code_set = 237;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int type = 0; type < 256; ++type) {
    if (known.count(static_cast<uint8_t>(type)) != 0) continue;
    EXPECT_EQ(select_encoder_fixed(r.ctx, static_cast<uint8_t>(type), 0), nullptr) << type;
  }
  // The refusal answers -1.
  Bytes out(8, 0);
  // The refusal must be -1 and not 0, because 0 is a proper length for an operand without
  // meaningful text.
  EXPECT_EQ(encode_unsupported(r.ctx, out.data(), out.data(), 4, 0x10, {nullptr}), -1);
}

// In form 2 the encoder for type 161 depends on the text encodings of input and output, and the
// fixed selector, the text selector and the image factor must all agree on the choice.
TEST(SelectEncode, AscInCharacterFormFollowsTheTextEncoding) {
  Records r;
  struct Row {
    uint8_t input;
    uint8_t output;
    EncodeFixedFn fixed;
    EncodeTextFn text;
    // Image bytes to reserve for each field byte. With factor 3, a field of 3 bytes needs an area
    // of 9.
    uint32_t factor;
  };
  // Encoding 3 on either side selects Shift-JIS; without it, a 4 on one side is enough for UTF-8.
  // With neither, both selectors return their refusing encoder, while the factor is still 3.
  const Row rows[] = {
      {3, 3, encode_sjis_sel, encode_text_sjis_sel, 2},
      {4, 3, encode_sjis_sel, encode_text_sjis_sel, 2},   // a Shift-JIS side wins
      {4, 4, encode_utf8_chars_sel, encode_text_utf8_chars_sel, 3},
      {0, 4, encode_utf8_chars_sel, encode_text_utf8_chars_sel, 3},
      {0, 0, encode_unsupported, encode_unsupported_text, 3},
      {2, 2, encode_unsupported, encode_unsupported_text, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.input) + "/" + std::to_string(row.output));
    r.ctx->input_text_encoding = row.input;
    r.ctx->output_text_encoding = row.output;
    EXPECT_EQ(select_encoder_fixed(r.ctx, 161, 2), row.fixed);
    EXPECT_EQ(select_encoder_text(r.ctx, 161, 2), row.text);
    EXPECT_EQ(select_image_factor(r.ctx, 161, 2, false), row.factor);
  }
}

// The same check for the text selector, together with the space each form needs. Too small a
// factor would let an encoder write past its area.
TEST(SelectEncode, EncoderOfEveryTypeOfTextRecords) {
  Records r(RECORD_FORM_TEXT);
  struct Row {
    uint8_t type;
    uint8_t form;
    EncodeTextFn expected;
    uint32_t factor;
  };
  // Form 1 works for type 215 here, although it is refused in the fixed table, while type 161
  // refuses form 1 in both. The collation form needs 12 bytes for each key byte, the character
  // forms 2 or 3, and the others 1.
  const Row rows[] = {
      {161, 0, encode_text_key_sel, 1},     {161, 1, encode_unsupported_text, 1},
      {161, 2, encode_text_sjis_sel, 2},    {179, 0, encode_text_key_sel, 1},
      {179, 2, encode_text_sjis_sel, 2},    {202, 0, encode_text_col_sel, 1},
      {203, 0, encode_unsupported_text, 1}, {213, 0, encode_text_uc2le_sel, 1},
      {214, 0, encode_text_uc2be_sel, 1},   {215, 0, encode_text_utf8_sel, 1},
      {215, 1, encode_text_utf8_collate_sel, 12}, {215, 2, encode_text_utf8_chars_sel, 3},
  };
  std::set<uint8_t> known;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + " form " + std::to_string(row.form));
    EXPECT_EQ(select_encoder_text(r.ctx, row.type, row.form), row.expected);
    EXPECT_EQ(select_image_factor(r.ctx, row.type, row.form, true), row.factor);
    known.insert(row.type);
  }
  // "yyc" takes the fixed form; the numeric and other types have no text encoder.
  for (int type = 0; type < 256; ++type) {
    if (known.count(static_cast<uint8_t>(type)) != 0) continue;
    // Type 209 must also give a null pointer here; a caller can then fall back on the fixed
    // selector, which does know it.
    EXPECT_EQ(select_encoder_text(r.ctx, static_cast<uint8_t>(type), 0), nullptr) << type;
  }
}

// Every type the table of field types admits as a selection operand has an
// encoder in the call form of its record form ("yyc" takes the fixed form
// on text records too), so no admitted condition ends in message 43.
TEST(SelectEncode, EveryOperandTypeOfTheTableHasAnEncoder) {
  Records r;
  const uint16_t text_uses = USE_SELECT_TEXT | USE_SELECT_TEXT_EX;
  const uint16_t record_uses = USE_SELECT_RECORD | USE_SELECT_RECORD_EX;
  for (const FieldType& t : kFieldTypeTable) {
    // Walks every number from the first code set to the last, so the code set constants have to be
    // consecutive for this loop to make sense.
    for (int cs = CODESET_EBCDIC; cs <= CODESET_UCS2_BE; ++cs) {
      SCOPED_TRACE(std::to_string(t.code) + " code set " + std::to_string(cs));
      r.ctx->attributes.code_set = static_cast<uint8_t>(cs);
      if (field_used_as(&t, record_uses)) {
        // Here a null pointer alone fails; which encoder is right for a type is settled by the row
        // tables above. The form is 0 throughout.
        EXPECT_NE(select_encoder_fixed(r.ctx, t.code, 0), nullptr);
      }
      if (field_used_as(&t, text_uses)) {
        // Either selector may supply the encoder, because a type such as 209 has none in the text
        // form and is encoded in the fixed form on text records too.
        EXPECT_TRUE(select_encoder_text(r.ctx, t.code, 0) != nullptr || select_encoder_fixed(r.ctx, t.code, 0) != nullptr);
      }
    }
  }
}

}  // namespace
}  // namespace test_select_encode
