// The run-time stand-in's relative and sequential files, driven through its
// entry points: record-sequential files of fixed and variable records,
// line-sequential files (LF and CR LF, a last line without LF, blank
// filling, lines too long), relative files and their head, and what each
// answers after the end.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "plugins/cobol/runtime_client.h"
#include "support/testenv.h"

namespace test_runtime_plain {
namespace {

using namespace cobol_test;

// Organisation codes. The open sends one as item 3, and each read, write and close passes the same
// code beside the handle.
constexpr int kSequential = 2, kRelative = 4;

// The braces build a string of exactly three characters, so a zero byte stays in it.
// input_flags(false, false) gives 00 09 08, which a plain C string would cut off before its first
// byte.
std::string flag_bytes(int a, int b, int c) {
  return std::string{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)};
}
// The open flags the plug-ins send.
std::string input_flags(bool line, bool variable) { return flag_bytes(line ? 0x06 : 0, 0x09, variable ? 0x48 : 0x08); }
// Against the input flags, the first byte gains 0x80, the second is 0x60 in place of 0x09, and the
// third gains 0x01. In both directions a line file adds 0x06 to the first byte and variable
// records add 0x40 to the third, so 0x09 becomes 0x49.
std::string output_flags(bool line, bool variable) { return flag_bytes(line ? 0x86 : 0x80, 0x60, variable ? 0x49 : 0x09); }

// The answer goes back unchecked, because some tests expect the open to be refused. A caller that
// goes on to read or write takes the handle from the same answer. The length is the exact record
// size for fixed records and the longest one allowed for variable records.
Answer open_file(RuntimeClient& c, int organisation, const std::string& path, const std::string& flags, int length) {
  return c.send({num(0, 1), num(3, organisation), str(6, path), ClientItem{ClientItem::FLAGS, 22, 0, flags},
                 num(10, length)});
}

// Reads a file to its end with a record area of `room` bytes; then the
// status of one more read after the end.
std::vector<std::string> read_all(RuntimeClient& c, const Answer& opened, int organisation, uint32_t room,
                                  uint8_t* after_end) {
  std::vector<std::string> records;
  // The limit of 100 reads keeps a run time that never reports an end from hanging the test. In
  // that case *after_end is not written, so callers set it to 0 first and their comparison with
  // 0x10 then fails.
  for (int i = 0; i < 100; ++i) {
    std::string record;
    const Answer a = c.read(opened.handle, organisation, room, &record);
    if (a.status != 0) {
      // Any status other than 0 ends the loop, but only 0x10 is accepted as a proper end. A
      // damaged record, which answers 0x44, therefore fails here instead of passing for a short
      // file.
      EXPECT_EQ(a.status, 0x10);
      *after_end = c.read(opened.handle, organisation, room, &record).status;
      break;
    }
    records.push_back(record);
  }
  return records;
}

// Writes records into a new file and closes it; the file's bytes.
std::string write_file(RuntimeClient& c, int organisation, const std::string& path, const std::string& flags,
                       int length, const std::vector<std::string>& records) {
  // The checks are EXPECT because gtest's ASSERT macros need a function that returns void, and
  // this one returns the bytes.
  const Answer out = open_file(c, organisation, path, flags, length);
  EXPECT_EQ(out.status, 0);
  for (const std::string& r : records) EXPECT_EQ(c.write(15, out.handle, organisation, r).status, 0) << r;
  // The close has to come before the file is read back: an output takes the place of the named
  // file at its close, so the bytes would not be there earlier.
  EXPECT_EQ(c.close(out.handle, organisation).status, 0);
  return testenv::read_file(path);
}

TEST(RuntimeSequential, FixedRecordsStandBackToBack) {
  testenv::TempDir dir;
  RuntimeClient c(DVX_TEST_KLXFRM);
  const std::string bytes = write_file(c, kSequential, dir.file("s.dat"), output_flags(false, false), 4,
                                       {"abcd", "efgh", "ijkl"});
  EXPECT_EQ(bytes, "abcdefghijkl");
  const Answer in = open_file(c, kSequential, dir.file("s.dat"), input_flags(false, false), 4);
  ASSERT_EQ(in.status, 0);
  uint8_t after = 0;
  EXPECT_EQ(read_all(c, in, kSequential, 4, &after), (std::vector<std::string>{"abcd", "efgh", "ijkl"}));
  EXPECT_EQ(after, 0x10);   // never 0x96
}

TEST(RuntimeSequential, FixedFileEndingInsideARecord) {
  testenv::TempDir dir;
  // Six bytes with a record length of 4: the first read takes "abcd", and "ef" is left over. An
  // incomplete rest is an error, 0x44, and not the normal end, 0x10.
  testenv::write_file(dir.file("p.dat"), "abcdef");
  RuntimeClient c(DVX_TEST_KLXFRM);
  const Answer in = open_file(c, kSequential, dir.file("p.dat"), input_flags(false, false), 4);
  std::string record;
  EXPECT_EQ(c.read(in.handle, kSequential, 4, &record).status, 0);
  EXPECT_EQ(c.read(in.handle, kSequential, 4, &record).status, 0x44);
}

TEST(RuntimeSequential, VariableRecordsCarryTheirLength) {
  testenv::TempDir dir;
  RuntimeClient c(DVX_TEST_KLXFRM);
  const std::string bytes =
      write_file(c, kSequential, dir.file("v.dat"), output_flags(false, true), 5, {"ab", "", "cdefg"});
  // Each record follows its length, four bytes with the lowest first: 4+2, 4+0 and 4+5 make 19.
  // The count is passed because the text contains zero bytes. The literals are split because "a"
  // and "c" are hex digits and would otherwise be read as part of the \x00 before them.
  EXPECT_EQ(bytes, std::string("\x02\x00\x00\x00" "ab" "\x00\x00\x00\x00" "\x05\x00\x00\x00" "cdefg", 19));
  const Answer in = open_file(c, kSequential, dir.file("v.dat"), input_flags(false, true), 5);
  uint8_t after = 0;
  EXPECT_EQ(read_all(c, in, kSequential, 5, &after), (std::vector<std::string>{"ab", "", "cdefg"}));
  // A record longer than the open's record length is refused.
  const Answer shorter = open_file(c, kSequential, dir.file("v.dat"), input_flags(false, true), 4);
  std::string record;
  // The lengths 2 and 0 fit into 4, so the first two records are still delivered. The third
  // announces 5 and is refused at its own read, not at the open.
  EXPECT_EQ(c.read(shorter.handle, kSequential, 4, &record).status, 0);
  EXPECT_EQ(c.read(shorter.handle, kSequential, 4, &record).status, 0);
  EXPECT_EQ(c.read(shorter.handle, kSequential, 4, &record).status, 0x44);
}

TEST(RuntimeSequential, WriteLengthsTable) {
  struct Row {
    bool line;
    bool variable;
    std::string record;
    uint8_t status;
  };
  // Each row opens with length 4. Fixed records must have exactly that length, so 3 bytes are
  // refused as well as 5; variable ones may be shorter, even empty. A line file also refuses an LF
  // anywhere and a CR at the end, with 0x30: on reading, the LF would split the record and the CR
  // would be dropped as part of CR LF. A CR inside the record comes back unchanged and is allowed.
  const Row rows[] = {
      {false, false, "abcd", 0x00}, {false, false, "abc", 0x44},   {false, true, "abcde", 0x44},
      {false, true, "", 0x00},      {true, true, "a\nb", 0x30},    {true, true, "ab\r", 0x30},
      {true, true, "a\rb", 0x00},   {true, false, "abcde", 0x44},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.record);
    // A new folder and client for each row, so that a refused write cannot influence the next one.
    testenv::TempDir dir;
    RuntimeClient c(DVX_TEST_KLXFRM);
    const Answer out = open_file(c, kSequential, dir.file("w.dat"), output_flags(row.line, row.variable), 4);
    ASSERT_EQ(out.status, 0);
    EXPECT_EQ(c.write(15, out.handle, kSequential, row.record).status, row.status);
  }
}

