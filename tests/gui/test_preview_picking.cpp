// Field picking in the record preview: drags over display lines (press,
// moves, release as line and cell) and what they write into the position
// and length edits, with the selection left shown; fixed, floating and
// hexadecimal layouts, Shift-JIS text, and the receiving edits of each
// dialog.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gui/preview/field_picking.h"
#include "gui/workarea/name_tables.h"
#include "support/gui_fakes.h"

namespace test_preview_picking {
namespace {

constexpr int kPos = 4402;
constexpr int kLen = 4403;

struct Drag {
  PickPoint press;
  std::vector<PickPoint> moves;
  PickPoint release;
};

struct PickCase {
  const char* name;
  std::string data;          // the raw data (text: lines with CR LF)
  bool hex;                  // binary records of record_length bytes
  uint32_t record_length;
  bool floating;
  std::string separator;     // floating fields' separator bytes
  Drag drag;
  std::string position;      // "" when nothing is written
  std::string length;
  PickPoint anchor;          // the selection left shown
  PickPoint caret;
};

RecordPreview preview_of(const std::string& data, bool hex, uint32_t record_length) {
  RecordPreview p;
  p.is_text = !hex;
  p.input_format_code = hex ? kFmtBinaryFix : kFmtText;
  p.raw.assign(data.begin(), data.end());
  EXPECT_TRUE(build_display_lines(p, record_length, "\r\n"));
  return p;
}

// GCC 12 at -O3 takes the vectors inside the temporaries of this long
// braced list for maybe uninitialized (they are not); the optimised build
// treats warnings as errors, so the warning is off for this table only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
std::vector<PickCase> pick_cases() {
  const std::string four = "\x01\x23\x45\x67";
  const std::string text = "line one\r\nline two\r\n";
  return {
      // Fixed positions: the columns as they are.
      {"FixedSecondLine", text, false, 80, false, "", {{1, 2}, {{1, 5}}, {1, 5}}, "2", "3", {1, 2}, {1, 5}},
      {"FixedManyMoves", text, false, 80, false, "", {{1, 2}, {{1, 3}, {1, 4}, {1, 6}}, {1, 6}}, "2", "4", {1, 2},
       {1, 6}},
      {"FixedLeftward", text, false, 80, false, "", {{0, 6}, {{0, 4}, {0, 1}}, {0, 1}}, "1", "5", {0, 6}, {0, 1}},
      {"FixedAcrossLines", text, false, 80, false, "", {{0, 2}, {{1, 3}}, {1, 3}}, "0", "0", {0, 2}, {0, 2}},
      {"ClickWithoutMove", text, false, 80, false, "", {{0, 2}, {}, {0, 2}}, "", "", {0, 2}, {0, 2}},
      // Hexadecimal: two columns a byte.
      {"HexColumns2To8", four, true, 4, false, "", {{0, 2}, {{0, 8}}, {0, 8}}, "1", "3", {0, 2}, {0, 8}},
      {"HexStartOnSecondDigit", four, true, 4, false, "", {{0, 3}, {{0, 8}}, {0, 8}}, "1", "3", {0, 2}, {0, 8}},
      {"HexStartOnSecondDigitManyMoves", four, true, 4, false, "", {{0, 3}, {{0, 5}, {0, 7}}, {0, 8}}, "1", "3",
       {0, 2}, {0, 8}},
      {"HexOddCount", four, true, 4, false, "", {{0, 0}, {{0, 5}}, {0, 5}}, "0", "2", {0, 0}, {0, 5}},
      {"HexLeftwardRoundsUp", four, true, 4, false, "", {{0, 8}, {{0, 5}, {0, 3}}, {0, 3}}, "2", "2", {0, 8}, {0, 3}},
      {"HexAcrossRecords", four + four, true, 4, false, "", {{0, 2}, {{1, 2}}, {1, 2}}, "0", "0", {0, 2}, {0, 2}},
      // Floating fields with a separator literal.
      {"CommaSecondB", "AA,BBB,C\r\n", false, 80, true, ",", {{0, 4}, {{0, 6}}, {0, 6}}, "1", "3", {0, 3}, {0, 6}},
      {"CommaOnSeparator", "AA,BBB,C\r\n", false, 80, true, ",", {{0, 6}, {{0, 8}}, {0, 8}}, "1", "5", {0, 3}, {0, 8}},
      {"CommaAtLineEnd", "AA,BBB,C\r\n", false, 80, true, ",", {{0, 8}, {{0, 6}}, {0, 6}}, "2", "1", {0, 7}, {0, 6}},
      {"InsideTwoByteSeparator", "AB::CD\r\n", false, 80, true, "::", {{0, 3}, {{0, 6}}, {0, 6}}, "1", "2", {0, 4},
       {0, 6}},
      {"FloatingAcrossLines", "AA,B\r\nCC,D\r\n", false, 80, true, ",", {{0, 3}, {{1, 1}}, {1, 1}}, "1", "0", {0, 3},
       {0, 3}},
      // Floating fields without a literal: runs of blanks.
      {"BlanksSecondY", "  X  YY\r\n", false, 80, true, "", {{0, 6}, {{0, 7}}, {0, 7}}, "1", "3", {0, 4}, {0, 7}},
      {"BlanksOnTheRun", "X   Y\r\n", false, 80, true, "", {{0, 3}, {{0, 5}}, {0, 5}}, "1", "3", {0, 2}, {0, 5}},
      {"BlanksAtLineStart", "  X\r\n", false, 80, true, "", {{0, 1}, {{0, 3}}, {0, 3}}, "0", "3", {0, 0}, {0, 3}},
      {"TabsCountAsBlanks", "A\tB\r\n", false, 80, true, "", {{0, 2}, {{0, 3}}, {0, 3}}, "1", "1", {0, 2}, {0, 3}},
      // Shift-JIS: cells are characters, positions are bytes.
      {"DoubleByteFixed", "\x82\xa0\x82\xa2" "AB\r\n", false, 80, false, "", {{0, 1}, {{0, 3}}, {0, 3}}, "2", "3",
       {0, 1}, {0, 3}},
      // The separator 81 40 also stands across the first character's trail
      // byte and the '@': not a separator there.
      {"DoubleByteSeparatorNotSplit", "\x88\x81@\x81\x40ZZ\r\n", false, 80, true, "\x81\x40",
       {{0, 1}, {{0, 2}}, {0, 2}}, "0", "3", {0, 0}, {0, 2}},
      {"DoubleByteSeparatorSecondField", "\x88\x81@\x81\x40ZZ\r\n", false, 80, true, "\x81\x40",
       {{0, 4}, {{0, 5}}, {0, 5}}, "1", "2", {0, 3}, {0, 5}},
  };
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

class Picking : public ::testing::TestWithParam<PickCase> {};

TEST_P(Picking, WritesPositionAndLength) {
  const PickCase& c = GetParam();
  RecordPreview p = preview_of(c.data, c.hex, c.record_length);
  FakeView dialog;
  FieldPicker picker(p, PickRules{c.floating, c.hex, c.separator}, dialog, {kPos, kLen});
  picker.press(c.drag.press);
  for (const PickPoint& m : c.drag.moves) picker.move(m);
  picker.release(c.drag.release);
  EXPECT_EQ(dialog.at(kPos).text, c.position);
  EXPECT_EQ(dialog.at(kLen).text, c.length);
  EXPECT_EQ(picker.anchor(), c.anchor) << picker.anchor().line << "," << picker.anchor().cell;
  EXPECT_EQ(picker.caret(), c.caret) << picker.caret().line << "," << picker.caret().cell;
}

INSTANTIATE_TEST_SUITE_P(Drags, Picking, ::testing::ValuesIn(pick_cases()),
                         [](const ::testing::TestParamInfo<PickCase>& i) { return std::string(i.param.name); });

// Once a drag went left, later hexadecimal starts round up until the view
// opens again (a new picker).
TEST(PickingState, LeftwardStaysForLaterDrags) {
  RecordPreview p = preview_of("\x01\x23\x45\x67", true, 4);
  FakeView dialog;
  FieldPicker picker(p, PickRules{false, true, ""}, dialog, {kPos, kLen});
  picker.press({0, 6});
  picker.move({0, 2});
  picker.release({0, 2});
  EXPECT_TRUE(picker.leftward());
  picker.press({0, 3});
  picker.move({0, 8});
  EXPECT_EQ(dialog.at(kPos).text, "2");   // 3 rounded up on the first move
  picker.release({0, 8});
  EXPECT_EQ(dialog.at(kPos).text, "1");   // the start moved to the byte's first digit
  EXPECT_EQ(dialog.at(kLen).text, "3");
}

TEST(PickingState, AViewWithoutLinesIgnoresTheMouse) {
  RecordPreview p = preview_of("ab", true, 4);   // shorter than a record
  FakeView dialog;
  FieldPicker picker(p, PickRules{false, true, ""}, dialog, {kPos, kLen});
  picker.press({0, 0});
  picker.move({0, 3});
  picker.release({0, 3});
  EXPECT_TRUE(dialog.controls.empty());
}

TEST(PickingEdits, EachDialogsEdits) {
  struct Row {
    int kind;
    uint32_t target;
    int position;
    int length;
  };
  for (const Row& r : std::vector<Row>{{kPickKeyField, 0, 4402, 4403},
                                       {kPickReconstruction, 0, 4200, 4201},
                                       {kPickSummation, 0, 4300, 4301},
                                       {kPickSelectionView, kPickTargetCompared, 4128, 4129},
                                       {kPickSelectionView, kPickTargetComparing, 4128, 4129},
                                       {kPickSelectionView, 0, 0, 0},
                                       {kPickClosed, 20, 0, 0}}) {
    const PickEdits e = pick_edits(r.kind, r.target);
    EXPECT_EQ(e.position_id, r.position) << r.kind << " " << r.target;
    EXPECT_EQ(e.length_id, r.length) << r.kind << " " << r.target;
  }
}

// The selection view with no pick target writes nothing, but still shows
// the selection.
TEST(PickingEdits, NoTargetWritesNothing) {
  RecordPreview p = preview_of("line one\r\n", false, 80);
  FakeView dialog;
  FieldPicker picker(p, PickRules{}, dialog, pick_edits(kPickSelectionView, 0));
  picker.press({0, 1});
  picker.move({0, 4});
  picker.release({0, 4});
  EXPECT_TRUE(dialog.controls.empty());
  EXPECT_EQ(picker.caret(), (PickPoint{0, 4}));
}

TEST(PickingRules, FromTheRecordDefinition) {
  GuiWorkArea area;
  EXPECT_FALSE(pick_rules(area, kFmtText, true).floating);
  EXPECT_TRUE(pick_rules(area, kFmtBinaryFix, false).hex);
  area.record_definition = RecordDefinition{kFieldFormFloating, "x8140", 0};
  PickRules r = pick_rules(area, kFmtText, true);
  EXPECT_TRUE(r.floating);
  EXPECT_FALSE(r.hex);
  EXPECT_EQ(r.separator, "\x81\x40");
  area.record_definition->separator_literal = "'\\''";
  EXPECT_EQ(pick_rules(area, kFmtText, true).separator, "'");
  area.record_definition->separator_literal = "";
  EXPECT_EQ(pick_rules(area, kFmtText, true).separator, "");
  EXPECT_FALSE(pick_rules(area, kFmtBinaryFix, false).floating);   // floating fields are for Text only
  area.record_definition->field_form = kFieldFormFixed;
  EXPECT_FALSE(pick_rules(area, kFmtText, true).floating);
}

}  // namespace
}  // namespace test_preview_picking
