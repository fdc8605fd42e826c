// dravo -P: the record operations of a stored request, read into DRVOOPT:
// summation fields (Sum), reconstruction items with their constants
// (Reconstruct) and the selection conditions with their jump actions
// (Select, SelectCond).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "procdef_fixture.h"

namespace test_procdef_operations {
namespace {

using dravotest::good_request;
using dravotest::spaced_hex;
using dravotest::ProcFile;

class ProcdefOperationsTest : public dravotest::ProcdefTest {
 protected:
  static ProcFile with(const char* key, const std::string& value) {
    return good_request().set("Sort", key, value);
  }
  static ProcFile selecting(const std::string& select, const std::string& cond) {
    return good_request().set("Sort", "Select", select).set("Sort", "SelectCond", cond);
  }

  // The reconstruction items: "F pos.len" for a field, "C bytes" for a
  // constant, joined by " | ".
  std::string items() const {
    const ReconstructionBlock* block = ctx_->opt->reconstruction;
    if (block == nullptr) return "null";
    std::string out;
    for (uint32_t i = 0; i < block->count; ++i) {
      const ReconstructionItem& it = block->items[i];
      if (i > 0) out += " | ";
      if (it.kind == 0xF0) {
        out += "F " + std::to_string(it.source.position) + "." + std::to_string(it.length);
      } else {
        out += "C " + spaced_hex(it.source.constant, it.length);
      }
    }
    return out;
  }