TEST(RuntimeLineSequential, LinesTable) {
  struct Row {
    const char* name;
    std::string file;
    bool variable;
    std::vector<std::string> records;
    uint8_t last_status;   // the status that ends the reading
  };
  // The record length is 6 throughout. Fixed records are filled up, so "fig" comes back with three
  // blanks. The CR before an LF does not count: "abcdef" with CR LF still fits. "abcdefg" has 7
  // characters and is refused with 0x44 rather than cut, after "pear" was delivered.
  const Row rows[] = {
      {"LF lines, variable", "pear\nfig\n\nkiwi\n", true, {"pear", "fig", "", "kiwi"}, 0x10},
      {"CR LF lines", "pear\r\nfig\r\n", true, {"pear", "fig"}, 0x10},
      {"last line without LF", "pear\nfig", true, {"pear", "fig"}, 0x10},
      {"a CR inside a line stays", "a\rb\n", true, {"a\rb"}, 0x10},
      {"fixed: blanks fill short lines", "pear\nfig\n", false, {"pear  ", "fig   "}, 0x10},
      {"a line of exactly the length", "abcdef\r\n", false, {"abcdef"}, 0x10},
      {"a line too long", "pear\nabcdefg\n", true, {"pear"}, 0x44},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testenv::TempDir dir;
    testenv::write_file(dir.file("l.txt"), row.file);
    RuntimeClient c(DVX_TEST_KLXFRM);
    const Answer in = open_file(c, kSequential, dir.file("l.txt"), input_flags(true, row.variable), 6);
    ASSERT_EQ(in.status, 0);
    std::vector<std::string> got;
    // Declared outside the loop so that the status that ended the reading can be compared below.
    // If 20 reads bring no end, it is still 0 and that comparison fails.
    Answer a;
    for (int i = 0; i < 20; ++i) {
      std::string record;
      a = c.read(in.handle, kSequential, 6, &record);
      if (a.status != 0) break;
      // The length in the answer counts the bytes delivered, filling blanks included: 6 for "pear
      // ".
      EXPECT_EQ(a.length, static_cast<int32_t>(record.size()));
      got.push_back(record);
    }
    EXPECT_EQ(got, row.records);
    EXPECT_EQ(a.status, row.last_status);
  }
}

