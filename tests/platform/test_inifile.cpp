// Private-profile files: the lookup rules stored request files are read
// with (case-insensitive names, first section and first key win, values as
// they stand) and a writer that changes only the line it means.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "platform/inifile.h"
#include "support/testenv.h"

namespace test_inifile {
namespace {

using testenv::read_file;
using testenv::TempDir;
using testenv::write_file;

std::string get(const std::string& path, const char* section, const char* key,
                const char* def = "NONECHAR", size_t size = 32767) {
  std::vector<char> buf(size + 1, 'x');
  size_t n = ini_get_string(path.c_str(), section, key, def, buf.data(), size);
  std::string out(buf.data());
  EXPECT_EQ(n, out.size());
  return out;
}

// A storage file as the windowed front end writes it, with the quirks a
// hand-edited one may add.
const char kStorage[] =
    "[Dravomat]\r\n"
    "SaveAtEnd=Yes\r\n"
    "Proc = copy \r\n"
    "FieldSeparator=c'\\''\r\n"
    "EqualKey=FIFO\r\n"
    "equalkey=Suppress\r\n"
    "a line without an equals sign\r\n"
    "MemorySize=-2048KB\r\n"
    "Cdmode=\r\n"
    "\r\n"
    "[COPY]\r\n"
    "InputFiles=/\"in put.dat\" second.dat\r\n"
    "Select='abc'\r\n"
    "RecordLength=x80\r\n"
    "\r\n"
    "[Copy]\r\n"
    "InputFiles=never seen\r\n"
    "OutputFile=never seen either";

TEST(IniRead, FirstSectionAndFirstKeyWinWithoutRegardToCase) {
  TempDir dir;
  std::string path = dir.file("store.dpf");
  write_file(path, kStorage);
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"Dravomat", "SaveAtEnd", "Yes"},
      {"DRAVOMAT", "saveatend", "Yes"},
      {"Dravomat", "Proc", "copy"},                  // blanks around name and value dropped
      {"Dravomat", "FieldSeparator", "c'\\''"},      // taken as it stands
      {"Dravomat", "Equalkey", "FIFO"},              // the first of two keys
      {"Dravomat", "Cdmode", ""},                    // present and empty
      {"Dravomat", "a line without an equals sign", "NONECHAR"},
      {"Copy", "InputFiles", "/\"in put.dat\" second.dat"},  // the first of two sections
      {"Copy", "Select", "'abc'"},                   // quotes are not removed
      {"Copy", "OutputFile", "NONECHAR"},            // only in the second section
      {"Sort", "InputFiles", "NONECHAR"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(get(path, c.section, c.key), c.value) << c.section << "/" << c.key;
  }
  std::string value;
  EXPECT_TRUE(ini_lookup(path.c_str(), "Dravomat", "Cdmode", &value));
  EXPECT_EQ(value, "");
  EXPECT_FALSE(ini_lookup(path.c_str(), "Dravomat", "AvailWideChar", &value));

  EXPECT_EQ(ini_get_int(path.c_str(), "Dravomat", "MemorySize", 5), -2048);
  EXPECT_EQ(ini_get_int(path.c_str(), "Copy", "RecordLength", 5), 5);  // no digits
  EXPECT_EQ(ini_get_int(path.c_str(), "Copy", "Missing", 5), 5);

  EXPECT_EQ(ini_section_names(path.c_str()), (std::vector<std::string>{"Dravomat", "COPY"}));
  EXPECT_EQ(ini_section_keys(path.c_str(), "dravomat"),
            (std::vector<std::string>{"SaveAtEnd", "Proc", "FieldSeparator", "EqualKey", "MemorySize",
                                      "Cdmode"}));
  EXPECT_TRUE(ini_section_keys(path.c_str(), "Merge").empty());
}

TEST(IniRead, MissingFilesGiveTheDefaultAndLongValuesAreCut) {
  TempDir dir;
  std::string missing = dir.file("missing.ini");
  EXPECT_EQ(get(missing, "Dravomat", "Proc"), "NONECHAR");
  EXPECT_EQ(get(missing, "Dravomat", "Proc", nullptr), "");
  EXPECT_TRUE(ini_section_names(missing.c_str()).empty());

  // Definition values run up to 32766 characters.
  std::string path = dir.file("long.ini");
  std::string select(32766, 's');
  write_file(path, "[Sort]\nSelect=" + select + "\n");
  EXPECT_EQ(get(path, "Sort", "Select"), select);
  EXPECT_EQ(get(path, "Sort", "Select", "", 256), select.substr(0, 255));
  char one[1] = {'x'};
  EXPECT_EQ(ini_get_string(path.c_str(), "Sort", "Select", "", one, 1), 0u);
  EXPECT_EQ(one[0], '\0');
}

TEST(IniWrite, ChangesOnlyTheLineItMeans) {
  TempDir dir;
  std::string path = dir.file("store.dpf");
  write_file(path, kStorage);
  ASSERT_TRUE(ini_write_string(path.c_str(), "dravomat", "EQUALKEY", "None"));
  ASSERT_TRUE(ini_write_string(path.c_str(), "Dravomat", "Order", "Ascend"));
  ASSERT_TRUE(ini_write_string(path.c_str(), "copy", "OutputFile", "/\"out.dat\""));
  ASSERT_TRUE(ini_write_string(path.c_str(), "Option", "FieldSeparator1", "x0D0A"));

  std::string expected = kStorage;
  auto replace = [&](const std::string& from, const std::string& to) {
    size_t at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, from.size(), to);
  };
  replace("EqualKey=FIFO\r\n", "EQUALKEY=None\r\n");
  replace("Cdmode=\r\n", "Cdmode=\r\nOrder=Ascend\r\n");
  replace("RecordLength=x80\r\n", "RecordLength=x80\r\nOutputFile=/\"out.dat\"\r\n");
  expected += "\r\n\r\n[Option]\r\nFieldSeparator1=x0D0A\r\n";
  EXPECT_EQ(read_file(path), expected);
  EXPECT_EQ(get(path, "Copy", "OutputFile"), "/\"out.dat\"");

