// The numeric field adders as tables: every zoned, separate-sign,
// digit-per-byte, packed and binary form with carries, signs, overflow
// and minus zero under each code set; the numeric text adder's fills,
// signs, overflows and invalid data; and the adder chosen for each type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/field_types.h"
#include "dravonix/dvxfield.h"
#include "engine/records/sum_adders.h"
#include "records_test_support.h"

namespace test_sum_adders {
namespace {

using rectest::Bytes;
using rectest::hex;
using rectest::Records;
using rectest::show;
using rectest::str;

// One addition in a table. The adder gets a single width, taken from a, so a and b must be equally
// long. An overflow row leaves the result empty because it is not compared.
struct AdderRow {
  const char* name;
  FieldAdderFn adder;
  uint8_t code_set;
  bool minus_zero;
  Bytes a;
  Bytes b;
  int answer;
  Bytes result;  // checked when the answer is ADD_DONE
};

// Runs each row on its own Records, so that the code set and the minus-zero setting of one row
// cannot reach the next. The adder gets a and b in that order, which matters where the larger
// magnitude decides the sign.
void run_rows(const std::vector<AdderRow>& rows) {
  for (const AdderRow& row : rows) {
    SCOPED_TRACE(row.name);
    Records r(RECORD_FORM_FIXED, row.code_set);
    r.ctx->minus_zero = row.minus_zero ? 1 : 0;
    // A row with unequal operands ends the whole run here, before the adder could read past the
    // shorter one.
    ASSERT_EQ(row.a.size(), row.b.size());
    // The 0xEE fill makes a byte that the adder leaves unwritten show up in the comparison.
    Bytes out(row.a.size(), 0xEE);
    const int answer = row.adder(r.ctx, out.data(), row.a.data(), row.b.data(), static_cast<uint32_t>(row.a.size()));
    EXPECT_EQ(answer, row.answer);
    if (row.answer == ADD_DONE) {
      EXPECT_EQ(show(out), show(row.result));
    }
  }
}

constexpr uint8_t A = CODESET_ASCII;
constexpr uint8_t E = CODESET_EBCDIC;

// The high nibble of the last byte is the sign and the low nibble the last digit. In ASCII 30 31
// 32 is +12 and 30 30 55 is -5, and the sum +7 is written 30 30 47: a positive sign may come in as
// zone 3 but goes out as zone 4. Zone 5 is minus there, D or B in EBCDIC, and 7 in the zone 3/7
// set. In overpunch the letter is digit and sign together: 12L is -123, 12{ is +120, and their sum
// 00L is -3.
TEST(SumAdders, ZonedSignInTheLastByte) {
  run_rows({
      {"ascii +12 + -5 = +7", add_zoned, A, false, hex("30 31 32"), hex("30 30 55"), ADD_DONE, hex("30 30 47")},
      {"ascii carries through every digit", add_zoned, A, false, str("199"), str("001"), ADD_DONE, hex("32 30 40")},
      {"ascii -5 + -7 = -12", add_zoned, A, false, hex("30 30 55"), hex("30 30 57"), ADD_DONE,
       hex("30 31 52")},
      {"ascii +5 - 12: B larger, its sign", add_zoned, A, false, str("005"), hex("30 31 52"), ADD_DONE,
       hex("30 30 57")},
      {"ascii 999 + 1 overflows", add_zoned, A, false, str("999"), str("001"), ADD_OVERFLOW, {}},
      {"one byte: 9 + 1 overflows", add_zoned, A, false, str("9"), str("1"), ADD_OVERFLOW, {}},
      {"ebcdic +5 + -5 = +0", add_zoned, E, false, hex("F0 C5"), hex("F0 D5"), ADD_DONE, hex("F0 C0")},
      {"ebcdic -5 + +5 = -0 with minus zero", add_zoned, E, true, hex("F0 D5"), hex("F0 C5"), ADD_DONE,
       hex("F0 D0")},
      {"ebcdic -5 + +5 = +0 without minus zero", add_zoned, E, false, hex("F0 D5"), hex("F0 C5"), ADD_DONE,
       hex("F0 C0")},
      {"ebcdic zone B is negative", add_zoned, E, false, hex("F1 B0"), hex("F0 C3"), ADD_DONE, hex("F0 D7")},
      {"zone 7: +3 + -10 = -7", add_zoned, CODESET_ASCII_ZONE37, false, hex("30 33"), hex("31 70"), ADD_DONE,
       hex("30 77")},
      {"zone 7: zero is 30", add_zoned, CODESET_ASCII_ZONE37, false, hex("30 73"), hex("30 33"), ADD_DONE,
       hex("30 30")},
      {"overpunch: -123 + +120 = -3", add_zoned, CODESET_ASCII_OVERPUNCH, false, str("12L"), str("12{"),
       ADD_DONE, str("00L")},
      {"overpunch: +1 + +9 = +10", add_zoned, CODESET_ASCII_OVERPUNCH, false, str("0A"), str("0I"), ADD_DONE,
       str("1{")},
      {"overpunch: -1 + +1 = +0", add_zoned, CODESET_ASCII_OVERPUNCH, false, str("0J"), str("0A"), ADD_DONE,
       str("0{")},
      {"overpunch: -1 + +1 = -0 with minus zero", add_zoned, CODESET_ASCII_OVERPUNCH, true, str("0J"), str("0A"),
       ADD_DONE, str("0}")},
      {"utf-8 code set takes zone 5", add_zoned, CODESET_UTF8, false, str("05"), hex("30 52"), ADD_DONE,
       hex("30 43")},
      {"nibbles above 9 take part unchecked", add_zoned, A, false, hex("3F 30"), hex("30 30"), ADD_OVERFLOW, {}},
  });
}

// Here the sign zone shares the first byte with the highest digit, so a carry out of that digit
// has nowhere to go: 99 + 01 overflows. In ASCII 51 32 is -12, and adding +05 gives 50 37, which
// is -7. The last digit is then an ordinary one with zone 3, or F in EBCDIC.
TEST(SumAdders, ZonedSignInTheFirstByte) {
  run_rows({
      {"ascii +12 + -5 = +7", add_zoned_leading, A, false, str("12"), hex("50 35"), ADD_DONE, hex("40 37")},
      {"ascii -12 + +5 = -7", add_zoned_leading, A, false, hex("51 32"), str("05"), ADD_DONE, hex("50 37")},
      {"ascii 99 + 1 overflows", add_zoned_leading, A, false, str("99"), str("01"), ADD_OVERFLOW, {}},
      {"ebcdic -5 + +5 = +0", add_zoned_leading, E, false, hex("D0 F5"), hex("C0 F5"), ADD_DONE, hex("C0 F0")},
      {"ebcdic -5 + +5 = -0 with minus zero", add_zoned_leading, E, true, hex("D0 F5"), hex("C0 F5"), ADD_DONE,
       hex("D0 F0")},
      {"overpunch -15 + +3 = -12", add_zoned_leading, CODESET_ASCII_OVERPUNCH, false, str("J5"), str("{3"),
       ADD_DONE, str("J2")},
  });
}

// The sign has a byte of its own, so three bytes hold two digits and +99 + +01 overflows. A blank
// is read as plus but written back as a plus sign. A zero sum gets plus even from two negative
// zeros, unless minus zero is set.
TEST(SumAdders, SeparateSignCharacters) {
  run_rows({
      {"leading: -05 + +03 = -02", add_sign_leading, A, false, str("-05"), str("+03"), ADD_DONE, str("-02")},
      {"leading: +05 + -07 = -02 (B's sign)", add_sign_leading, A, false, str("+05"), str("-07"), ADD_DONE,
       str("-02")},
      {"leading: blank and plus are both positive", add_sign_leading, A, false, str("+05"), str(" 03"), ADD_DONE,
       str("+08")},
      {"leading: 99 + 01 overflows", add_sign_leading, A, false, str("+99"), str("+01"), ADD_OVERFLOW, {}},
      {"leading: -5 + +5 = +0", add_sign_leading, A, false, str("-05"), str("+05"), ADD_DONE, str("+00")},
      {"leading: -5 + +5 = -0 with minus zero", add_sign_leading, A, true, str("-05"), str("+05"), ADD_DONE,
       str("-00")},
      {"leading: -0 + -0 = +0", add_sign_leading, A, false, str("-00"), str("-00"), ADD_DONE, str("+00")},
      {"leading ebcdic: minus 60, plus 4E, zone F", add_sign_leading, E, false, hex("60 F0 F5"),
       hex("4E F0 F5"), ADD_DONE, hex("4E F0 F0")},
      {"trailing: 05- + 03+ = 02-", add_sign_trailing, A, false, str("05-"), str("03+"), ADD_DONE, str("02-")},
      {"trailing: 12+ + 09+ = 21+", add_sign_trailing, A, false, str("12+"), str("09+"), ADD_DONE, str("21+")},
  });
}

// The signed digit-per-byte form ends in a byte that holds only the sign, 0C for plus and 0D for
// minus: 01 02 0C is +12, and with 01 05 0D, which is -15, it gives 00 03 0D. The unsigned forms
// use every byte for a digit, so a carry out of the first byte is an overflow.
TEST(SumAdders, UnsignedAndDigitPerByte) {
  run_rows({
      {"zdu 0012 + 0030 = 0042", add_zoned_unsigned, A, false, str("0012"), str("0030"), ADD_DONE, str("0042")},
      {"zdu 99 + 01 overflows", add_zoned_unsigned, A, false, str("99"), str("01"), ADD_OVERFLOW, {}},
      {"zdu ebcdic zone F", add_zoned_unsigned, E, false, hex("F1 F9"), hex("F0 F1"), ADD_DONE, hex("F2 F0")},
      {"168: +12 + -15 = -3", add_digits_signed, A, false, hex("01 02 0C"), hex("01 05 0D"), ADD_DONE,
       hex("00 03 0D")},
      {"168: -3 + +3 = +0", add_digits_signed, A, false, hex("00 03 0D"), hex("00 03 0C"), ADD_DONE,
       hex("00 00 0C")},
      {"168: -3 + +3 = -0 with minus zero", add_digits_signed, A, true, hex("00 03 0D"), hex("00 03 0C"),
       ADD_DONE, hex("00 00 0D")},
      {"168: 99 + 1 overflows", add_digits_signed, A, false, hex("09 09 0C"), hex("00 01 0C"), ADD_OVERFLOW, {}},
      {"169: 19 + 03 = 22", add_digits_unsigned, A, false, hex("01 09"), hex("00 03"), ADD_DONE, hex("02 02")},
      {"169: 9 + 1 overflows", add_digits_unsigned, A, false, hex("09"), hex("01"), ADD_OVERFLOW, {}},
  });
}

// Two digits share a byte and the last low nibble is the sign, so two bytes hold three digits.
// Signs B and F are accepted but come out as D or C: 01 0B is -10, 02 5F is +25, and the sum is 01
// 5C. The add_packed_f row gives 124 for 123 and 1 although the second sign is D, which shows that
// signs play no part there. Without a sign nibble two bytes hold four digits.
TEST(SumAdders, PackedDecimal) {
  run_rows({
      {"pdl 999 + 1 overflows", add_packed, A, false, hex("99 9C"), hex("00 1C"), ADD_OVERFLOW, {}},
      {"pdl -5 + +5 = +0", add_packed, A, false, hex("00 5D"), hex("00 5C"), ADD_DONE, hex("00 0C")},
      {"pdl -5 + +5 = -0 with minus zero", add_packed, A, true, hex("00 5D"), hex("00 5C"), ADD_DONE,
       hex("00 0D")},
      {"pdl +123 + -200 = -77", add_packed, A, false, hex("12 3C"), hex("20 0D"), ADD_DONE, hex("07 7D")},
      {"pdl sign B is negative, F positive", add_packed, A, false, hex("01 0B"), hex("02 5F"), ADD_DONE,
       hex("01 5C")},
      {"pdl carries across bytes", add_packed, A, false, hex("09 9C"), hex("00 1C"), ADD_DONE, hex("10 0C")},
      {"pdf signs ignored, written F", add_packed_f, A, false, hex("12 3C"), hex("00 1D"), ADD_DONE, hex("12 4F")},
      {"pdf overflow", add_packed_f, A, false, hex("99 9F"), hex("00 1F"), ADD_OVERFLOW, {}},
      {"pdu every nibble a digit", add_packed_unsigned, A, false, hex("12 99"), hex("00 01"), ADD_DONE,
       hex("13 00")},
      {"pdu overflow", add_packed_unsigned, A, false, hex("99 99"), hex("00 01"), ADD_OVERFLOW, {}},
  });
}

// A signed sum overflows when it leaves the two's complement range of its width, an unsigned one
// when a carry leaves the top byte. The three-byte rows make the carry or the overflow reach the
// odd top byte: little-endian FF FF 7F is the largest signed value of three bytes, so adding 1
// must fail, while unsigned FF FF 00 + 1 becomes 00 00 01.
TEST(SumAdders, Binary) {
  run_rows({
      {"fbi 7FFF + 1 overflows", add_binary_be, A, false, hex("7F FF"), hex("00 01"), ADD_OVERFLOW, {}},
      {"fbi -1 + 1 = 0", add_binary_be, A, false, hex("FF FF"), hex("00 01"), ADD_DONE, hex("00 00")},
      {"fbi carry between steps", add_binary_be, A, false, hex("00 00 FF FF"), hex("00 00 00 01"), ADD_DONE,
       hex("00 01 00 00")},
      {"fbi odd length, top byte alone", add_binary_be, A, false, hex("00 FF FF"), hex("00 00 01"), ADD_DONE,
       hex("01 00 00")},
      {"fbi odd length overflow", add_binary_be, A, false, hex("7F FF FF"), hex("00 00 01"), ADD_OVERFLOW, {}},
      {"fbi -32768 + -1 overflows", add_binary_be, A, false, hex("80 00"), hex("FF FF"), ADD_OVERFLOW, {}},
      {"fbl FFFF7F + 1 overflows in the top byte", add_binary_le, A, false, hex("FF FF 7F"), hex("01 00 00"),
       ADD_OVERFLOW, {}},
      {"fbl -2 + 1 = -1", add_binary_le, A, false, hex("FE FF FF FF"), hex("01 00 00 00"), ADD_DONE,
       hex("FF FF FF FF")},
      {"fbl one byte", add_binary_le, A, false, hex("7E"), hex("01"), ADD_DONE, hex("7F")},
      {"ufb FFFF + 1 overflows", add_binary_be_unsigned, A, false, hex("FF FF"), hex("00 01"), ADD_OVERFLOW, {}},
      {"ufb 00FF + 1", add_binary_be_unsigned, A, false, hex("00 FF"), hex("00 01"), ADD_DONE, hex("01 00")},
      {"ufl carries into the odd top byte", add_binary_le_unsigned, A, false, hex("FF FF 00"), hex("01 00 00"),
       ADD_DONE, hex("00 00 01")},
      {"ufl top byte carry overflows", add_binary_le_unsigned, A, false, hex("00 00 FF"), hex("00 00 01"),
       ADD_OVERFLOW, {}},
  });
}

// Unlike the field adders, the text adder takes a separate length for each operand and a result
// width of its own, so the operands may be shorter than the result.
TEST(SumAdders, NumericText) {
  struct Row {
    const char* name;
    std::string a;
    std::string b;
    uint32_t r;
    // With 0 the operands decide the sign: two plus signs keep a plus, a plus and an unsigned
    // number give none, and a negative sum gets its minus. For a zero sum 161 writes a plus, while
    // 162 writes no sign.
    uint8_t sign;
    // In these rows 177 and 179 fill with zeros, and 178 fills with blanks even when an operand
    // has a leading zero.
    uint8_t fill;
    bool minus_zero;
    int answer;
    std::string result;
  };
  // A sum that fits can still overflow through its sign: +5 + +5 needs the three bytes of +10 but
  // has two. Blanks may stand before and after the sign and after the number; a blank between
  // digits, a missing number or a second sign gives ADD_INVALID.
  const Row rows[] = {
      {"blank fill, one negative", "  12", " -5 ", 4, 0, 0, false, ADD_DONE, "   7"},
      {"two negatives", "-3", "-4", 2, 0, 0, false, ADD_DONE, "-7"},
      {"+0 and -0 without minus zero", "+0", "-0", 2, 0, 0, false, ADD_DONE, "+0"},
      {"a leading zero gives zero fill", "05", "7", 2, 0, 0, false, ADD_DONE, "12"},
      {"99 + 1 overflows", "99", "1", 2, 0, 0, false, ADD_OVERFLOW, ""},
      {"a sign needs a place", "+5", "+5", 2, 0, 0, false, ADD_OVERFLOW, ""},
      {"two + keep +", "+5", "+4", 3, 0, 0, false, ADD_DONE, " +9"},
      {"+ and none: no sign", "+5", "4", 3, 0, 0, false, ADD_DONE, "  9"},
      {"a larger negative keeps its -", "3", "-10", 4, 0, 0, false, ADD_DONE, "  -7"},
      {"zero fill by fill byte 177", "3", "4", 4, 0, 177, false, ADD_DONE, "0007"},
      {"fill byte 179 adds with zero fill", "3", "-4", 4, 0, 179, false, ADD_DONE, "-001"},
      {"fill byte 178 over a leading zero", "05", "07", 3, 0, 178, false, ADD_DONE, " 12"},
      {"equal magnitudes, sign byte 161", "5", "-5", 3, 161, 0, false, ADD_DONE, " +0"},
      {"equal magnitudes, sign byte 162", "+5", "-5 ", 3, 162, 0, true, ADD_DONE, "  0"},
      {"equal magnitudes, a + and sign byte 0", "+5", "-5", 3, 0, 0, true, ADD_DONE, " +0"},
      {"equal magnitudes, no + at all", "5", "-5", 3, 0, 0, false, ADD_DONE, "  0"},
      {"-0 + -0 with minus zero keeps -", "-0", "-0", 2, 0, 0, true, ADD_DONE, "-0"},
      {"blanks around the sign and after the number", " - 5 ", "  7", 5, 0, 0, false, ADD_DONE, "    2"},
      {"tabs are blanks", "\t9", "1\t", 2, 0, 0, false, ADD_DONE, "10"},
      {"a blank inside the number is invalid", "1 2", "1", 3, 0, 0, false, ADD_INVALID, ""},
      {"a letter is invalid", "12a", "1", 3, 0, 0, false, ADD_INVALID, ""},
      {"an all-blank field is invalid", "   ", "1", 3, 0, 0, false, ADD_INVALID, ""},
      {"a second sign is invalid", "+-1", "1", 3, 0, 0, false, ADD_INVALID, ""},
      {"a sign after a digit is invalid", "1-", "1", 2, 0, 0, false, ADD_INVALID, ""},
      {"an invalid B", "1", "x", 2, 0, 0, false, ADD_INVALID, ""},
      {"an empty field is invalid", "", "1", 2, 0, 0, false, ADD_INVALID, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Records r;
    r.ctx->minus_zero = row.minus_zero ? 1 : 0;
    // One byte more than the result, as a guard that must still hold 0xEE after the call.
    Bytes out(row.r + 1, 0xEE);
    const Bytes a = str(row.a);
    const Bytes b = str(row.b);
    const int answer = add_numeric_text(r.ctx, out.data(), a.data(), static_cast<uint32_t>(a.size()), b.data(),
                                        static_cast<uint32_t>(b.size()), row.r, row.sign, row.fill);
    EXPECT_EQ(answer, row.answer);
    if (row.answer == ADD_DONE) {
      EXPECT_EQ(std::string(out.begin(), out.begin() + row.r), row.result);
    }
    // Checked for overflowing and invalid rows as well, so a failed addition may not write past
    // the width either.
    EXPECT_EQ(out[row.r], 0xEE);  // nothing written past the result
  }
}

// Several type codes share one adder, such as 162 and 166, so this table guards the mapping and
// not the arithmetic.
TEST(SumAdders, AdderOfEachType) {
  const struct {
    uint8_t type;
    FieldAdderFn adder;
  } rows[] = {
      {162, add_zoned},           {166, add_zoned},           {163, add_sign_leading},
      {164, add_sign_trailing},   {165, add_zoned_leading},   {167, add_zoned_unsigned},
      {170, add_zoned_unsigned},  {168, add_digits_signed},   {169, add_digits_unsigned},
      {172, add_binary_le},       {199, add_binary_le},       {173, add_binary_le_unsigned},
      {174, add_binary_le_unsigned}, {175, add_packed_unsigned}, {194, add_binary_be},
      {197, add_packed},          {198, add_binary_be_unsigned}, {200, add_packed_f},
  };
  // The cast to int makes a failure print the type's number, since a uint8_t would be printed as a
  // character.
  for (const auto& row : rows) EXPECT_EQ(field_adder(row.type), row.adder) << int(row.type);
  // These types must give null and not some default adder. Numeric text could not be returned here
  // in any case, because add_numeric_text takes more arguments than a FieldAdderFn.
  for (uint8_t type : {uint8_t{161}, uint8_t{213}, uint8_t{214}, uint8_t{215}, uint8_t{195}, uint8_t{0}})
    EXPECT_EQ(field_adder(type), nullptr) << int(type);
}

// Every numeric type the table of field types admits as a summation field
// of fixed and variable records has an adder (the Unicode text types there
// are summed as numeric text).
TEST(SumAdders, EveryNumericSummationTypeOfTheTableHasAnAdder) {
  // Walks the real table, so a numeric summation type added there without an adder fails here.
  for (const FieldType& t : kFieldTypeTable) {
    if (!field_used_as(&t, USE_SUM_RECORD | USE_SUM_RECORD_EX) || field_unicode(&t)) continue;
    EXPECT_NE(field_adder(t.code), nullptr) << int(t.code);
  }
}

}  // namespace
}  // namespace test_sum_adders