// The record preview opens every sequential file as record sequential: a
// line-sequential file then reads as its bytes cut into records.
TEST(RuntimeLineSequential, OpenedAsRecordSequential) {
  testenv::TempDir dir;
  testenv::write_file(dir.file("l.txt"), "ab\ncd\nef\n");
  RuntimeClient c(DVX_TEST_KLXFRM);
  // The preview's open: item 16 after the organisation, four flag bytes.
  const Answer fixed = c.send({num(0, 1), num(3, kSequential), num(16, 2), str(6, dir.file("l.txt")),
                               flags(22, std::string("\x00\x09\x08\x00", 4)), num(10, 4)});
  ASSERT_EQ(fixed.status, 0);
  std::string record;
  // The nine bytes are cut into 4, 4 and 1 without regard to the LFs, which appear inside the
  // records as ordinary data.
  EXPECT_EQ(c.read(fixed.handle, kSequential, 4, &record).status, 0);
  EXPECT_EQ(record, "ab\nc");
  EXPECT_EQ(c.read(fixed.handle, kSequential, 4, &record).status, 0);
  EXPECT_EQ(record, "d\nef");
  EXPECT_EQ(c.read(fixed.handle, kSequential, 4, &record).status, 0x44);   // "\n" alone
  // With variable records the first four bytes, 61 62 0A 63, are taken for a length. Lowest byte
  // first that is 0x630A6261, far above 4, so the very first read is refused.
  const Answer variable = open_file(c, kSequential, dir.file("l.txt"), std::string("\x00\x09\x48\x00", 4), 4);
  EXPECT_EQ(c.read(variable.handle, kSequential, 4, &record).status, 0x44);
}

TEST(RuntimeLineSequential, WritesLinesEndingInLf) {
  testenv::TempDir dir;
  RuntimeClient c(DVX_TEST_KLXFRM);
  // An empty record is written as an LF alone, which reads back as an empty line.
  EXPECT_EQ(write_file(c, kSequential, dir.file("o.txt"), output_flags(true, true), 10, {"one", "", "three"}),
            "one\n\nthree\n");
  // The blanks at the end of a fixed record are kept in the file; they are not trimmed before the
  // LF.
  EXPECT_EQ(write_file(c, kSequential, dir.file("f.txt"), output_flags(true, false), 4, {"ab  ", "cdef"}),
            "ab  \ncdef\n");
}

TEST(RuntimeRelative, RoundTripAndHead) {
  testenv::TempDir dir;
  RuntimeClient c(DVX_TEST_KLXFRM);
  const std::string bytes = write_file(c, kRelative, dir.file("r.rel"), output_flags(false, true), 6,
                                       {"one", "", "sixsix"});
  // A head of 32 bytes, then one slot per record: four length bytes and room for the full record
  // length of 6. Three slots make 32 + 3 * 10 = 62 bytes, however short the records are.
  ASSERT_EQ(bytes.size(), 32u + 3 * (4 + 6));
  EXPECT_EQ(bytes.substr(0, 6), std::string("DVXR\x01v", 6));
  // Numbers in the head have their lowest byte first. Offset 8 holds the record length 6, offset
  // 12 the slot size 10, and offset 16, in eight bytes, the number 3, matching the three records
  // written.
  EXPECT_EQ(bytes.substr(8, 4), std::string("\x06\x00\x00\x00", 4));
  EXPECT_EQ(bytes.substr(12, 4), std::string("\x0A\x00\x00\x00", 4));
  EXPECT_EQ(bytes.substr(16, 8), std::string("\x03\x00\x00\x00\x00\x00\x00\x00", 8));
  // The first slot: length 3, the text, then zero bytes up to the record length.
  EXPECT_EQ(bytes.substr(32, 10), std::string("\x03\x00\x00\x00one\x00\x00\x00", 10));
  const Answer in = open_file(c, kRelative, dir.file("r.rel"), input_flags(false, true), 6);
  ASSERT_EQ(in.status, 0);
  uint8_t after = 0;
  // A record of length 0 is a used slot and is returned as an empty record, unlike a slot marked
  // empty.
  EXPECT_EQ(read_all(c, in, kRelative, 6, &after), (std::vector<std::string>{"one", "", "sixsix"}));
  EXPECT_EQ(after, 0x10);
}

