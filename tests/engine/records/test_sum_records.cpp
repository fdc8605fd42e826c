// The summation routines on SortRecords laid out as the key-table builders
// lay them out: fixed and variable records (kzr0sum), text lines with
// fields at byte positions (sum_text_fixed) and numbered fields (kzr0suvt),
// with the three stops (messages 41, 42, 89 and the completion codes 115,
// 116, 119), the overflow-continue option, the survivor's sums under a
// first/last choice, and the formatting of summed text fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dravonix/dvxfield.h"
#include "engine/records/sum.h"
#include "records_test_support.h"

namespace test_sum_records {
namespace {

using rectest::Bytes;
using rectest::hex;
using rectest::Records;
using rectest::show;
using rectest::str;
using rectest::sum_field;

// The texts are compared with what the routines report, so a change of wording in the messages has
// to be made here too.
const std::string kOverflow = "The overflow occurred at the summation process.";
const std::string kMissing =
    "Summation field did not exist on the input record. Therefore, the summation process was discontinued.";
// The number means different things by record form: the copy's offset in the SortRecord for
// kzr0sum, the byte position for sum_text_fixed and the field number for kzr0suvt.
std::string invalid_text(int field) {
  return "Unreasonable code is found in the summation-field(" + std::to_string(field) +
         ") specification. The summation process was interrupted.";
}

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A fixed-record SortRecord: 4 key bytes, then the field copies.
Bytes sort_record(const std::string& key, const Bytes& copies) {
  // The key is padded or cut to exactly four bytes, so the first copy stands at offset 4, the
  // position the summation fields below are given. Zeros then fill the record to a multiple of
  // four: three bytes of copies make a record of eight.
  Bytes out = str(key);
  out.resize(4, 0);
  out.insert(out.end(), copies.begin(), copies.end());
  while (out.size() % 4 != 0) out.push_back(0);
  return out;
}

// Three types are summed in one call: zoned 0012 + 0030 = 0042, packed +123 + -3 = +120, written
// 12 0C, and big-endian binary 5 + -2 = 3.
TEST(SumRecords, FixedRecordsSumIntoTheKeptRecord) {
  for (bool first_last : {false, true}) {
    SCOPED_TRACE(first_last ? "first/last given: both carry the sums" : "the kept record carries them");
    Records r;
    r.summation({sum_field(4, 4, FT_ZDU), sum_field(8, 2, FT_PDL), sum_field(10, 2, FT_FBI)});
    // With a first/last choice either record of the pair may be the one that survives, so the sums
    // have to stand in both.
    r.ctx->first_last_given = first_last ? 1 : 0;
    Bytes kept = sort_record("KEY", hex("30 30 31 32  12 3C  00 05"));
    Bytes other = sort_record("KEY", hex("30 30 33 30  00 3D  FF FE"));
    const Bytes other_before = other;
    EXPECT_EQ(kzr0sum(r.ctx, kept.data(), other.data()), SUM_DONE);
    EXPECT_EQ(show(kept), show(sort_record("KEY", hex("30 30 34 32  12 0C  00 03"))));
    if (first_last) {
      EXPECT_EQ(show(other), show(kept));
    } else {
      // Without that choice only the kept record may change.
      EXPECT_EQ(show(other), show(other_before));
    }
    EXPECT_EQ(r.rec.result_code, 0);
    EXPECT_EQ(r.messages(), "");
  }
}

// The first field, 11 + 22, fits and the second, 99 + 01, does not. The records may be changed
// only when every field has been added, or the pair would be written later with a half-finished
// sum.
TEST(SumRecords, OverflowStopsTheSummationAndChangesNothing) {
  Records r;
  r.summation({sum_field(4, 2, FT_ZDU), sum_field(6, 2, FT_ZDU)});
  Bytes kept = sort_record("K", str("1199"));
  Bytes other = sort_record("K", str("2201"));
  const Bytes kept_before = kept;
  const Bytes other_before = other;
  EXPECT_EQ(kzr0sum(r.ctx, kept.data(), other.data()), SUM_STOPPED);
  EXPECT_EQ(show(kept), show(kept_before));  // the first field's sum was not copied either
  EXPECT_EQ(show(other), show(other_before));
  EXPECT_EQ(r.rec.result_code, 115);
  EXPECT_EQ(r.ctx->header.result_code, 0);  // the request itself goes on
  EXPECT_TRUE(r.reported(kOverflow)) << r.messages();
}

// In this mode an overflow affects only its own pair: the call answers SUM_OVERFLOW_CONTINUE in
// place of SUM_STOPPED, and the next key is summed as usual.
TEST(SumRecords, OverflowContinueReportsOnceAndGoesOn) {
  Records r;
  r.ctx->sum_overflow_continue = 1;
  r.summation({sum_field(4, 2, FT_ZDU)});
  Bytes kept = sort_record("K", str("99"));
  Bytes other = sort_record("K", str("01"));
  EXPECT_EQ(kzr0sum(r.ctx, kept.data(), other.data()), SUM_OVERFLOW_CONTINUE);
  EXPECT_EQ(r.rec.result_code, 115);
  // Cleared so that the next check can tell whether the second overflow sets the code again.
  r.rec.result_code = 0;
  EXPECT_EQ(kzr0sum(r.ctx, kept.data(), other.data()), SUM_OVERFLOW_CONTINUE);
  EXPECT_EQ(r.rec.result_code, 0);  // the code is left only with the first report
  EXPECT_EQ(count_of(r.messages(), kOverflow), 1u) << r.messages();
  // Other keys are still summed.
  Bytes small = sort_record("L", str("10"));
  Bytes more = sort_record("L", str("05"));
  EXPECT_EQ(kzr0sum(r.ctx, small.data(), more.data()), SUM_DONE);
  EXPECT_EQ(show(small), show(sort_record("L", str("15"))));
}

TEST(SumRecords, VariableRecordEndingInsideAFieldStops) {
  Records r(RECORD_FORM_VARIABLE);
  r.summation({sum_field(4, 4, FT_ZDU)});
  r.ctx->sum_max_position = 5;  // the caller's field covers data bytes 2..5
  // The length word follows the four key bytes and the four-byte copy, at offset 8.
  r.ctx->line_offset = 8;
  // Builds key, copy, length word and then data bytes. The length is stored in the machine's own
  // byte order.
  auto record = [](uint32_t length, const std::string& copy) {
    Bytes out = sort_record("K", str(copy));
    Bytes word(4);
    std::memcpy(word.data(), &length, 4);
    out.insert(out.end(), word.begin(), word.end());
    out.resize(out.size() + 8, 'd');
    return out;
  };
  // Position 5 counts from zero, so a record needs at least six data bytes: length 6 just reaches
  // the field's last byte and length 5 does not. One short record of the pair is enough to stop.
  Bytes kept = record(6, "0001");
  Bytes other = record(5, "0002");  // ends before the field's last byte
  EXPECT_EQ(kzr0sum(r.ctx, kept.data(), other.data()), SUM_STOPPED);
  EXPECT_EQ(r.rec.result_code, 116);
  EXPECT_TRUE(r.reported(kMissing)) << r.messages();
  EXPECT_EQ(show(kept), show(record(6, "0001")));

  // A new Records, because the first one already holds code 116 and its message.
  Records ok(RECORD_FORM_VARIABLE);
  ok.summation({sum_field(4, 4, FT_ZDU)});
  ok.ctx->sum_max_position = 5;
  ok.ctx->line_offset = 8;
  Bytes a = record(6, "0001");
  Bytes b = record(9, "0002");
  EXPECT_EQ(kzr0sum(ok.ctx, a.data(), b.data()), SUM_DONE);
  // The sum goes into the copy, while the length word and the data bytes stay as they were.
  EXPECT_EQ(show(a), show(record(6, "0003")));
}

TEST(SumRecords, NumericTextAndUtf16FieldsOfFixedRecords) {
  Records r;
  // Widths are in bytes, so the two UTF-16 fields of width 4 hold two characters each. FT_UC2 has
  // the low byte first and FT_UC2_BE the high byte first.
  r.summation({sum_field(4, 4, FT_UC2), sum_field(8, 4, FT_UC2_BE), sum_field(12, 3, FT_UT8)});
  Bytes kept = sort_record("K", hex("30 00 35 00  00 20 00 39  20 2D 31"));
  Bytes other = sort_record("K", hex("30 00 37 00  00 20 00 31  20 20 34"));
  EXPECT_EQ(kzr0sum(r.ctx, kept.data(), other.data()), SUM_DONE);
  // "05" + "07" = "12" (zero fill); " 9" + " 1" = "10"; " -1" + "  4" = "  3".
  EXPECT_EQ(show(kept), show(sort_record("K", hex("31 00 32 00  00 31 00 30  20 20 33"))));
}

TEST(SumRecords, InvalidDataStops) {
  struct Row {
    const char* name;
    SummationField field;
    Bytes kept;
    Bytes other;
  };
  // Both UTF-16 rows have a digit in the low byte and something other than zero in the high byte,
  // as in 32 30. Reading the low byte alone would take it for a valid 2. The bad data is in the
  // kept record in two rows and in the other record in one, so both operands have to be checked.
  const Row rows[] = {
      {"ut8 text with a letter", sum_field(4, 3, FT_UT8), str("12a"), str("001")},
      {"a UTF-16 unit with a high byte in the other record", sum_field(4, 4, FT_UC2), hex("31 00 32 00"),
       hex("31 00 32 30")},
      {"a big-endian unit with a high byte in the kept record", sum_field(4, 4, FT_UC2_BE), hex("01 31 00 32"),
       hex("00 31 00 32")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Records r;
    r.summation({row.field});
    Bytes kept = sort_record("K", row.kept);
    Bytes other = sort_record("K", row.other);
    const Bytes before = kept;
    EXPECT_EQ(kzr0sum(r.ctx, kept.data(), other.data()), SUM_STOPPED);
    EXPECT_EQ(r.rec.result_code, 119);
    EXPECT_TRUE(r.reported(invalid_text(4))) << r.messages();  // the copy's place
    EXPECT_EQ(show(kept), show(before));
  }
}

// This failure is of another kind than the stops above: the code 250 goes into the context's own
// header, which an overflow leaves at 0, and the answer is SUM_FAILED.
TEST(SumRecords, TypeWithoutAnAdderIsALogicError) {
  Records r;
  r.summation({sum_field(4, 4, FT_IFL)});
  Bytes kept = sort_record("K", hex("00 00 80 3F"));
  Bytes other = kept;
  EXPECT_EQ(kzr0sum(r.ctx, kept.data(), other.data()), SUM_FAILED);
  EXPECT_EQ(r.ctx->header.result_code, 250);
  EXPECT_TRUE(r.reported("Logical error occurred at Dravonix.(kzr0sum-130)")) << r.messages();
}

// ---- Text lines ----

// A text SortRecord: 8 key bytes, the line at 8 (an area of 56 bytes),
// its length in the last word.
constexpr uint32_t kLineAt = 8;
// Offset 8 plus the area of 56 bytes.
constexpr uint32_t kLengthAt = 64;
// The line may have at most 56 bytes, or it would run into the length word. The rest of the area
// is zero, which the check of shortened lines at the end of the formatting tests relies on.
Bytes line_record(const std::string& line) {
  Bytes out(kLengthAt + 4, 0);
  std::memcpy(out.data() + kLineAt, line.data(), line.size());
  const uint32_t n = static_cast<uint32_t>(line.size());
  std::memcpy(out.data() + kLengthAt, &n, 4);
  return out;
}
// Cuts the line by its stored length word, so a routine that moves the bytes but forgets the
// length fails the comparison.
std::string line_of(const Bytes& record) {
  uint32_t n;
  std::memcpy(&n, record.data() + kLengthAt, 4);
  return std::string(record.begin() + kLineAt, record.begin() + kLineAt + n);
}
// The output record length counts the separator: with a newline it is 57, which lets a line grow
// to the full 56 bytes of its area.
void text_layout(Records& r, const std::string& separator, uint8_t mode, const std::string& fields = "") {
  r.text(separator, mode, fields);
  r.ctx->line_offset = kLineAt;
  r.ctx->line_length_offset = kLengthAt;
  r.ctx->output_record_length = kLengthAt - kLineAt + static_cast<uint32_t>(separator.size());
}

TEST(SumRecords, TextFieldsAtBytePositions) {
  Records r(RECORD_FORM_TEXT);
  text_layout(r, "\n", FIELDMODE_FIXED);
  r.summation({sum_field(2, 4, FT_ASC), sum_field(7, 3, FT_ASC)});
  // The last byte of the second field, 7 + 3 - 1, counted from zero.
  r.ctx->sum_max_position = 9;
  Bytes kept = line_record("k:  12,-03;");
  Bytes other = line_record("k:  30,-04;");
  EXPECT_EQ(sum_text_fixed(r.ctx, kept.data(), other.data()), SUM_DONE);
  EXPECT_EQ(line_of(kept), "k:  42,-07;");
  EXPECT_EQ(line_of(other), "k:  30,-04;");

  // A line that does not reach the last summation byte.
  Bytes short_line = line_record("k:  12,-0");
  EXPECT_EQ(sum_text_fixed(r.ctx, kept.data(), short_line.data()), SUM_STOPPED);
  EXPECT_EQ(r.rec.result_code, 116);
  // Invalid data names the field's byte position.
  Records bad(RECORD_FORM_TEXT);
  text_layout(bad, "\n", FIELDMODE_FIXED);
  bad.summation({sum_field(2, 4, FT_ASC)});
  bad.ctx->sum_max_position = 5;
  Bytes x = line_record("k:12a ");
  Bytes y = line_record("k:  12");
  EXPECT_EQ(sum_text_fixed(bad.ctx, x.data(), y.data()), SUM_STOPPED);
  EXPECT_EQ(bad.rec.result_code, 119);
  EXPECT_TRUE(bad.reported(invalid_text(2))) << bad.messages();
}

// The sum takes the full width of the field, whatever the length of its operands: 123 + 45 in six
// bytes is 168 after three blanks. Each line that receives the sum has to move its tail and raise
// its length word, and by a different amount, as the field was three bytes long in one line and
// two in the other.
TEST(SumRecords, NumberedFieldsGrowTheirLines) {
  for (bool first_last : {false, true}) {
    SCOPED_TRACE(first_last ? "with first/last" : "without");
    Records r(RECORD_FORM_TEXT);
    text_layout(r, "\n", FIELDMODE_SPLIT, ",");
    r.summation({sum_field(1, 6, FT_ASC)});
    r.ctx->sum_field_max = 2;
    r.ctx->first_last_given = first_last ? 1 : 0;
    Bytes kept = line_record("a,123,z");
    Bytes other = line_record("a,45,z");
    EXPECT_EQ(kzr0suvt(r.ctx, kept.data(), other.data()), SUM_DONE);
    EXPECT_EQ(line_of(kept), "a,   168,z");  // 3 bytes longer, "z" moved right
    EXPECT_EQ(line_of(other), first_last ? "a,   168,z" : "a,45,z");  // the other grew by 4
  }
  // A field longer than its width takes part with its first bytes only.
  Records r(RECORD_FORM_TEXT);
  text_layout(r, "\n", FIELDMODE_SPLIT, ",");
  // Of 12345 the first three bytes are added, 123 + 001 = 124, and the remaining 45 stays behind
  // the sum. The other line has no separator at all, so its only field ends with the line.
  r.summation({sum_field(0, 3, FT_ASC)});
  r.ctx->sum_field_max = 0;
  Bytes kept = line_record("12345,x");
  Bytes other = line_record("001");
  EXPECT_EQ(kzr0suvt(r.ctx, kept.data(), other.data()), SUM_DONE);
  EXPECT_EQ(line_of(kept), "12445,x");
}

TEST(SumRecords, NumberedFieldsStops) {
  // Fewer fields than the summation names.
  Records r(RECORD_FORM_TEXT);
  text_layout(r, "\n", FIELDMODE_SPLIT, ",");
  r.summation({sum_field(2, 3, FT_ASC)});
  r.ctx->sum_field_max = 2;
  Bytes kept = line_record("a,1,2");
  // Fields count from zero, so this line has fields 0 and 1 but no field 2.
  Bytes other = line_record("a,1");
  EXPECT_EQ(kzr0suvt(r.ctx, kept.data(), other.data()), SUM_STOPPED);
  EXPECT_EQ(r.rec.result_code, 116);
  EXPECT_TRUE(r.reported(kMissing));
  // A line that would outgrow the output record: an overflow.
  Records wide(RECORD_FORM_TEXT);
  text_layout(wide, "\n", FIELDMODE_SPLIT, ",");
  // The sum 3 is small, but written six bytes wide after "ab," it makes a line of nine bytes, one
  // more than fits. This counts as an overflow, and the line must stay as it was.
  wide.ctx->output_record_length = 9;  // lines of at most 8 bytes and the separator
  wide.summation({sum_field(1, 6, FT_ASC)});
  wide.ctx->sum_field_max = 1;
  Bytes a = line_record("ab,1");
  Bytes b = line_record("ab,2");
  EXPECT_EQ(kzr0suvt(wide.ctx, a.data(), b.data()), SUM_STOPPED);
  EXPECT_EQ(wide.rec.result_code, 115);
  EXPECT_EQ(line_of(a), "ab,1");
  // Invalid data names the field number.
  Records bad(RECORD_FORM_TEXT);
  text_layout(bad, "\n", FIELDMODE_SPLIT, ",");
  bad.summation({sum_field(1, 3, FT_ASC)});
  bad.ctx->sum_field_max = 1;
  Bytes x = line_record("a,1x");
  Bytes y = line_record("a,1");
  EXPECT_EQ(kzr0suvt(bad.ctx, x.data(), y.data()), SUM_STOPPED);
  EXPECT_EQ(bad.rec.result_code, 119);
  EXPECT_TRUE(bad.reported(invalid_text(1))) << bad.messages();
}

// ---- Formatting ----

TEST(SumRecords, FormattingOneField) {
  struct Row {
    const char* name;
    std::string source;
    uint32_t width;
    uint8_t sign;
    uint8_t fill;
    bool minus_zero;
    // 0 when the field is formatted, 1 when the number with its sign does not fit the width, 2 for
    // invalid data. The output is compared only for 0.
    int answer;
    std::string result;
  };
  // Sign 161 always writes a sign, 162 only a minus, and 0 keeps what the source has. A negative
  // zero loses its minus unless minus zero is set: under 0 it becomes a plus, under 162 nothing.
  // Fill 179 gives blanks here, although add_numeric_text fills with zeros for the same byte.
  const Row rows[] = {
      {"always a sign, zero fill", "   42", 5, 161, 177, false, 0, "+0042"},
      {"sign when negative, blank fill", "  -42", 5, 162, 178, false, 0, "  -42"},
      {"sign when negative: none for a positive", "   42", 5, 162, 178, false, 0, "   42"},
      {"a signed zero with a leading zero", "-00", 3, 0, 0, false, 0, "+00"},
      {"the same with minus zero", "-00", 3, 0, 0, true, 0, "-00"},
      {"no room for the sign", "123", 3, 161, 0, false, 1, ""},
      {"the source's own sign kept", " +7", 3, 0, 0, false, 0, " +7"},
      {"no sign stays none", "  7", 3, 0, 177, false, 0, "007"},
      {"a blank-filled zero", "  0", 3, 161, 178, false, 0, " +0"},
      {"a negative zero gets no sign (162)", " -0", 3, 162, 0, false, 0, "  0"},
      {"... unless minus zero is set", " -0", 3, 162, 0, true, 0, " -0"},
      {"fill 179 is blank fill", "0042", 4, 0, 179, false, 0, "  42"},
      {"a shorter source into a wider place", "7", 6, 0, 178, false, 0, "     7"},
      {"invalid data", "1x", 2, 0, 0, false, 2, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Records r;
    r.ctx->minus_zero = row.minus_zero ? 1 : 0;
    Bytes out(row.width, 0xEE);
    const Bytes source = str(row.source);
    EXPECT_EQ(format_numeric_text(r.ctx, out.data(), source.data(), static_cast<uint32_t>(source.size()), row.width,
                                  row.sign, row.fill),
              row.answer);
    if (row.answer == 0) {
      EXPECT_EQ(std::string(out.begin(), out.end()), row.result);
    }
  }
  // UTF-16, unit by unit.
  Records r;
  Bytes out(8, 0xEE);
  const Bytes le = hex("20 00 2D 00 34 00 32 00");  // " -42"
  // Both lengths are in bytes, so 8 stands for four characters in the source and in the result.
  EXPECT_EQ(format_numeric_text_le(r.ctx, out.data(), le.data(), 8, 8, 161, 177), 0);
  EXPECT_EQ(show(out), show(hex("2D 00 30 00 34 00 32 00")));  // "-042"
  const Bytes be = hex("00 20 00 20 00 34 00 32");
  EXPECT_EQ(format_numeric_text_be(r.ctx, out.data(), be.data(), 8, 8, 161, 177), 0);
  EXPECT_EQ(show(out), show(hex("00 2B 00 30 00 34 00 32")));  // "+042"
  // The second unit is 01 34: its low byte is the digit 4, but the high byte makes it invalid.
  const Bytes high = hex("00 20 01 34");
  EXPECT_EQ(format_numeric_text_be(r.ctx, out.data(), high.data(), 4, 4, 0, 0), 2);
}

TEST(SumRecords, FormattingFieldsAtBytePositions) {
  Records r(RECORD_FORM_TEXT);
  text_layout(r, "\n", FIELDMODE_FIXED);
  // Only the first field asks for a sign and a fill. The second ends at byte 8, which sets how
  // long a line has to be.
  r.summation({sum_field(0, 5, FT_ASC, 161, 177), sum_field(6, 3, FT_ASC)});
  r.ctx->sum_max_position = 8;
  Bytes line = line_record("   42, 12");
  EXPECT_EQ(format_sums_fixed(r.ctx, line.data()), SUM_DONE);
  EXPECT_EQ(line_of(line), "+0042, 12");  // the field without a format is left alone
  // Five digits fill the field, so the sign that is always wanted has no place and the line is
  // left unchanged.
  Bytes no_room = line_record("12345, 12");
  EXPECT_EQ(format_sums_fixed(r.ctx, no_room.data()), SUM_STOPPED);
  EXPECT_EQ(r.rec.result_code, 115);
  EXPECT_EQ(line_of(no_room), "12345, 12");
  // The field to be formatted is complete here, but the line ends at position 7, before the last
  // summation byte, and that alone stops it.
  Bytes short_line = line_record("   42, 1");
  EXPECT_EQ(format_sums_fixed(r.ctx, short_line.data()), SUM_STOPPED);
  EXPECT_EQ(r.rec.result_code, 116);
}

// Unlike fields at byte positions, a numbered field may change its length, so the line behind it
// moves either way: fill 179 shortens the first line from nine bytes to six, and fill 178 widens a
// one-byte field to six.
TEST(SumRecords, FormattingNumberedFields) {
  struct Row {
    const char* name;
    std::string line;
    SummationField field;
    int answer;
    std::string result;
    int code;
  };
  // The last row starts with 54 bytes. Widening the 7 to nine bytes would make 62, more than the
  // 56 allowed, so the answer is code 115 with the line untouched.
  const Row rows[] = {
      {"fill 179 removes the leading blanks", "a,   42,z", sum_field(1, 6, FT_ASC, 0, 179), SUM_DONE, "a,42,z", 0},
      {"fill 179 keeps the sign", "a,  -42,z", sum_field(1, 6, FT_ASC, 0, 179), SUM_DONE, "a,-42,z", 0},
      {"fill 178 widens a short field", "a,7,z", sum_field(1, 6, FT_ASC, 0, 178), SUM_DONE, "a,     7,z", 0},
      {"zero fill and a sign", "a,7,z", sum_field(1, 4, FT_ASC, 161, 177), SUM_DONE, "a,+007,z", 0},
      {"invalid data", "a,1x,z", sum_field(1, 6, FT_ASC, 0, 178), SUM_STOPPED, "a,1x,z", 119},
      {"fewer fields", "a", sum_field(1, 6, FT_ASC, 0, 178), SUM_STOPPED, "a", 116},
      {"grown past the output record", "a,7," + std::string(50, 'z'), sum_field(1, 9, FT_ASC, 0, 178),
       SUM_STOPPED, "a,7," + std::string(50, 'z'), 115},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Records r(RECORD_FORM_TEXT);
    text_layout(r, "\n", FIELDMODE_SPLIT, ",");
    r.summation({row.field});
    r.ctx->sum_field_max = 2;
    Bytes record = line_record(row.line);
    EXPECT_EQ(format_sums_split(r.ctx, record.data()), row.answer);
    EXPECT_EQ(line_of(record), row.result);
    EXPECT_EQ(r.rec.result_code, row.code);
    if (row.code == 119) {
      EXPECT_TRUE(r.reported(invalid_text(1))) << r.messages();
    }
    // A shortened line leaves zeros behind its new end.
    if (row.result.size() < row.line.size()) {
      // The bytes between the new end and the old one must be cleared, so that nothing of the
      // longer line is left in the area.
      for (size_t i = row.result.size(); i < row.line.size(); ++i) EXPECT_EQ(record[kLineAt + i], 0);
    }
  }
}

}  // namespace
}  // namespace test_sum_records
