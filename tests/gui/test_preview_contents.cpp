// The record preview's contents: what each input file shows as display
// lines (a table of real files read through load_preview), the map from
// shown cells back to display columns and raw bytes, the marks a cell is
// drawn with, variable records, and the silent failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/preview/record_preview.h"
#include "gui/workarea/name_tables.h"
#include "support/testenv.h"

namespace test_preview_contents {
namespace {

std::string repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

std::string hex_of(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::string binary_bytes(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>(i * 7 + 3);
  return s;
}

struct ContentsCase {
  const char* name;
  std::string file;             // the input file's bytes
  uint8_t format;
  uint32_t record_length;
  int separator_index;          // 0 CR LF, 1 CR, 2 LF
  bool shows;                   // a view at all
  std::vector<std::string> lines;  // the lines' text as shown (`text`)
  std::string raw;              // the data kept (checked when not empty)
};

std::vector<ContentsCase> contents_cases() {
  const std::string long_line = repeat("0123456789", 300);   // 3000 characters
  const std::string full = repeat(repeat("x", 98) + "\r\n", 200);   // 20000 bytes, lines of 100
  const std::string no_separator = repeat("y", 9000);
  const std::string binary = binary_bytes(1000);
  const std::string record600 = binary_bytes(600);
  std::vector<std::string> full_lines(81, repeat("x", 98));   // 81 whole lines fit in 8191 bytes
  return {
      {"TextCrLf", "AB\r\nCD", kFmtText, 80, 0, true, {"AB", "CD"}, "AB\r\nCD\r\n"},
      // The appended separator follows the file's own: an empty last line.
      {"TextEndingInSeparator", "AB\r\nCD\r\n", kFmtText, 80, 0, true, {"AB", "CD", ""}, "AB\r\nCD\r\n\r\n"},
      {"TextCr", "AB\rCD\r", kFmtText, 80, 1, true, {"AB", "CD", ""}, ""},
      {"TextLf", "AB\nCD\nEF", kFmtText, 80, 2, true, {"AB", "CD", "EF"}, ""},
      {"TextLfUnderCrLfIsOneLine", "AB\nCD", kFmtText, 80, 0, true, {"AB\nCD"}, ""},
      {"TabShownAs0B", "A\tB", kFmtText, 80, 0, true, {"A\x0b" "B"}, ""},
      {"LongLineShows1024", long_line + "\r\nnext", kFmtText, 80, 0, true, {long_line.substr(0, 1024), "next"}, ""},
      {"FullBufferEndsBeforeLastSeparator", full, kFmtText, 100, 0, true, full_lines, ""},
      {"FullBufferWithoutSeparator", no_separator, kFmtText, 100, 0, true, {repeat("y", 1024)},
       repeat("y", 8189) + "\r\n"},
      {"Binary1000Record300", binary, kFmtBinaryFix, 300, 0, true,
       {hex_of(binary.substr(0, 300)), hex_of(binary.substr(300, 300)), hex_of(binary.substr(600, 300))},
       binary.substr(0, 900)},
      {"Binary600ShowsFirst512", record600, kFmtBinaryFix, 600, 0, true, {hex_of(record600.substr(0, 512))}, ""},
      {"BinaryShorterThanARecord", "abc", kFmtBinaryFix, 80, 0, true, {}, ""},
      {"EmptyFile", "", kFmtText, 80, 0, false, {}, ""},
      {"EmptyBinaryFile", "", kFmtBinaryFix, 80, 0, false, {}, ""},
      {"NoRecordLength", "AB\r\n", kFmtText, 0, 0, false, {}, ""},
      {"NoFormat", "AB\r\n", 0, 80, 0, false, {}, ""},
      {"OutputOnlyFormat", "AB\r\n", kFmtCobolSeqOut, 80, 0, false, {}, ""},
      // The tests' own machine store is absent (support/private_environment.h),
      // whatever the machine has installed: no COBOL run-time is found, and
      // the reader fails.
      {"CobolWithoutRuntime", "AB", kFmtCobolSeqFix, 2, 0, false, {}, ""},
  };
}

class PreviewContents : public ::testing::TestWithParam<ContentsCase> {};

TEST_P(PreviewContents, ShowsTheLinesOfTheFile) {
  const ContentsCase& c = GetParam();
  testenv::TempDir dir;
  PreviewInput in;
  in.input_name = dir.file("in.dat");
  testenv::write_file(in.input_name, c.file);
  in.input_format_code = c.format;
  in.is_text = c.format == kFmtText;
  in.record_length = c.record_length;
  in.record_separator_index = c.separator_index;
  RecordPreview p;
  ASSERT_EQ(load_preview(in, &p), c.shows);
  if (!c.shows) {
    EXPECT_TRUE(p.lines.empty());
    return;
  }
  std::vector<std::string> shown;
  for (const PreviewLine& l : p.lines) shown.push_back(l.text);
  EXPECT_EQ(shown, c.lines);
  if (!c.raw.empty()) {
    EXPECT_EQ(std::string(p.raw.begin(), p.raw.end()), c.raw);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, PreviewContents, ::testing::ValuesIn(contents_cases()),
                         [](const ::testing::TestParamInfo<ContentsCase>& i) { return std::string(i.param.name); });

TEST(PreviewContentsMore, AMissingFileGivesNoView) {
  PreviewInput in{"/nonexistent/folder/in.dat", kFmtText, true, 80, 0};
  RecordPreview p;
  EXPECT_FALSE(load_preview(in, &p));
}

TEST(PreviewContentsMore, ATabIsKeptInTheSourceAndDrawnAsOneMark) {
  RecordPreview p;
  p.is_text = true;
  const std::string data = "A\tB\r\n";
  p.raw.assign(data.begin(), data.end());
  ASSERT_TRUE(build_display_lines(p, 80, "\r\n"));
  ASSERT_EQ(p.lines.size(), 1u);
  EXPECT_EQ(p.lines[0].source, "A\tB");
  EXPECT_EQ(p.lines[0].glyphs, "A\u25AF" "B");
  EXPECT_EQ(p.lines[0].cells(), 3u);
  EXPECT_EQ(p.display_length, 5u);   // three characters and the line end
}

// Shift-JIS: a double-byte character is one cell of two columns, and the
// 1024-byte cut never takes one apart.
TEST(PreviewContentsMore, DoubleByteCharactersAreOneCellAndNeverCut) {
  RecordPreview p;
  p.is_text = true;
  const std::string line = "\x82\xa0X\x88\x9f";   // a hiragana, X, a kanji
  const std::string cut = repeat("a", 1023) + "\x82\xa0" + "tail";
  const std::string data = line + "\r\n" + cut + "\r\n" + "\x82";   // a lone lead byte ends the data
  p.raw.assign(data.begin(), data.end());
  ASSERT_TRUE(build_display_lines(p, 80, "\r\n"));
  ASSERT_EQ(p.lines.size(), 3u);
  const PreviewLine& l = p.lines[0];
  EXPECT_EQ(l.cell_column, (std::vector<uint32_t>{0, 2, 3}));
  EXPECT_EQ(l.cell_offset, (std::vector<uint32_t>{0, 2, 3}));
  EXPECT_EQ(l.glyphs, "\u3042X\u4e9c");
  EXPECT_EQ(l.cell_of_column(1), 0u);   // the trail byte belongs to the first cell
  EXPECT_EQ(l.cell_of_column(5), 3u);   // the line end
  EXPECT_EQ(l.column_of_cell(2), 3u);
  EXPECT_EQ(p.lines[1].text, repeat("a", 1023));
  EXPECT_EQ(p.lines[1].cell_offset.front(), 7u);   // after the first line and its CR LF
  EXPECT_EQ(p.lines[2].cells(), 1u);
  EXPECT_EQ(p.lines[2].glyphs, "\u25AF");
}

TEST(PreviewContentsMore, CellMarks) {
  EXPECT_EQ(cell_glyph("A", 1), "A");
  EXPECT_EQ(cell_glyph("\xb1", 1), "\uff71");     // half-width katakana
  EXPECT_EQ(cell_glyph("\x0b", 1), "\u25AF");     // the tab's mark
  EXPECT_EQ(cell_glyph("\r", 1), "\u25AF");       // never a line break
  EXPECT_EQ(cell_glyph("\x80", 1), "\u25AF");     // no character of the code page
  EXPECT_EQ(cell_glyph("\x82\xa0", 2), "\u3042");
  EXPECT_EQ(cell_glyph("\x81\x7f", 2), "\u25AF");  // no double-byte character
}

// Variable records as the COBOL readers leave them: a 4-byte count and the
// bytes; a count over the record length fails the preview.
TEST(PreviewContentsMore, VariableRecordsShowOneLineEach) {
  auto word = [](uint32_t n) { return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)}; };
  RecordPreview p;
  p.input_format_code = kFmtCobolSeqVar;
  const std::string data = word(3) + "ABC" + word(0) + word(2) + "\x01\xff";
  p.raw.assign(data.begin(), data.end());
  ASSERT_TRUE(build_display_lines(p, 10, ""));
  ASSERT_EQ(p.lines.size(), 3u);
  EXPECT_EQ(p.lines[0].text, "414243");
  EXPECT_EQ(p.lines[1].text, "");
  EXPECT_EQ(p.lines[2].text, "01FF");
  EXPECT_EQ(p.lines[2].cell_offset, (std::vector<uint32_t>{15, 15, 16, 16}));

  const std::string too_long = word(11) + repeat("z", 11);
  p.raw.assign(too_long.begin(), too_long.end());
  EXPECT_FALSE(build_display_lines(p, 10, ""));
}

}  // namespace
}  // namespace test_preview_contents