TEST(RuntimeRelative, EmptySlotsAreSkipped) {
  testenv::TempDir dir;
  RuntimeClient c(DVX_TEST_KLXFRM);
  std::string bytes = write_file(c, kRelative, dir.file("r.rel"), output_flags(false, false), 2, {"aa", "bb", "cc"});
  // A slot here takes 4 + 2 = 6 bytes, so the second one starts at 32 + 6 = 38. Overwriting its
  // length with FF bytes is enough: the data "bb" stays behind it, yet reading goes from "aa"
  // straight to "cc".
  bytes.replace(32 + 6, 4, "\xFF\xFF\xFF\xFF");   // slot 2 empty
  testenv::write_file(dir.file("r.rel"), bytes);
  const Answer in = open_file(c, kRelative, dir.file("r.rel"), input_flags(false, false), 2);
  uint8_t after = 0;
  EXPECT_EQ(read_all(c, in, kRelative, 2, &after), (std::vector<std::string>{"aa", "cc"}));
}

TEST(RuntimeRelative, OpenMustMatchTheFile) {
  testenv::TempDir dir;
  RuntimeClient c(DVX_TEST_KLXFRM);
  write_file(c, kRelative, dir.file("r.rel"), output_flags(false, false), 8, {"12345678"});
  // At 100 bytes the file is longer than a head, so its refusal below comes from its content and
  // not from being too short.
  testenv::write_file(dir.file("plain.dat"), std::string(100, 'p'));
  struct Row {
    const char* name;
    std::string path;
    std::string flags;
    int length;
    uint8_t status;
  };
  // 0x39 stands for a file that exists but does not fit the open, whether in length, record form
  // or content; a missing file answers 0x35.
  const Row rows[] = {
      {"matching", dir.file("r.rel"), input_flags(false, false), 8, 0x00},
      {"other length", dir.file("r.rel"), input_flags(false, false), 9, 0x39},
      {"variable records", dir.file("r.rel"), input_flags(false, true), 8, 0x39},
      {"not a relative file", dir.file("plain.dat"), input_flags(false, false), 8, 0x39},
      {"missing", dir.file("none.rel"), input_flags(false, false), 8, 0x35},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(open_file(c, kRelative, row.path, row.flags, row.length).status, row.status);
  }
  const Answer out = open_file(c, kRelative, dir.file("w.rel"), output_flags(false, false), 8);
  EXPECT_EQ(c.write(15, out.handle, kRelative, "1234567").status, 0x44);
  EXPECT_EQ(c.write(14, out.handle, kRelative, "12345678").status, 0x30);   // an indexed write
}

// An output replaces an existing file only at its close, through a
// symbolic link when the name is one, and keeps the old file's permissions.
TEST(RuntimeOutputs, ReplaceAtTheCloseThroughLinksKeepingPermissions) {
  testenv::TempDir dir;
  testenv::write_file(dir.file("target.dat"), "old");
  // Mode 0640 differs from the usual 0644 of a new file and from the 0600 of a temporary one, so a
  // replacement that kept its own mode would be noticed.
  ASSERT_EQ(::chmod(dir.file("target.dat").c_str(), 0640), 0);
  // The link's target is a relative name, which is resolved from the folder of the link.
  ASSERT_EQ(::symlink("target.dat", dir.file("link.dat").c_str()), 0);
  RuntimeClient c(DVX_TEST_KLXFRM);
  const Answer out = open_file(c, kSequential, dir.file("link.dat"), output_flags(false, false), 3);
  ASSERT_EQ(out.status, 0);
  ASSERT_EQ(c.write(15, out.handle, kSequential, "new").status, 0);
  // The write has already succeeded, yet the name still shows the old content until the close.
  EXPECT_EQ(testenv::read_file(dir.file("target.dat")), "old");
  ASSERT_EQ(c.close(out.handle, kSequential).status, 0);
  EXPECT_EQ(testenv::read_file(dir.file("target.dat")), "new");
  struct stat st;
  // lstat looks at the link itself and shows that the close did not put a regular file in its
  // place. The stat below looks at the target, and the mask 07777 removes the file type from its
  // mode.
  ASSERT_EQ(::lstat(dir.file("link.dat").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(dir.file("target.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // A folder is no output.
  EXPECT_EQ(open_file(c, kSequential, dir.path(), output_flags(false, false), 3).status, 0x30);
}

}  // namespace
}  // namespace test_runtime_plain
