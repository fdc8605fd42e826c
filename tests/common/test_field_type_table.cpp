// The table of field types beyond the names: one row per code in code
// order, the rules every reader takes from it (widths, image bytes, code-set
// bits), and the properties that only make sense together (a selection
// operand has a group, a summation field a value width).
#include <gtest/gtest.h>

#include <set>

#include "common/field_types.h"

namespace test_field_type_table {
namespace {

TEST(FieldTypeTable, EveryRowIsFoundByItsCodeAndTheNamedOnesByName) {
  std::set<int> codes;
  for (const FieldType& t : kFieldTypeTable) {
    SCOPED_TRACE(int(t.code));
    EXPECT_TRUE(codes.insert(t.code).second);
    EXPECT_EQ(field_type_row(t.code), &t);
    EXPECT_EQ(field_type_of(t.code) != nullptr, t.name[0] != '\0');
  }
  for (int code = 0; code < 256; ++code) {
    if (codes.count(code) == 0) {
      EXPECT_EQ(field_type_row(static_cast<uint8_t>(code)), nullptr) << code;
    }
  }
  // The engine's own entries and the reserved codes have rows but no name.
  for (int code : {168, 169, 214, 222, 223, 236, 238, 239, 240}) {
    EXPECT_NE(field_type_row(code), nullptr) << code;
  }
}

TEST(FieldTypeTable, CodeSetBits) {
  EXPECT_EQ(field_code_set_bit(236), 0x01);
  EXPECT_EQ(field_code_set_bit(237), 0x02);
  EXPECT_EQ(field_code_set_bit(242), 0x40);
  for (int other : {0, 235, 243, 255}) {
    EXPECT_EQ(field_code_set_bit(static_cast<uint8_t>(other)), 0x80) << other;
  }
  // "asc" keys stand anywhere, "asc" operands of other records not under EBCDIC.
  const FieldType& asc = *field_type_row(FT_ASC);
  EXPECT_TRUE(field_code_set_in(asc.code_sets.key_record, 236));
  EXPECT_FALSE(field_code_set_in(asc.code_sets.select_record, 236));
  EXPECT_TRUE(field_code_set_in(asc.code_sets.select_record, 0));
}

TEST(FieldTypeTable, WidthRules) {
  struct Row {
    uint8_t type;
    uint8_t code_set;
    uint32_t length;
    bool key;    // field_width_ok
    bool value;  // field_value_ok
  };
  const Row rows[] = {
      {FT_ASC, 237, 1, true, true},        {FT_ASC, 237, 1000, true, false},  // characters: no key limit
      {FT_ALS, 237, 1, false, false},      {FT_ALS, 237, 2, true, true},      {FT_ALS, 237, 19, true, false},
      {FT_ZDL, 237, 18, true, true},       {FT_ZDL, 237, 256, true, false},   {FT_ZDL, 237, 257, false, false},
      {FT_PDL, 237, 16, true, true},       {FT_PDL, 237, 17, true, false},    {FT_FBI, 237, 8, true, true},
      {FT_FBI, 237, 9, true, false},       {FT_BIT, 237, 0, true, false},     {FT_BIT, 237, 255, true, false},
      {FT_BIT, 237, 256, false, false},    {FT_YYC, 237, 2, true, false},     {FT_YYC, 237, 4, false, false},
      {FT_YYC, 240, 4, true, false},       {FT_YYC, 242, 2, false, false},    {FT_YYZ, 240, 2, true, false},
      {FT_YYD, 237, 2, false, false},      {FT_UC2, 240, 3, false, false},    {FT_UC2, 240, 256, true, true},
      {FT_UC2_BE, 242, 258, true, false},  {FT_VOK, 236, 0, false, false},    {FT_VOK, 236, 6, true, false},
      {FT_IFL, 237, 8, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.type) + " under " + std::to_string(r.code_set) + ", " + std::to_string(r.length));
    const FieldType& t = *field_type_row(r.type);
    EXPECT_EQ(field_width_ok(t, r.code_set, r.length), r.key);
    EXPECT_EQ(field_value_ok(t, r.length), r.value);
  }
}

TEST(FieldTypeTable, KeyImageBytes) {
  struct Row {
    uint8_t type;
    bool chars;
    bool text_number;
    uint64_t expected;  // for a field of 5 bytes
  };
  const Row rows[] = {
      {FT_ASC, false, false, 5}, {FT_ASC, true, false, 10}, {FT_ASC, false, true, 10}, {FT_SJI, true, false, 10},
      {FT_SJI, false, true, 5},  {FT_UT8, true, true, 15},  {FT_UT8, false, true, 10}, {FT_UC2, true, false, 5},
      {FT_EBC, false, true, 10}, {FT_BIT, false, false, 1}, {FT_YYC, true, true, 1},   {FT_PDL, false, false, 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.type));
    EXPECT_EQ(field_key_image(*field_type_row(r.type), r.chars, r.text_number, 5), r.expected);
  }
}

TEST(FieldTypeTable, PropertiesThatGoTogether) {
  for (const FieldType& t : kFieldTypeTable) {
    SCOPED_TRACE(int(t.code));
    const uint16_t select = USE_SELECT_TEXT | USE_SELECT_RECORD | USE_SELECT_TEXT_EX | USE_SELECT_RECORD_EX;
    // An operand-2 field is checked against its group.
    if ((t.uses & select) != 0) {
      EXPECT_NE(t.group, GROUP_NONE);
    }
    // A summation field or typed item needs the width of its value.
    if ((t.uses & (USE_SUM_TEXT | USE_SUM_RECORD | USE_SUM_RECORD_EX | USE_RECON_TEXT | USE_RECON_RECORD)) != 0) {
      EXPECT_GT(t.width.value_most, 0);
    }
    // Text records hold characters: their keys, sums and items are character
    // types (and the year written in characters).
    if ((t.uses & (USE_SUM_TEXT | USE_RECON_TEXT | USE_KEY_TEXT)) != 0) {
      EXPECT_TRUE(t.flags & FTF_CHARACTERS || t.group == GROUP_YEAR);
    }
    // A character-wise form has image bytes a character, except UTF-16 text.
    if ((t.flags & FTF_CHAR_FORM) != 0 && t.form != FORM_UTF16_LE && t.form != FORM_UTF16_BE) {
      EXPECT_GT(t.chars_image, 0);
    }
    // Only the years have an exact length.
    EXPECT_EQ(t.width.exact != 0, t.group == GROUP_YEAR);
    // The code set masks never forbid every code set of a use the type has.
    if ((t.uses & USE_KEY_TEXT) != 0) {
      EXPECT_NE(t.code_sets.key_text, 0);
    }
    if ((t.uses & USE_KEY_RECORD) != 0) {
      EXPECT_NE(t.code_sets.key_record, 0);
    }
  }
}

}  // namespace
}  // namespace test_field_type_table
