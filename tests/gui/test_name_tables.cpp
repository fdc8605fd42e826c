// The key type and file format tables and their copy into the work area.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "gui/workarea/name_tables.h"
#include "gui/workarea/work_area.h"

namespace test_name_tables {
namespace {

// Checks the constant key type and format tables, their copy into the work area, and the lookup by
// name. build_type_tables must run before the area's tables are read. Rows are addressed by
// position, so a reordered table shows up here as a wrong code or name.
TEST(NameTables, BuildCopiesEveryRowIntoTheWorkArea) {
  auto area = std::make_unique<GuiWorkArea>();
  build_type_tables(area.get());
  for (size_t i = 0; i < kKeyTypeCount; ++i) {
    // The copy stores each row's own position beside its type code, since the code does not give
    // the position: row 5 has 173 and row 8 has 175.
    EXPECT_EQ(area->key_type_table[i].index, static_cast<int>(i));
    EXPECT_EQ(area->key_type_table[i].field_type_code, kKeyTypes[i].field_type_code);
  }
  // The codes are not in table order.
  EXPECT_EQ(area->key_type_table[5].field_type_code, 173);
  EXPECT_STREQ(area->key_type_table[5].name, "ufl");
  EXPECT_EQ(area->key_type_table[8].field_type_code, 175);
  EXPECT_STREQ(area->key_type_table[15].display_name, "Collating sequence(col)");
  EXPECT_STREQ(area->input_format_table[7].name, "COBOL Relative(Var)");
  EXPECT_EQ(area->output_format_table[3].format_code, kFmtCobolIdxOut);
}

TEST(NameTables, FormatsCarryTheirClassFormAndFieldMode) {
  struct Case {
    // A reference to the table row itself, so the checks read the constant tables and need no work
    // area.
    const FileFormatEntry& e;
    uint8_t fs;
    char form;
    uint8_t code;
    uint8_t mode;
  };
  const Case cases[] = {
      {kInputFormats[0], kFsNative, 'v', kFmtText, kFieldModeText},
      {kInputFormats[1], kFsNative, 'f', kFmtBinaryFix, 0},
      {kInputFormats[3], kFsCobolSequential, 'v', kFmtCobolSeqVar, 0},
      {kInputFormats[4], kFsCobolIndexed, 'f', kFmtCobolIdxFix, 0},
      {kInputFormats[7], kFsCobolRelative, 'v', kFmtCobolRelVar, 0},
      {kOutputFormats[0], kFsNative, 'v', kFmtText, kFieldModeText},
      {kOutputFormats[2], kFsCobolSequential, 'f', kFmtCobolSeqOut, 0},
      {kOutputFormats[4], kFsCobolRelative, 'f', kFmtCobolRelOut, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.e.name);
    EXPECT_EQ(c.e.file_system_class, c.fs);
    EXPECT_EQ(c.e.format_record_form, c.form);
    EXPECT_EQ(c.e.format_code, c.code);
    EXPECT_EQ(c.e.field_mode, c.mode);
  }
}

TEST(NameTables, FindsFormatsByTheirExactName) {
  // The result is compared by address: the lookup returns a pointer into the table it was given.
  // Matching is case-sensitive, so "text" finds nothing, and neither does an empty name; both give
  // nullptr.
  EXPECT_EQ(find_format_by_name(kOutputFormats, kOutputFormatCount, "COBOL Indexed"), &kOutputFormats[3]);
  EXPECT_EQ(find_format_by_name(kInputFormats, kInputFormatCount, "text"), nullptr);
  EXPECT_EQ(find_format_by_name(kInputFormats, kInputFormatCount, ""), nullptr);
}

}  // namespace
}  // namespace test_name_tables
