// The selectors of text lines: fields at byte positions (kzr0seft) and
// numbered fields (kzr0sevt): every operator on the text operand types with
// their options, the comparison at the longer length (0x10), the short-line
// refusals (message 72), the drop value, "yyc", and the types without a
// text encoder (message 43).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dravonix/dvxfield.h"
#include "engine/records/select.h"
#include "records_test_support.h"

namespace test_select_text {
namespace {

using rectest::Bytes;
using rectest::hex;
using rectest::holds;
using rectest::kOperators;
using rectest::Records;
using rectest::str;

// The cases fill this struct by position, so a member moved or inserted shifts their values
// without a compile error wherever the types still convert. The trailing defaults let a case stop
// at the last value it needs.
struct TextCase {
  const char* name;
  Bytes line;  // without its separator
  uint8_t type;
  uint32_t position;
  uint32_t length;
  Bytes constant;  // operand 2 when not empty, else a second field of operand 1's type
  uint32_t position2 = 0;
  uint32_t length2 = 0;
  // Sign of operand 1 against operand 2, as rectest::holds reads it: with -1 the operators NE, LT
  // and LE keep the line and the other three drop it.
  int order = 0;
  // Option bits the cases use: 0x01 skips leading blanks, 0x02 is dictionary order, 0x04 leaves
  // out controls, 0x08 folds case and 0x10 compares at the longer length.
  uint8_t attributes = 0;
  uint8_t form = 0;
  uint8_t code_set = CODESET_ASCII;
};

// Every operator through kzr0seft on "line + CR LF" (UTF-16 separator
// units under code sets 240 and 242): keep when it holds, else the line
// with its separator.
void expect_every_operator(const TextCase& c) {
  SCOPED_TRACE(c.name);
  Records r(RECORD_FORM_TEXT, c.code_set);
  const bool wide = c.code_set == CODESET_UCS2_LE || c.code_set == CODESET_UCS2_BE;
  const Bytes separator = c.code_set == CODESET_UCS2_LE   ? hex("0D 00 0A 00")
                          : c.code_set == CODESET_UCS2_BE ? hex("00 0D 00 0A")
                                                          : hex("0D 0A");
  r.req.text(separator);
  r.ctx->text_field_mode = FIELDMODE_FIXED;
  // The unit size has to agree with the code set and with the separator bytes chosen above: two
  // bytes for either UTF-16 order, one otherwise.
  r.ctx->text_unit_size = wide ? 2 : 1;
  // Far from the length of any case's line, so a selector that answered with the record length
  // instead of the measured line would be noticed.
  r.ctx->record_length = 256;
  r.ctx->year_pivot = 60;
  Bytes line = c.line;
  line.insert(line.end(), separator.begin(), separator.end());
  uint8_t collating[256];
  // Reverses the byte order: "a" (97) maps to 158 and "b" (98) to 157, so "a" ranks above "b". The
  // entries only point at this array, which therefore has to outlive the selector calls below.
  for (int i = 0; i < 256; ++i) collating[i] = static_cast<uint8_t>(255 - i);
  for (uint8_t op : kOperators) {
    SelectionEntry e = rectest::constant_condition(c.type, c.position, c.length, op);
    if (!c.constant.empty()) {
      e = r.with_constant(e, c.constant);
    } else {
      // A field operand is marked by its type number in operand2_kind, which replaces the constant
      // kind set by constant_condition. Position and length then refer to the same line.
      e.operand2_kind = c.type;
      e.operand2.position = c.position2;
      e.operand2_length = c.length2;
    }
    e.attributes = c.attributes;
    e.form = c.form;
    if (c.type == FT_COL) e.collating_table = collating;
    const int64_t answer = kzr0seft(r.ctx, line.data(), r.table({e}), 0, 1);
    // The drop value counts the separator, which was appended to the line above: "AB,12" with CR
    // LF gives 7, and a UTF-16 separator adds four bytes.
    EXPECT_EQ(answer, holds(op, c.order) ? 0 : static_cast<int64_t>(line.size())) << "operator " << int(op);
  }
  EXPECT_EQ(r.ctx->header.result_code, 0) << r.messages();
}

TEST(SelectText, EveryOperatorOnTheTextTypes) {
  // Several cases are chosen so that a wrong rule changes the answer. On the common part alone "9"
  // would rank above "10", since "9" is above "1"; bit 0x10 makes it a number below ten. "ab" and
  // "abcd" would likewise be equal without that bit. For "yyc", 99 orders below 05 because the
  // pivot of 60 makes them 1999 and 2005.
  const TextCase cases[] = {
      {"asc 12 = 12", str("AB,12"), 161, 3, 2, str("12")},
      {"asc 12 < 13", str("AB,12"), 161, 3, 2, str("13"), 0, 0, -1},
      {"asc ABC = ABCD on the common part", str("ABC"), 161, 0, 3, str("ABCD")},
      {"asc field against field", str("abcabd"), 161, 0, 3, {}, 3, 3, -1},
      {"asc skip leading blanks", str("  ab"), 161, 0, 4, str("ab"), 0, 0, 0, 0x01},
      {"asc fold case", str("abc"), 161, 0, 3, str("ABC"), 0, 0, 0, 0x08},
      {"asc dictionary order", str("a-b"), 161, 0, 3, str("ab"), 0, 0, 0, 0x02},
      {"asc without controls", hex("61 01 62"), 161, 0, 3, str("ab"), 0, 0, 0, 0x04},
      {"asc numeric: 9 < 10 at the longer length", str("9"), 161, 0, 1, str("10"), 0, 0, -1, 0x10},
      {"asc numeric: -5 < 3", str("-5"), 161, 0, 2, str("3"), 0, 0, -1, 0x10},
      {"asc numeric: 007 = 7", str("007"), 161, 0, 3, str("7"), 0, 0, 0, 0x10},
      {"asc form 2 (Shift-JIS characters)", hex("88 9F 41"), 161, 0, 3, hex("88 9F"), 0, 0, 0, 0, 2},
      {"sji form 0", hex("88 9F"), 179, 0, 2, hex("88 A0"), 0, 0, -1},
      {"sji form 2 after blanks", hex("20 88 9F"), 179, 0, 3, hex("88 9F"), 0, 0, 0, 0x01, 2},
      {"col through the table", str("a"), 202, 0, 1, str("b"), 0, 0, 1},
      {"col at the longer length: zeros below the shorter", str("ab"), 202, 0, 2, str("abcd"), 0, 0, -1, 0x10},
      {"ut8 form 0", hex("C3 A9"), 215, 0, 2, hex("C3 A8"), 0, 0, 1, 0, 0, CODESET_UTF8},
      {"ut8 form 2, common leading character", hex("61 C3 A9"), 215, 0, 3, str("a"), 0, 0, 0, 0, 2,
       CODESET_UTF8},
      {"ut8 form 1 (collation)", str("abc"), 215, 0, 3, str("abd"), 0, 0, -1, 0, 1, CODESET_UTF8},
      {"uc2 little endian", hex("41 00 42 00"), 213, 0, 4, hex("41 00 43 00"), 0, 0, -1, 0, 0, CODESET_UCS2_LE},
      {"uc2 fold case", hex("61 00"), 213, 0, 2, hex("41 00"), 0, 0, 0, 0x08, 0, CODESET_UCS2_LE},
      {"214 big endian", hex("00 41 00 42"), 214, 0, 4, hex("00 41"), 0, 0, 0, 0, 0, CODESET_UCS2_BE},
      {"yyc 99 < 05", str("99"), 209, 0, 2, str("05"), 0, 0, -1},
      {"yyc in UTF-16", hex("39 00 39 00"), 209, 0, 4, hex("30 00 35 00"), 0, 0, -1, 0, 0, CODESET_UCS2_LE},
  };
  for (const TextCase& c : cases) expect_every_operator(c);
}

TEST(SelectText, FixedPositionsDropValueAndShortLines) {
  Records r(RECORD_FORM_TEXT);
  r.text("\r\n");
  r.ctx->record_length = 64;
  // The required length of 5 is the end of the field, position 3 plus length 2. The selector
  // checks the line against it, so it must cover the furthest byte that an entry reads.
  const SelectionTable* keep_12 =
      r.table({r.with_constant(rectest::constant_condition(161, 3, 2, SELOP_EQ), str("12"))}, 5);
  const SelectionTable* keep_13 =
      r.table({r.with_constant(rectest::constant_condition(161, 3, 2, SELOP_EQ), str("13"))}, 5);
  // The second line is there to show that the drop value stops at the first separator: 7, not the
  // 13 bytes of the whole buffer.
  const Bytes line = str("AB,12\r\nnext\r\n");
  EXPECT_EQ(kzr0seft(r.ctx, line.data(), keep_12, 0, 1), 0);
  EXPECT_EQ(kzr0seft(r.ctx, line.data(), keep_13, 0, 1), 7);  // 5 bytes of line, 2 of separator

  // Bytes 3 and 4 here are the line feed and the "A" of the next line. The line has two bytes
  // where five are needed, so it is refused and the condition gives no keep or drop.
  const Bytes short_line = str("AB\r\nAB,12\r\n");
  EXPECT_EQ(kzr0seft(r.ctx, short_line.data(), keep_12, 0, 1), -1);
  EXPECT_EQ(r.ctx->header.result_code, 66);
  EXPECT_TRUE(r.reported("Selection field did not exist on the input record.")) << r.messages();

  // A table that reads only byte 0 refuses an empty line instead of
  // reading its separator as data.
  Records empty(RECORD_FORM_TEXT);
  empty.text("\r\n");
  empty.ctx->record_length = 64;
  // With NE against "\r", reading the separator as data would make the condition false and give a
  // drop of 2. The expected -1 therefore proves that the length was checked first.
  const SelectionTable* first_byte =
      empty.table({empty.with_constant(rectest::constant_condition(161, 0, 1, SELOP_NE), str("\r"))}, 1);
  const Bytes nothing = str("\r\nx\r\n");
  EXPECT_EQ(kzr0seft(empty.ctx, nothing.data(), first_byte, 0, 1), -1);
  EXPECT_EQ(empty.ctx->header.result_code, 66);
  const Bytes one = str("x\r\n");
  EXPECT_EQ(kzr0seft(empty.ctx, one.data(), first_byte, 0, 1), 0);
}

TEST(SelectText, NumberedFields) {
  struct Row {
    const char* name;
    std::string fields;  // field separator ("" blanks and tabs)
    std::string line;
    // Numbered from 0, so 1 is "12" in "X 12 Y". It goes into the entry's position member, which
    // holds a byte offset under fixed positions.
    uint32_t field;
    // An upper limit, not an exact size: a field of two bytes under a length of 5 takes part with
    // its two bytes.
    uint32_t length;
    std::string constant;
    // Highest field number the line must have, passed to the selector beside the table; the
    // table's own required length stays 0 here.
    uint32_t highest;
    int64_t answer;  // 0 keep, > 0 the drop, -1 refused
  };
  // In the second row, field 1 is " 12" with its blank, which differs from "12", so the line is
  // dropped: 7 bytes and 2 of separator make 9. In the last row field 0 does equal "a", yet the
  // line is refused because it ends at field 2 and field 3 is asked for.
  const Row rows[] = {
      {"blank split: only the field's bytes take part", "", "X 12 Y\r\n", 1, 5, "12", 1, 0},
      {"a second blank belongs to the next field", "", "X  12 Y\r\n", 1, 5, "12", 1, 9},
      {"separator split", ",", "a,bc,d\r\n", 1, 2, "bc", 2, 0},
      {"separator split, not equal", ",", "a,bd,d\r\n", 1, 2, "bc", 2, 8},
      {"fewer fields than the table names", "", "a b c\r\n", 0, 1, "a", 3, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Records r(RECORD_FORM_TEXT);
    r.text("\r\n", FIELDMODE_SPLIT, row.fields);
    r.ctx->record_length = 64;
    const SelectionTable* t =
        r.table({r.with_constant(rectest::constant_condition(161, row.field, row.length, SELOP_EQ), str(row.constant))});
    const Bytes line = str(row.line);
    EXPECT_EQ(kzr0sevt(r.ctx, line.data(), t, row.highest, 1), row.answer);
    if (row.answer == -1) {
      EXPECT_EQ(r.ctx->header.result_code, 66);
      EXPECT_TRUE(r.reported("Selection field did not exist on the input record.")) << r.messages();
    }
  }
  // Two fields of one line compared, and the record number.
  Records r(RECORD_FORM_TEXT);
  r.text("\n", FIELDMODE_SPLIT);
  r.ctx->record_length = 64;
  SelectionEntry fields = rectest::constant_condition(161, 0, 8, SELOP_LT);
  fields.operand2_kind = 161;
  fields.operand2.position = 2;
  fields.operand2_length = 8;
  // Going on when true makes an "and" with the record number condition; a false comparison still
  // drops at once.
  fields.action_true = SELACT_NEXT;
  const SelectionTable* t = r.table({fields, rectest::number_condition(3, SELOP_EQ)});
  const Bytes line = str("abc x abd\n");
  EXPECT_EQ(kzr0sevt(r.ctx, line.data(), t, 2, 3), 0);
  // Same line, but as record 4 it passes the field comparison and fails the number: 9 bytes and
  // the line feed are dropped.
  EXPECT_EQ(kzr0sevt(r.ctx, line.data(), t, 2, 4), 10);
  const Bytes reversed = str("abd x abc\n");
  // The number is 3 again, so this drop comes from the first condition alone: "abd" is not below
  // "abc".
  EXPECT_EQ(kzr0sevt(r.ctx, reversed.data(), t, 2, 3), 10);
}

TEST(SelectText, YearsOfTheWrongLengthAndTypesWithoutATextEncoder) {
  Records r(RECORD_FORM_TEXT);
  r.text("\n");
  r.ctx->record_length = 64;
  r.ctx->year_pivot = 60;
  const Bytes line = str("995\n");
  // Three digits in both operands, so equal bytes would match if they were compared as they stand.
  // The year type fails the call instead.
  const SelectionTable* year =
      r.table({r.with_constant(rectest::constant_condition(209, 0, 3, SELOP_EQ), str("995"))});
  EXPECT_EQ(kzr0seft(r.ctx, line.data(), year, 0, 1), -1);
  EXPECT_EQ(r.messages(), "");  // no message of its own

  for (uint8_t type : {uint8_t{177}, uint8_t{162}, uint8_t{194}, uint8_t{222}}) {
    // A new context for each type, because the result code and messages of one failure would
    // otherwise satisfy the checks of the next.
    Records fresh(RECORD_FORM_TEXT);
    fresh.text("\n");
    fresh.ctx->record_length = 64;
    const SelectionTable* t =
        fresh.table({fresh.with_constant(rectest::constant_condition(type, 0, 2, SELOP_EQ), str("99"))});
    EXPECT_EQ(kzr0seft(fresh.ctx, line.data(), t, 0, 1), -1);
    EXPECT_EQ(fresh.ctx->header.result_code, 250);
    EXPECT_TRUE(fresh.reported("Logical error occurred at Dravonix.(kzr0seft-130)")) << fresh.messages();
  }
  // 203 and "asc" in character form 1 have no image: -1, nothing reported.
  Records none(RECORD_FORM_TEXT);
  none.text("\n");
  none.ctx->record_length = 64;
  SelectionEntry collated = none.with_constant(rectest::constant_condition(161, 0, 2, SELOP_EQ), str("99"));
  collated.form = 1;
  EXPECT_EQ(kzr0seft(none.ctx, line.data(), none.table({collated}), 0, 1), -1);
  SelectionEntry kanji = none.with_constant(rectest::constant_condition(203, 0, 2, SELOP_EQ), str("99"));
  EXPECT_EQ(kzr0seft(none.ctx, line.data(), none.table({kanji}), 0, 1), -1);
  // Checked once for both calls, which share this context: the -1 is the only sign of this
  // failure, unlike the types above that set 250.
  EXPECT_EQ(none.ctx->header.result_code, 0);
}

}  // namespace
}  // namespace test_select_text