  // Removing a key removes its duplicates in that section too; removing a
  // section removes its first occurrence, which brings the next to light.
  ASSERT_TRUE(ini_write_string(path.c_str(), "Dravomat", "EqualKey", nullptr));
  EXPECT_EQ(get(path, "Dravomat", "EqualKey"), "NONECHAR");
  ASSERT_TRUE(ini_write_string(path.c_str(), "Copy", nullptr, nullptr));
  EXPECT_EQ(get(path, "Copy", "InputFiles"), "never seen");
  EXPECT_EQ(get(path, "Dravomat", "SaveAtEnd"), "Yes");

  std::vector<std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries.push_back(e.path().filename());
  EXPECT_EQ(entries, std::vector<std::string>{"store.dpf"});
}

TEST(IniWrite, CreatesFilesAndRefusesWhatALineCannotHold) {
  TempDir dir;
  std::string path = dir.file("new.dpf");
  ASSERT_TRUE(ini_write_string(path.c_str(), "Dravomat", "Proc", "Sort"));
  ASSERT_TRUE(ini_write_string(path.c_str(), "Sort", "Keys", "1.4 asc"));
  ASSERT_TRUE(ini_write_string(path.c_str(), "Dravomat", "MemorySize", "0"));
  EXPECT_EQ(read_file(path), "[Dravomat]\nProc=Sort\nMemorySize=0\n\n[Sort]\nKeys=1.4 asc\n");

  // The save of a storage file creates it empty before writing its keys.
  std::string empty = dir.file("empty.dpf");
  write_file(empty, "");
  ASSERT_TRUE(ini_write_string(empty.c_str(), "Dravomat", "SaveAtEnd", "No"));
  EXPECT_EQ(read_file(empty), "[Dravomat]\nSaveAtEnd=No\n");

  // A file without a line end at its end gets one before the added line.
  std::string open_end = dir.file("open.ini");
  write_file(open_end, "[Sort]\nKeys=1.4");
  ASSERT_TRUE(ini_write_string(open_end.c_str(), "Sort", "Sum", ""));
  EXPECT_EQ(read_file(open_end), "[Sort]\nKeys=1.4\nSum=\n");

  EXPECT_FALSE(ini_write_string(path.c_str(), "Sort", "Keys", "two\nlines"));
  EXPECT_FALSE(ini_write_string(path.c_str(), "Sort", "A=B", "x"));
  EXPECT_FALSE(ini_write_string(path.c_str(), "So]rt", "Keys", "x"));
  EXPECT_FALSE(ini_write_string(dir.file("no/such/folder.ini").c_str(), "Sort", "Keys", "x"));
  EXPECT_EQ(get(path, "Sort", "Keys"), "1.4 asc");
}

// A file that mixes line ends keeps each line's own: a rewrite must not
// turn the CR that precedes a CR LF into the line end and so change the
// value of a line it did not mean (found by the profile fuzz target).
TEST(IniWrite, EveryOtherLineKeepsItsOwnLineEnd) {
  TempDir dir;
  std::string path = dir.file("mixed.ini");
  const std::string before = "[Section]\nKey=value\n[Other]\r\nA=1\r\nB=\"quote\"\r\r\nC=3";
  write_file(path, before);
  const std::string b_before = get(path, "Other", "B");
  EXPECT_EQ(b_before, "\"quote\"\r");
  ASSERT_TRUE(ini_write_string(path.c_str(), "Section", "Key", "new"));
  ASSERT_TRUE(ini_write_string(path.c_str(), "Other", "A", "2"));
  EXPECT_EQ(read_file(path), "[Section]\nKey=new\n[Other]\r\nA=2\r\nB=\"quote\"\r\r\nC=3");
  EXPECT_EQ(get(path, "Other", "B"), b_before);
  ASSERT_TRUE(ini_write_string(path.c_str(), "Other", "D", "4"));
  EXPECT_EQ(read_file(path), "[Section]\nKey=new\n[Other]\r\nA=2\r\nB=\"quote\"\r\r\nC=3\nD=4\n");

  // A last line without LF: the CR at its end is no part of its value, and
  // stays a CR when a line is written behind it.
  write_file(path, "[S]\nB=\"q\"\r\r");
  EXPECT_EQ(get(path, "S", "B"), "\"q\"\r");
  ASSERT_TRUE(ini_write_string(path.c_str(), "T", "k", "v"));
  EXPECT_EQ(get(path, "S", "B"), "\"q\"\r");
  EXPECT_EQ(read_file(path), "[S]\nB=\"q\"\r\r\n\n[T]\nk=v\n");
  ASSERT_TRUE(ini_write_string(path.c_str(), "T", nullptr, nullptr));
  EXPECT_EQ(get(path, "S", "B"), "\"q\"\r");
}