  // The selection conditions: operator, types, options, first field,
  // operand (a field pos.len or the constant's bytes), then the actions
  // (true/false, a jump with its target), joined by " | ".
  std::string conditions() const {
    const SelectionBlock* block = ctx_->opt->selection;
    if (block == nullptr) return "null";
    std::string out;
    for (uint32_t i = 0; i < block->count; ++i) {
      const SelectionCondition& c = block->conditions[i];
      char head[64];
      std::snprintf(head, sizeof head, "%02X %02X %02X %02X/%02X %u.%u ", c.op, c.operand1_type, c.operand2_kind,
                    c.attributes, c.char_form, c.operand1_position, c.operand1_length);
      if (i > 0) out += " | ";
      out += head;
      if (c.operand2_kind == 0xF1) {
        out += "[" + spaced_hex(c.operand2.constant, c.operand2_length) + "]";
      } else {
        out += std::to_string(c.operand2.position) + "." + std::to_string(c.operand2_length);
      }
      char actions[32];
      std::snprintf(actions, sizeof actions, " %02X/%02X", c.action_true, c.action_false);
      out += actions;
      if (c.action_false == 0xE8) out += ">" + std::to_string(c.target_false);
    }
    return out;
  }
};

TEST_F(ProcdefOperationsTest, SummationFields) {
  struct Row {
    const char* sum;
    const char* fields;
  };
  for (const Row& row : std::vector<Row>{
           {"0.4pdl 10.4zdl", "0.4.197.0.0,10.4.162.0.0"},
           // Commas separate too: both fields are summed.
           {"0.4pdl,10.4zdl", "0.4.197.0.0,10.4.162.0.0"},
           {"0.4pdl ,\t10.4zdl,", "0.4.197.0.0,10.4.162.0.0"},
           {"1.2asc 3.4fbi 7.4ufb", "1.2.161.0.0,3.4.194.0.0,7.4.198.0.0"},
       }) {
    SCOPED_TRACE(row.sum);
    accept(with("Sum", row.sum));
    EXPECT_EQ(records().at("summation"), row.fields);
    EXPECT_EQ(records().at("optionfunc"), "0x84");
  }
  for (const char* bad : {"0.0zdl", "0.4bit", "a.4zdl", "0.4", "0,4zdl"}) {
    SCOPED_TRACE(bad);
    refuse(with("Sum", bad), "");
  }
}

TEST_F(ProcdefOperationsTest, ReconstructionFieldsAndConstants) {
  struct Row {
    const char* value;
    const char* items;
  };
  for (const Row& row : std::vector<Row>{
           {"0.10 'A B'.3asc", "F 0.10 | C 41 20 42"},
           {"'AB'.4asc", "C 41 42 20 20"},
           {"'AB'.4euc", "C 41 42 20 20"},
           {"'it''s'.6asc", "C 69 74 27 73 20 20"},
           {"'ABCD'.2asc", "C 41 42"},
           // Blanks, commas and points inside the quotes stay in the constant.
           {"'No. 1, 2'.8asc 5.1", "C 4E 6F 2E 20 31 2C 20 32 | F 5.1"},
           {"x41.3asc", "C 41 20 20"},
           {"X0d0A.2asc", "C 0D 0A"},
           {"x414243.2asc", "C 41 42"},
           {"d-12.4zdl", "C 30 30 31 52"},
           {"D12.2zdl", "C 31 42"},
           {"d12345.3zdl", "C 33 34 45"},
           {"d123.2pdl", "C 12 3C"},
           {"d-5.3pdl", "C 00 00 5D"},
           {"d-1.4fbi", "C FF FF FF FF"},
           {"d-1.6fbi", "C FF FF FF FF FF FF"},
           {"d258.1fbi", "C 02"},
           {"d+7.2fbi", "C 00 07"},
           {"d4294967295.4ufb", "C FF FF FF FF"},
           {"d-0.2fbi", "C 00 00"},
           {"d0000000001.4ufb", "C 00 00 00 01"},
           // Commas separate items as well.
           {"0.2,'-'.1asc,2.3", "F 0.2 | C 2D | F 2.3"},
           // Hexadecimal numbers, as the front end builds them: pdl, fbi,
           // ufb the bytes right-aligned with 00 in front; zdl the digits
           // as a positive zoned number.
           {"x1F.3pdl", "C 00 00 1F"},
           {"x0123.2fbi", "C 01 23"},
           {"x7.4ufb", "C 00 00 00 07"},
           {"X01020304.8ufb", "C 00 00 00 00 01 02 03 04"},
           {"x1A.3zdl", "C 30 31 40"},
           {"x12345678.4fbi", "C 12 34 56 78"},
       }) {
    SCOPED_TRACE(row.value);
    accept(with("Reconstruct", row.value));
    EXPECT_EQ(items(), row.items);
    EXPECT_EQ(records().at("optionfunc"), "0x90");
  }

  // Refused constants name the key and show its value; broken fields fail
  // without a notice.
  for (const char* bad : {"'AB'.4eu2", "x4.1asc", "x41.2ebc", "x4g.1asc", "''.3asc", "'AB'.0asc", "'AB'.257asc",
                          "'AB'4asc", "'AB", "d12.3als", "d12.19zdl", "d1.17pdl", "d1.9fbi", "d-1.4ufb",
                          "d2147483648.4fbi", "d12345678901.8ufb", "d00000000001.4fbi", "d-00000000001.8fbi", "d.4zdl", "d12zdl", "0.10 'A'.1sji",
                          // More hexadecimal digits than the field holds, or than fbi and ufb take.
                          "x12345.2pdl", "x123456789.8fbi", "x1.9ufb", "x1.17pdl"}) {
    SCOPED_TRACE(bad);
    refuse(with("Reconstruct", bad), "In the key Reconstruct in the file, value (" + std::string(bad) + ") is incident.\n");
  }
  for (const char* bad : {"0.0", "0", "a.1", "0.x"}) {
    SCOPED_TRACE(bad);
    refuse(with("Reconstruct", bad), "");
  }
}

TEST_F(ProcdefOperationsTest, CopyReadsOnlyWhatPassOneFoundGiven) {
  // Copy: empty Select and Reconstruct leave DRVOOPT as it was; Sum is not
  // read even when it is missing.
  ProcFile copy = good_request().set("Dravomat", "Proc", "Copy").drop("Copy", "Sum");
  accept(copy);
  EXPECT_EQ(records().at("summation"), "null");
  EXPECT_EQ(records().at("selection"), "null");
  EXPECT_EQ(records().at("reconstruction"), "null");
  EXPECT_EQ(records().at("optionfunc"), "0x80");

  copy.set("Copy", "Reconstruct", "2.2 0.2");
  accept(copy);
  EXPECT_EQ(items(), "F 2.2 | F 0.2");
  EXPECT_EQ(records().at("summation"), "null");
}

TEST_F(ProcdefOperationsTest, OrAndAndGiveTheirActions) {
  accept(selecting("0.2asc.eq.'AB', 5.3zdl.gt.d100", "or"));
  EXPECT_EQ(conditions(), "D1 A1 F1 00/00 0.2 [41 42] E6/E8>1 | D3 A2 F1 00/00 5.3 [31 30 40] E6/E7");
  EXPECT_EQ(records().at("optionfunc"), "0x88");

  accept(selecting("0.2asc.eq.'AB', 5.3zdl.gt.d100", "AND"));
  EXPECT_EQ(conditions(), "D1 A1 F1 00/00 0.2 [41 42] E9/E7 | D3 A2 F1 00/00 5.3 [31 30 40] E6/E7");

  accept(selecting("0.2asc.ne.'a, b' 4.4zdl.le.8.4zdl ,, 1.1asc.ge.x4142", "OR"));
  EXPECT_EQ(conditions(),
            "D2 A1 F1 00/00 0.2 [61 2C 20 62] E6/E8>1 | D6 A2 A2 00/00 4.4 8.4 E6/E8>2 | "
            "D4 A1 F1 00/00 1.1 [41 42] E6/E7");

  accept(selecting("0.1asc.eq.'A'", "Or"));
  EXPECT_EQ(conditions(), "D1 A1 F1 00/00 0.1 [41] E6/E7");
}

TEST_F(ProcdefOperationsTest, ExpressionsOverNumberedConditions) {
  const std::string abc = "0.1asc.eq.'A' 1.1asc.eq.'B' 2.1asc.eq.'C'";
  // (C1|C2)&C3 is "A,C B,C".
  accept(selecting(abc, "(C1|C2)&C3"));
  EXPECT_EQ(conditions(),
            "D1 A1 F1 00/00 0.1 [41] E9/E8>2 | D1 A1 F1 00/00 2.1 [43] E6/E8>2 | "
            "D1 A1 F1 00/00 1.1 [42] E9/E7 | D1 A1 F1 00/00 2.1 [43] E6/E7");
  // & and | are of equal precedence, from left to right; blanks and case do
  // not matter.
  accept(selecting(abc, " c1 | C2 & c3 "));
  EXPECT_EQ(ctx_->opt->selection->count, 4u);
  accept(selecting(abc, "C1&C2|C3"));
  EXPECT_EQ(conditions(),
            "D1 A1 F1 00/00 0.1 [41] E9/E8>2 | D1 A1 F1 00/00 1.1 [42] E6/E8>2 | D1 A1 F1 00/00 2.1 [43] E6/E7");
  // Operands nested deeper than there are conditions.
  accept(selecting("0.1asc.eq.'A' 1.1asc.eq.'B'", "C1|(C2&(C1|C2))"));
  EXPECT_EQ(ctx_->opt->selection->count, 5u);
  // An unclosed '(' is ignored.
  accept(selecting(abc, "(C1&C2"));
  EXPECT_EQ(ctx_->opt->selection->count, 2u);
  // A Select of only separators asks for no selection.
  accept(selecting(" , ,", "C1"));
  EXPECT_EQ(records().at("selection"), "null");
  EXPECT_EQ(records().at("optionfunc"), "0x80");

  const std::string notice = "In the key SelectCond in the file, value (" + abc + ") is incident.\n";
  refuse(selecting(abc, "C1)&(C2"), notice);
  refuse(selecting(abc, ""), notice);
  refuse(selecting(abc, "   "), notice);   // blanks only: empty, not an expression
  for (const char* bad : {"C1&C2|", "C4", "C0", "&C1", "C1 C2", "()", "C1+C2", "C", "D1"}) {
    SCOPED_TRACE(bad);
    refuse(selecting(abc, bad), "");
  }
  refuse(good_request().set("Sort", "Select", abc).drop("Sort", "SelectCond"),
         "In the [Sort] section in the file, key SelectCond does not exist.\n");
}

TEST_F(ProcdefOperationsTest, ConditionFieldsOptionsAndConstants) {
  struct Row {
    const char* select;
    const char* condition;
  };
  for (const Row& row : std::vector<Row>{
           // Option letters: n asks for arithmetic comparison (0x10).
           {"0.4ascn.gt.'12'", "D3 A1 F1 10/00 0.4 [31 32] E6/E7"},
           {"0.4ascbdijw.lt.'A'", "D5 A1 F1 0F/02 0.4 [41] E6/E7"},
           {"0.4ascl.ne.'A'", "D2 A1 F1 00/01 0.4 [41] E6/E7"},
           // Decimal constants by the field's type.
           {"0.4zdl.eq.d-12", "D1 A2 F1 00/00 0.4 [31 52] E6/E7"},
           {"0.4zdl.eq.d12", "D1 A2 F1 00/00 0.4 [31 42] E6/E7"},
           {"0.4alo.eq.d-12", "D1 A5 F1 00/00 0.4 [51 32] E6/E7"},
           {"0.4ato.eq.d+5", "D1 A6 F1 00/00 0.4 [45] E6/E7"},
           {"0.4als.eq.d-12", "D1 A3 F1 00/00 0.4 [2D 31 32] E6/E7"},
           {"0.4ats.eq.d12", "D1 A4 F1 00/00 0.4 [31 32 2B] E6/E7"},
           {"0.3pdl.eq.d-12345", "D1 C5 F1 00/00 0.3 [12 34 5D] E6/E7"},
           // A negative bit value is its bitwise complement, as the front end
           // builds it: d-12 is F3, d-255 is 00.
           {"0.1bit.eq.d-12", "D1 C1 F1 00/00 0.1 [F3] E6/E7"},
           {"0.1bit.eq.d-255", "D1 C1 F1 00/00 0.1 [00] E6/E7"},
           {"0.1bit.eq.d255", "D1 C1 F1 00/00 0.1 [FF] E6/E7"},
           {"0.4fbi.eq.d-1", "D1 C2 F1 00/00 0.4 [FF FF FF FF] E6/E7"},
           {"0.4ufb.ge.d2147483647", "D4 C6 F1 00/00 0.4 [7F FF FF FF] E6/E7"},
           {"0.4ufb.ge.d4294967295", "D4 C6 F1 00/00 0.4 [FF FF FF FF] E6/E7"},
           // A second field; the character after the operator is not checked.
           {"0.4asc.eqx8.4pdl", "D1 A1 C5 00/00 0.4 8.4 E6/E7"},
       }) {
    SCOPED_TRACE(row.select);
    accept(selecting(row.select, "OR"));
    EXPECT_EQ(conditions(), row.condition);
  }

  // EBCDIC data: separate signs and their digits in EBCDIC.
  accept(selecting("0.4als.eq.d-12", "OR").set("Dravomat", "Cdmode", "EBCDIC"));
  EXPECT_EQ(conditions(), "D1 A3 F1 00/00 0.4 [60 F1 F2] E6/E7");

  // A character constant of up to 256 characters, as the front end takes
  // it, is kept in a block of 257 bytes, ended by NUL.
  accept(selecting(std::string("0.4asc.eq.'") + std::string(256, 'x') + "'", "OR"));
  const SelectionCondition& c = ctx_->opt->selection->conditions[0];
  EXPECT_EQ(c.operand2_length, 256u);
  EXPECT_EQ(c.operand2.constant[256], 0);
}

TEST_F(ProcdefOperationsTest, RefusedConditions) {
  auto notice = [](const std::string& select) {
    return "In the key SelectCond in the file, value (" + select + ") is incident.\n";
  };
  for (const char* bad : {
           "a.4asc.eq.'A'", "0.05asc.eq.'A'", "0.0asc.eq.'A'", "0,4asc.eq.'A'", "0.4abc.eq.'A'",
           "0.4ASC.eq.'A'", "0.4ascz.eq.'A'", "0.4asc", "0.4asc.xx.'A'", "0.4asc.EQ.'A'",
           "99999999999.4asc.eq.'A'",
           // Constants for the wrong type or of the wrong form.
           "0.4zdl.eq.'A'", "0.4zdl.eq.x41", "0.4asc.eq.d12", "0.4asc.eq.''", "0.4asc.eq.'AB",
           "0.4asc.eq.x4", "0.4asc.eq.xg1", "0.4zdl.eq.d", "0.4zdl.eq.d12x", "0.4ufb.eq.d-1",
           "0.4fbi.eq.d2147483648", "0.4ufb.eq.d4294967296", "0.4asc.eq.8.4xyz", "0.4asc.eq.8.0asc"}) {
    SCOPED_TRACE(bad);
    refuse(selecting(bad, "OR"), notice(bad));
  }
  const std::string long_text = std::string("0.4asc.eq.'") + std::string(257, 'x') + "'";
  refuse(selecting(long_text, "OR"), notice(long_text));
  const std::string long_hex = std::string("0.4asc.eq.x") + std::string(514, 'a');
  refuse(selecting(long_hex, "OR"), notice(long_hex));

  // Without a notice: an operand of another kind, a bit value out of
  // range, too many digits for a separate sign, text behind the conditions.
  const std::string long_als = std::string("0.4als.eq.d") + std::string(256, '1');
  for (const std::string& bad : std::vector<std::string>{
           "0.4asc.eq.#A", "0.1bit.eq.d256", "0.1bit.eq.d-256", long_als, "0.4asc.eq.'A'x"}) {
    SCOPED_TRACE(bad);
    refuse(selecting(bad, "OR"), "");
  }

  // A decimal constant against text records.
  ProcFile text = selecting("0.4zdl.eq.d1", "OR");
  text.set("Sort", "InputFileFormat", "Text").set("Sort", "OutputFileFormat", "Text");
  refuse(text, notice("0.4zdl.eq.d1"));
}

TEST_F(ProcdefOperationsTest, FieldsMustLieWithinTheRecordLength) {
  auto at_length = [this](const char* select, const char* length) {
    return selecting(select, "OR").set("Sort", "RecordLength", length);
  };
  accept(at_length("7.3asc.eq.'ABC'", "10"));
  accept(at_length("8.3asc.eq.'ABC'", ""));
  accept(at_length("0.2asc.eq.8.2asc", "10"));
  // A bit field's second number is its mask, not a length: only its
  // position must lie within the record.
  accept(at_length("9.255bit.eq.d1", "10"));
  accept(at_length("0.1bit.eq.9.200bit", "10"));
  refuse(at_length("10.1bit.eq.d1", "10"), "In the key SelectCond in the file, value (10.1bit.eq.d1) is incident.\n");
  for (const char* bad : {"8.3asc.eq.'ABC'", "10.1asc.eq.'A'", "0.11asc.eq.'A'", "0.2asc.eq.9.2asc"}) {
    SCOPED_TRACE(bad);
    refuse(at_length(bad, "10"), "In the key SelectCond in the file, value (" + std::string(bad) + ") is incident.\n");
  }
}

}  // namespace
}  // namespace test_procdef_operations
