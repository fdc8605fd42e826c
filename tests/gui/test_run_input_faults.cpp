// The inputs of a failed run read once more: the first record longer than
// the record length (over every separator, across read chunks, past
// files that are no regular files), the first record ending before a
// field, the first summation field whose
// numeric text a record breaks, and the numeric-text rule itself.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

#include "dravonix/dvxfield.h"
#include "gui/run/input_faults.h"
#include "support/testenv.h"

namespace test_run_input_faults {
namespace {

// Writes each text as an input file in0, in1, ... of the folder, in order.
std::vector<std::string> write_inputs(const testenv::TempDir& dir, const std::vector<std::string>& texts) {
  std::vector<std::string> names;
  for (size_t i = 0; i < texts.size(); ++i) {
    names.push_back(dir.file("in" + std::to_string(i)));
    testenv::write_file(names.back(), texts[i]);
  }
  return names;
}

TEST(InputFaults, TheFirstRecordLongerThanTheRecordLength) {
  const std::string chunk_edge(65535, 'e');  // its CR is the last byte of the first read
  struct Case {
    const char* what;
    std::vector<std::string> files;
    uint32_t length;
    uint8_t delimiter;
    int file;         // index of the file named, -1 for none
    uint64_t record;  // its record
  } cases[] = {
      {"CR LF lines, the third too long", {"abc\r\ndefgh\r\n0123456789x\r\nz\r\n"}, 10, 3, 0, 3},
      {"a record of the record length is no fault", {"0123456789\r\n0123456789"}, 10, 3, -1, 0},
      {"the last record without its separator", {"abc\r\n0123456789x"}, 10, 3, 0, 2},
      {"LF lines where CR LF ends a record: one record", {"abc\ndef\nghi\njkl\n"}, 10, 3, 0, 1},
      {"LF lines read as LF lines", {"abc\ndef\nghi\njkl\n"}, 10, 1, -1, 0},
      {"a CR inside a CR LF record counts", {"ab\rcd\r\nabcdefghi\r\r\n"}, 9, 3, 0, 2},
      {"CR lines", {"abc\rdefghijklmn\r"}, 10, 2, 0, 2},
      {"the second input", {"abc\r\n", "x\r\ny\r\n0123456789ab\r\n"}, 10, 3, 1, 3},
      {"the first of two faults", {"0123456789abc\r\n", "0123456789ab\r\n"}, 10, 3, 0, 1},
      {"a CR LF across two reads", {chunk_edge + "\r\nshort\r\n"}, 65535, 3, -1, 0},
      {"a long record across two reads", {chunk_edge + "\r\nshort\r\n"}, 65534, 3, 0, 1},
      {"an empty file", {""}, 10, 3, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testenv::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::vector<std::string> names = write_inputs(dir, c.files);
    InputFault found;
    const bool any = find_long_record(names, c.length, record_separator(c.delimiter), &found);
    ASSERT_EQ(any, c.file >= 0);
    if (!any) continue;
    EXPECT_EQ(found.file, names[static_cast<size_t>(c.file)]);
    EXPECT_EQ(found.record, c.record);
  }
}

// What gives its data once, to the run, is not read again: a FIFO (whose
// open must not wait for a writer), and a name that is gone is passed by.
TEST(InputFaults, OnlyRegularFilesAreReadAgain) {
  testenv::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string file = dir.file("in");
  testenv::write_file(file, "ok\r\n0123456789abc\r\n");
  InputFault found;
  ASSERT_TRUE(find_long_record({dir.file("gone"), fifo, file}, 10, "\r\n", &found));
  EXPECT_EQ(found.file, file);
  EXPECT_EQ(found.record, 2u);
  EXPECT_FALSE(find_long_record({fifo}, 1, "\r\n", &found));
}

TEST(InputFaults, TheFirstRecordEndingBeforeAField) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    uint64_t end;
    int file;  // -1 none
    uint64_t record;
  } cases[] = {
      {"the second record", {"001 002\r\n001 0\r\n001\r\n"}, 7, 0, 2},
      {"a record that holds the field's last byte", {"001 002\r\n"}, 7, -1, 0},
      {"an empty record", {"001 002\r\n\r\n"}, 7, 0, 2},
      {"the last record without its separator", {"001 002\r\n001"}, 7, 0, 2},
      {"the second input", {"001 002\r\n", "001 0023\r\n01\r\n"}, 7, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testenv::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::vector<std::string> names = write_inputs(dir, c.files);
    InputFault found;
    const bool any = find_short_record(names, c.end, "\r\n", &found);
    ASSERT_EQ(any, c.file >= 0);
    if (!any) continue;
    EXPECT_EQ(found.file, names[static_cast<size_t>(c.file)]);
    EXPECT_EQ(found.record, c.record);
  }
}

TEST(InputFaults, NumericTextAsTheSummationReadsIt) {
  struct Case {
    const char* text;
    bool number;
  } cases[] = {
      {"0042", true},   {"  -0042 ", true}, {"+ 5", true},  {"\t7\t", true}, {"-", false},
      {"1 2", false},   {"--1", false},     {"1-", false},  {"   ", false},  {"", false},
      {"a1", false},    {"1.5", false},     {"+-1", false}, {"12x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(numeric_text(reinterpret_cast<const uint8_t*>(c.text), std::strlen(c.text)), c.number);
  }
}

SummationField field(uint32_t position, uint32_t length, uint8_t type) {
  SummationField f{};
  f.position = position;
  f.length = length;
  f.type = type;
  return f;
}

TEST(InputFaults, TheFirstSumFieldARecordBreaks) {
  const std::vector<SummationField> fields = {field(0, 3, FT_ASC), field(4, 3, FT_ASC)};
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::vector<SummationField> fields;
    int file;  // -1 none
    uint64_t record;
    size_t field;
  } cases[] = {
      {"every field a number", {"001 002\r\n 03 -04\r\n"}, fields, -1, 0, 0},
      {"the second field of the second record", {"001 002\r\n003 0x4\r\n"}, fields, 0, 2, 1},
      {"the first field before the second", {"00a 0x4\r\n"}, fields, 0, 1, 0},
      {"a record too short for a field is passed by", {"001 0\r\n001 00?\r\n"}, fields, 0, 2, 1},
      {"the second input", {"001 002\r\n", "0 1 002\r\n"}, fields, 1, 1, 0},
      {"a field of binary digits is never named", {"abcdefg\r\n"}, {field(0, 3, FT_ZDL)}, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testenv::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::vector<std::string> names = write_inputs(dir, c.files);
    InputFault found;
    const bool any = find_invalid_sum_field(names, c.fields, "\r\n", &found);
    ASSERT_EQ(any, c.file >= 0);
    if (!any) continue;
    EXPECT_EQ(found.file, names[static_cast<size_t>(c.file)]);
    EXPECT_EQ(found.record, c.record);
    EXPECT_EQ(found.field, c.field);
  }
}

}  // namespace
}  // namespace test_run_input_faults