// Names are compared whole: a section whose name holds a NUL byte is not
// the section named by the part before it (found by the profile fuzz
// target, where one hid the other in the list of names).
TEST(IniRead, NamesWithANulByteAreTheirOwn) {
  TempDir dir;
  std::string path = dir.file("nul.ini");
  write_file(path, std::string("[a]\nx=1\n[A\0b]\ny=2\n[A\0c]\n", 24));
  EXPECT_EQ(ini_section_names(path.c_str()),
            (std::vector<std::string>{"a", std::string("A\0b", 3), std::string("A\0c", 3)}));
}

// A value holding a NUL byte is found where a lookup could give it (the
// first section of a name, the first key of a name in it), in file order,
// with its bytes before the NUL; values no lookup reaches do not count.
TEST(IniRead, ValuesHoldingANulByteAreFoundWhereALookupGivesThem) {
  using namespace std::string_literals;
  TempDir dir;
  const std::string path = dir.file("n.ini");
  struct Row {
    std::string text;
    bool found;
    const char* section;
    const char* key;
    std::string head;
  } rows[] = {
      {"[A]\nk=v\n", false, "", "", ""},
      {"[A]\nk=0.10\0asc\n"s, true, "A", "k", "0.10"},
      {"[A]\nx=1\n[B]\nKey = \0\n"s, true, "B", "Key", ""},
      {"[A]\nk=1\nK=2\0\n"s, false, "", "", ""},            // a second key of the name
      {"[A]\nk=1\n[a]\nj=2\0\n"s, false, "", "", ""},       // a second section of the name
      {"k=\0\n[A]\n"s, false, "", "", ""},                   // before any section
      {"[A]\n; a\0comment\nk\0=1\n"s, false, "", "", ""},  // no value of a lookup
      {"[A]\na=x\0y\nb=\0\n"s, true, "A", "a", "x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.text));
    write_file(path, row.text);
    IniNulValue nul;
    ASSERT_EQ(ini_find_nul_value(path.c_str(), &nul), row.found);
    EXPECT_EQ(ini_find_nul_value(path.c_str(), nullptr), row.found);
    if (!row.found) continue;
    EXPECT_EQ(nul.section, row.section);
    EXPECT_EQ(nul.key, row.key);
    EXPECT_EQ(nul.head, row.head);
  }
  EXPECT_FALSE(ini_find_nul_value(dir.file("missing.ini").c_str(), nullptr));
}

TEST(IniWrite, BatchAppliesEditsInOrderWithOneReplacement) {
  TempDir dir;
  const std::string path = dir.file("b.ini");
  write_file(path, "; head\n[A]\nx=1\n\n[B]\ny=2\n");
  const IniEdit edits[] = {
      {"A", "x", "one"}, {"C", "n", "new"}, {"A", "z", "3"}, {"A", "x", "again"}, {"B", "y", nullptr},
  };
  ASSERT_TRUE(ini_write_batch(path.c_str(), edits, 5));
  EXPECT_EQ(read_file(path), "; head\n[A]\nx=again\nz=3\n\n[B]\n\n[C]\nn=new\n");

  // One refused edit writes nothing at all.
  const IniEdit bad[] = {{"A", "x", "changed"}, {"A", "k=v", "1"}};
  EXPECT_FALSE(ini_write_batch(path.c_str(), bad, 2));
  EXPECT_EQ(read_file(path), "; head\n[A]\nx=again\nz=3\n\n[B]\n\n[C]\nn=new\n");
}

TEST(IniWrite, BatchLeavesAnUnchangedFileAlone) {
  TempDir dir;
  const std::string path = dir.file("u.ini");
  write_file(path, "[A]\nx=1\n");
  struct stat st1, st2;
  ASSERT_EQ(stat(path.c_str(), &st1), 0);
  const IniEdit same[] = {{"A", "x", "1"}, {"A", "gone", nullptr}};
  ASSERT_TRUE(ini_write_batch(path.c_str(), same, 2));
  ASSERT_EQ(stat(path.c_str(), &st2), 0);
  EXPECT_EQ(st1.st_ino, st2.st_ino);
  // Removing from a missing file creates none.
  const IniEdit remove[] = {{"A", "x", nullptr}};
  ASSERT_TRUE(ini_write_batch(dir.file("none.ini").c_str(), remove, 1));
  EXPECT_FALSE(std::filesystem::exists(dir.file("none.ini")));
}

}  // namespace
}  // namespace test_inifile
