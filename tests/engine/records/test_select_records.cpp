// The selectors of fixed and variable records: every operator on every
// operand type the tables admit (against a constant, a second field and
// the record number), the widening of unequal operands by type, the common
// leading part of character operands, the jumps of the walk, the drop
// values, the short-record refusal (message 72) and the failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dravonix/dvxfield.h"
#include "engine/records/select.h"
#include "records_test_support.h"

namespace test_select_records {
namespace {

using rectest::Bytes;
using rectest::hex;
using rectest::holds;
using rectest::kOperators;
using rectest::Records;
using rectest::str;

// Operand 1 (type, position, length) of a record against a constant or a
// second field; `order` is how operand 1 compares with operand 2.
struct Operands {
  const char* name;
  Bytes record;
  uint8_t type;
  uint32_t position;
  uint32_t length;
  Bytes constant;       // operand 2 when not empty
  uint8_t kind = 0;     // operand 2 a field of this type (constant empty)
  uint32_t position2 = 0;
  uint32_t length2 = 0;
  int order = 0;
  uint8_t form = 0;
  uint8_t mask = 0;
  uint8_t code_set = CODESET_ASCII;
};

// Runs the six operators through the four selectors (the record as a fixed
// one and as a variable one): keep (0) exactly when the operator holds for
// the expected order, else the selector's drop value.
void expect_every_operator(const Operands& c) {
  SCOPED_TRACE(c.name);
  Records r(RECORD_FORM_FIXED, c.code_set);
  r.ctx->record_length = static_cast<uint32_t>(c.record.size());
  r.ctx->year_pivot = 60;
  uint8_t table_bytes[256];
  for (int i = 0; i < 256; ++i) table_bytes[i] = static_cast<uint8_t>(255 - i);
  for (uint8_t op : kOperators) {
    SelectionEntry e;
    if (!c.constant.empty()) {
      e = r.with_constant(rectest::constant_condition(c.type, c.position, c.length, op), c.constant);
    } else {
      e = rectest::field_condition(c.type, c.position, c.length, c.kind, c.position2, c.length2, op);
    }
    e.form = c.form;
    e.bit_mask = c.mask;
    if (c.type == FT_COL) e.collating_table = table_bytes;
    const SelectionTable* t = r.table({e});
    const bool keep = holds(op, c.order);
    const int64_t length = static_cast<int64_t>(c.record.size());
    EXPECT_EQ(kzr0self(r.ctx, c.record.data(), t, 0, 1), keep ? 0 : length) << "operator " << int(op);
    r.ctx->output_record_length = 999;
    EXPECT_EQ(kzr0self_out(r.ctx, c.record.data(), t, 0, 1), keep ? 0 : 999) << "operator " << int(op);
    // The same record as a variable one: its length word, then the data.
    Bytes variable(4 + c.record.size());
    const uint32_t word = static_cast<uint32_t>(c.record.size());
    std::memcpy(variable.data(), &word, 4);
    std::memcpy(variable.data() + 4, c.record.data(), c.record.size());
    EXPECT_EQ(kzr0selv(r.ctx, variable.data(), t, 0, 1), keep ? 0 : (length + 7) & ~int64_t{3})
        << "operator " << int(op);
    EXPECT_EQ(kzr0selv_out(r.ctx, variable.data(), t, 0, 1), keep ? 0 : length + 4) << "operator " << int(op);
  }
  EXPECT_EQ(r.ctx->header.result_code, 0) << r.messages();
}

TEST(SelectRecords, EveryOperatorOnEveryType) {
  const Operands cases[] = {
      // characters: compared on the common leading part, never widened
      {"asc ABC = ABCD (shorter image decides the length)", str("ABCxxxxx"), 161, 0, 3, str("ABCD")},
      {"asc ABD > ABC", str("ABDxxxxx"), 161, 0, 3, str("ABC"), 0, 0, 0, 1},
      {"asc field < field", str("ABCABD"), 161, 0, 3, {}, 161, 3, 3, -1},
      {"asc form 2: Shift-JIS characters", hex("41 88 9F 00"), 161, 0, 3, hex("41 88 9F 42"), 0, 0, 0, 0, 2},
      {"asc form 2: a lead byte orders above a single byte", hex("88 9F 00 00"), 161, 0, 2, hex("41 42"), 0, 0,
       0, 1, 2},
      {"sji form 0", hex("88 9F"), 179, 0, 2, hex("88 A0"), 0, 0, 0, -1},
      {"sji form 2", hex("88 9F"), 179, 0, 2, hex("88 9F"), 0, 0, 0, 0, 2},
      {"ebc compares the EBCDIC bytes as they stand", hex("C1 F1"), 177, 0, 2, hex("C1 C1"), 0, 0, 0, 1, 0, 0,
       CODESET_EBCDIC},
      {"col through the collating table (reversed order)", str("a"), 202, 0, 1, str("b"), 0, 0, 0, 1},
      {"uc2 little endian, by code unit", hex("41 00 00 01"), 213, 0, 4, hex("41 00 FF 00"), 0, 0, 0, 1},
      {"214 big endian", hex("00 41 01 00"), 214, 0, 4, hex("00 41 00 FF"), 0, 0, 0, 1},
      {"ut8 form 0", hex("C3 A9"), 215, 0, 2, hex("C3 A8"), 0, 0, 0, 1},
      {"ut8 form 2, common leading character", hex("61 C3 A9"), 215, 0, 3, hex("61"), 0, 0, 0, 0, 2},
      // zoned and packed decimals, widened in front with pads or zeros
      {"zdl 123 = 00123", str("123"), 162, 0, 3, str("00123")},
      {"zdl 123 < 00124", str("123"), 162, 0, 3, str("00124"), 0, 0, 0, -1},
      {"zdl -123 < +1", str("12S"), 162, 0, 3, str("00001"), 0, 0, 0, -1},
      {"zdl ebcdic pads with F0", hex("F1 F2 C3"), 162, 0, 3, hex("F0 F0 F1 F2 C3"), 0, 0, 0, 0, 0, 0,
       CODESET_EBCDIC},
      {"zdl against a packed field", hex("31 32 33 00 12 3C"), 162, 0, 3, {}, 197, 3, 3, 0},
      {"zdu field against a zdl field", str("01200012"), 167, 0, 3, {}, 162, 3, 5, 0},
      {"169 digit values", hex("01 02"), 169, 0, 2, hex("00 01 03"), 0, 0, 0, -1},
      {"168 -12 < +1", hex("01 02 0D"), 168, 0, 3, hex("00 00 01 0C"), 0, 0, 0, -1},
      {"pdu 12 = 00 12", hex("12"), 175, 0, 1, hex("00 12"), 0, 0, 0, 0},
      {"pdl -123 < +1", hex("12 3D"), 197, 0, 2, hex("00 00 1C"), 0, 0, 0, -1},
      {"pdf ignores the sign", hex("12 3D"), 200, 0, 2, hex("00 12 3C")},
      // separate signs and sign zones
      {"als -5 < +3 (the sign stays first)", str("-05"), 163, 0, 3, str("+0003"), 0, 0, 0, -1},
      {"als +5 = +0005", str("+05"), 163, 0, 3, str("+0005")},
      {"ats 5- = 0005-", str("05-"), 164, 0, 3, str("0005-")},
      {"alo +53 = 0053", hex("35 33"), 165, 0, 2, hex("30 30 35 33")},
      {"alo -53 < 0053", hex("55 33"), 165, 0, 2, hex("30 30 35 33"), 0, 0, 0, -1},
      {"alo -53 = -0053 (the sign byte splits)", hex("55 33"), 165, 0, 2, hex("50 30 35 33")},
      {"alo ebcdic -53 = -0053", hex("D5 F3"), 165, 0, 2, hex("D0 F0 F5 F3"), 0, 0, 0, 0, 0, 0, CODESET_EBCDIC},
      {"alo overpunch N3 (-53) = }053", str("N3"), 165, 0, 2, str("}053"), 0, 0, 0, 0, 0, 0,
       CODESET_ASCII_OVERPUNCH},
      {"alo overpunch C3 (+33) = {033", str("C3"), 165, 0, 2, str("{033"), 0, 0, 0, 0, 0, 0,
       CODESET_ASCII_OVERPUNCH},
      {"alo overpunch, an unpunched digit: 53 = {053", str("53"), 165, 0, 2, str("{053"), 0, 0, 0, 0, 0, 0,
       CODESET_ASCII_OVERPUNCH},
      {"ato 12S = 0012S", str("12S"), 166, 0, 3, str("0012S")},
      {"azu 12 = 012", str("12"), 170, 0, 2, str("012")},
      // binaries, sign-extended or zero-extended on their high side
      {"fbi FFFE = FFFFFFFE", hex("FF FE"), 194, 0, 2, hex("FF FF FF FE")},
      {"fbi 0001 > FFFFFFFF", hex("00 01"), 194, 0, 2, hex("FF FF FF FF"), 0, 0, 0, 1},
      {"fbl FEFF = FEFFFFFF", hex("FE FF"), 199, 0, 2, hex("FE FF FF FF")},
      {"fbm 1 < 65536", hex("01 00"), 172, 0, 2, hex("00 00 01 00"), 0, 0, 0, -1},
      {"ufl FEFF = FEFF0000", hex("FE FF"), 173, 0, 2, hex("FE FF 00 00")},
      {"ufm 65535 > 1", hex("FF FF"), 174, 0, 2, hex("01 00 00 00"), 0, 0, 0, 1},
      {"ufb 0001 = 000001", hex("00 01"), 198, 0, 2, hex("00 00 01")},
      {"ufb field (256) < ufl field (512)", hex("01 00 00 02"), 198, 0, 2, {}, 173, 2, 2, -1},
      // one byte under a mask
      {"bit 0x81 under 0x80 = 0x80", hex("81"), 193, 0, 1, hex("80"), 0, 0, 0, 0, 0, 0x80},
      {"bit 0x01 under 0x80 < 0x80", hex("01"), 193, 0, 1, hex("80"), 0, 0, 0, -1, 0, 0x80},
      {"bit field against field, both masked", hex("8F 81"), 193, 0, 1, {}, 193, 1, 1, 0, 0, 0x80},
      // two-digit years around the pivot 60
      {"yyc 99 (1999) < 05 (2005)", str("99"), 209, 0, 2, str("05"), 0, 0, 0, -1},
      {"yyz", str("59"), 210, 0, 2, str("60"), 0, 0, 0, 1},
      {"yyp", hex("09 9C"), 211, 0, 2, hex("00 5C"), 0, 0, 0, -1},
      {"yyd", hex("99"), 212, 0, 1, hex("05"), 0, 0, 0, -1},
  };
  for (const Operands& c : cases) expect_every_operator(c);
}

TEST(SelectRecords, YearsOfUtf16Records) {
  Operands c{"yyc in UTF-16 little endian", hex("39 00 39 00"), 209, 0, 4, hex("30 00 35 00"), 0, 0, 0, -1};
  c.code_set = CODESET_UCS2_LE;
  expect_every_operator(c);
  Operands be{"yyc in UTF-16 big endian", hex("00 39 00 39"), 209, 0, 4, hex("00 30 00 35"), 0, 0, 0, -1};
  be.code_set = CODESET_UCS2_BE;
  expect_every_operator(be);
}

TEST(SelectRecords, RecordNumberConditions) {
  Records r;
  r.ctx->record_length = 4;
  const Bytes record = str("abcd");
  const uint64_t big = uint64_t{1} << 32;
  struct Row {
    uint64_t number;
    uint8_t op;
    bool keep;
  };
  const Row rows[] = {
      {big - 1, SELOP_GT, false}, {big + 1, SELOP_GT, true}, {big, SELOP_EQ, true},  {big + 1, SELOP_NE, true},
      {big, SELOP_GE, true},      {big - 1, SELOP_LT, true}, {big, SELOP_LE, true}, {big + 1, SELOP_LE, false},
  };
  for (const Row& row : rows) {
    const SelectionTable* t = r.table({rectest::number_condition(big, row.op)});
    EXPECT_EQ(kzr0self(r.ctx, record.data(), t, 0, row.number), row.keep ? 0 : 4)
        << row.number << " op " << int(row.op);
  }
}

TEST(SelectRecords, TheWalkFollowsActionsAndJumps) {
  Records r;
  r.ctx->record_length = 4;
  const Bytes record = str("abcd");
  // Entry 0 holds and jumps to entry 2; entry 1 (no encoder: it would fail)
  // is never evaluated; entry 2 keeps.
  SelectionEntry first = r.with_constant(rectest::constant_condition(161, 0, 1, SELOP_EQ), str("a"));
  first.action_true = SELACT_JUMP;
  first.target_true = 2;
  SelectionEntry never = r.with_constant(rectest::constant_condition(195, 0, 4, SELOP_EQ), str("abcd"));
  SelectionEntry last = r.with_constant(rectest::constant_condition(161, 1, 1, SELOP_EQ), str("b"));
  EXPECT_EQ(kzr0self(r.ctx, record.data(), r.table({first, never, last}), 0, 1), 0);
  // Go on (233) when false: a chain of "or" conditions.
  SelectionEntry x = r.with_constant(rectest::constant_condition(161, 0, 1, SELOP_EQ), str("x"));
  x.action_false = SELACT_NEXT;
  SelectionEntry y = r.with_constant(rectest::constant_condition(161, 3, 1, SELOP_EQ), str("d"));
  EXPECT_EQ(kzr0self(r.ctx, record.data(), r.table({x, y}), 0, 1), 0);
  y = r.with_constant(rectest::constant_condition(161, 3, 1, SELOP_EQ), str("e"));
  EXPECT_EQ(kzr0self(r.ctx, record.data(), r.table({x, y}), 0, 1), 4);
  // A table without entries drops nothing.
  EXPECT_EQ(kzr0self(r.ctx, record.data(), r.table({}), 0, 1), 0);
  EXPECT_EQ(r.ctx->header.result_code, 0);
}

TEST(SelectRecords, DropValuesOfEachForm) {
  Records r(RECORD_FORM_VARIABLE);
  r.ctx->record_length = 80;
  r.ctx->output_record_length = 60;
  const SelectionTable* drop_all =
      r.table({r.with_constant(rectest::constant_condition(161, 0, 1, SELOP_EQ), str("z"))}, 1);
  // A variable record of length 5: 12 bytes in an input block (padded),
  // 9 in an output block; the output one may sit at any alignment.
  Bytes input = hex("05 00 00 00");
  for (char c : std::string("hello")) input.push_back(static_cast<uint8_t>(c));
  EXPECT_EQ(kzr0selv(r.ctx, input.data(), drop_all, 0, 1), 12);
  Bytes unaligned(input.size() + 1, 0xAA);
  std::memcpy(unaligned.data() + 1, input.data(), input.size());
  EXPECT_EQ(kzr0selv_out(r.ctx, unaligned.data() + 1, drop_all, 0, 1), 9);
  // A fixed record: the record length whatever its content; on output the
  // output record length.
  r.ctx->attributes.record_form = RECORD_FORM_FIXED;
  EXPECT_EQ(kzr0self(r.ctx, input.data(), drop_all, 0, 1), 80);
  EXPECT_EQ(kzr0self_out(r.ctx, input.data(), drop_all, 0, 1), 60);
}

TEST(SelectRecords, VariableRecordShorterThanTheTableNeedsIsRefused) {
  struct Row {
    const char* name;
    uint32_t length;
    uint32_t position;  // operand 1 reads this one byte
    bool refused;
  };
  const Row rows[] = {
      {"a table reading byte 0, record of length 0", 0, 0, true},
      {"a table reading byte 0, record of length 1", 1, 0, false},
      {"length equal to the last byte read", 4, 4, true},
      {"one byte longer", 5, 4, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (bool output : {false, true}) {
      Records r(RECORD_FORM_VARIABLE);
      r.ctx->record_length = 16;
      const SelectionTable* t =
          r.table({r.with_constant(rectest::constant_condition(161, row.position, 1, SELOP_NE), str("#"))},
                  row.position + 1);
      Bytes record(4 + 16, 'a');
      std::memcpy(record.data(), &row.length, 4);
      const int64_t answer = output ? kzr0selv_out(r.ctx, record.data(), t, 0, 1)
                                    : kzr0selv(r.ctx, record.data(), t, 0, 1);
      if (row.refused) {
        EXPECT_EQ(answer, -1);
        EXPECT_EQ(r.ctx->header.result_code, 66);
        EXPECT_TRUE(r.reported("Selection field did not exist on the input record.")) << r.messages();
      } else {
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(r.ctx->header.result_code, 0);
      }
    }
  }
}

TEST(SelectRecords, FailuresEndTheCall) {
  Records r;
  r.ctx->record_length = 4;
  const Bytes record = str("abcd");
  // Character form 1 has no operand image: -1 and nothing reported.
  SelectionEntry collated = r.with_constant(rectest::constant_condition(161, 0, 2, SELOP_EQ), str("ab"));
  collated.form = 1;
  EXPECT_EQ(kzr0self(r.ctx, record.data(), r.table({collated}), 0, 1), -1);
  SelectionEntry kanji = r.with_constant(rectest::constant_condition(203, 0, 2, SELOP_EQ), str("ab"));
  EXPECT_EQ(kzr0self(r.ctx, record.data(), r.table({kanji}), 0, 1), -1);
  EXPECT_EQ(r.ctx->header.result_code, 0);
  EXPECT_EQ(r.messages(), "");
  // A type without a selection encoder: message 43 with the routine's name.
  for (uint8_t type : {uint8_t{195}, uint8_t{171}, uint8_t{218}}) {
    Records fresh;
    fresh.ctx->record_length = 4;
    SelectionEntry e = fresh.with_constant(rectest::constant_condition(type, 0, 4, SELOP_EQ), str("abcd"));
    EXPECT_EQ(kzr0self_out(fresh.ctx, record.data(), fresh.table({e}), 0, 1), -1);
    EXPECT_EQ(fresh.ctx->header.result_code, 250);
    EXPECT_TRUE(fresh.reported("Logical error occurred at Dravonix.(kzr0self_out-130)")) << fresh.messages();
  }
  // A jump outside the table (which the builders never make) stops the walk.
  Records jump;
  jump.ctx->record_length = 4;
  SelectionEntry e = jump.with_constant(rectest::constant_condition(161, 0, 1, SELOP_EQ), str("a"));
  e.action_true = SELACT_JUMP;
  e.target_true = 7;
  EXPECT_EQ(kzr0self(jump.ctx, record.data(), jump.table({e}), 0, 1), -1);
  EXPECT_TRUE(jump.reported("(kzr0self-131)")) << jump.messages();
}

}  // namespace
}  // namespace test_select_records
