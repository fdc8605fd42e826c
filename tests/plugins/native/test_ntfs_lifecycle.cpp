// The native plug-in's lifecycle entry points: load (type code, carry-over
// area, separator area), delete (use count), stat (size, missing files,
// folders, wildcards), open (modes, replacing an output) and close (the
// marks an output still needs, standard streams, a second close).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "platform/fileio.h"
#include "plugins/native/ntfs_harness.h"
#include "plugins/native/ntfs_internal.h"

namespace test_ntfs_lifecycle {
namespace {

using namespace ntfs_test;

// Runs the native plug-in's load, delete, stat, open and close steps on a Request, which holds the
// attributes, the status and the file blocks they share. Loading happens inside add_file, which
// raises the use count and hands back the block that the later calls work on. An ordinary file
// goes from state 0 after the load to 1 after kzrfopen and 2 after a close, and a close in any
// other order is refused. Failures are checked as -1 plus the text in req.error(); stale_error
// plants an old text first, so a text left alone can be told from a fresh one.
TEST(NtfsLoad, ReportsTheTypeCodeOnlyAtTheFirstLoad) {
  Request req(RECORD_FORM_FIXED);
  req.add_file("a", OPEN_MODE_READ);
  EXPECT_EQ(req.status.type_code, FS_TYPE_NATIVE);
  EXPECT_EQ(req.status.use_count, 1);
  // The first load already stored FS_TYPE_NATIVE, so writing the same value again would go unseen;
  // 99 makes a second write show.
  req.status.type_code = 99;
  req.add_file("b", OPEN_MODE_READ);
  EXPECT_EQ(req.status.type_code, 99) << "later loads leave the type code alone";
  EXPECT_EQ(req.status.use_count, 2);
}

TEST(NtfsLoad, CarryOverOnlyForTextInputs) {
  Request text(RECORD_FORM_TEXT);
  text.info().record_length = 10;
  FileControlBlock* in = text.add_file("in", OPEN_MODE_READ);
  FileControlBlock* out = text.add_file("out", OPEN_MODE_WRITE);
  // Stops the test on null, because the next two lines read through the pointer.
  ASSERT_NE(in->carry_over, nullptr);
  EXPECT_EQ(in->carry_over->length, 0u);
  EXPECT_EQ(in->carry_over->flag, 0);
  EXPECT_EQ(out->carry_over, nullptr);

  Request fixed(RECORD_FORM_FIXED);
  fixed.info().record_length = 10;
  EXPECT_EQ(fixed.add_file("in", OPEN_MODE_READ)->carry_over, nullptr);
  EXPECT_EQ(fixed.attr.separator, nullptr) << "fixed records get no separator area";
}

TEST(NtfsLoad, SeparatorAreaOnlyWhenNoneIsNamedAndOnlyOnce) {
  Request judged(RECORD_FORM_TEXT);
  judged.add_file("a", OPEN_MODE_READ);
  uint8_t* area = judged.attr.separator;
  ASSERT_NE(area, nullptr);
  // The load only makes room: all eight bytes stay zero because no data has been read to judge a
  // separator from.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(area[i], 0);
  judged.add_file("b", OPEN_MODE_READ);
  // The files of a request share one area. A new one at the second load would lose a separator
  // already judged from the first file.
  EXPECT_EQ(judged.attr.separator, area);

  Request named(RECORD_FORM_TEXT);
  named.given_separator("\n");
  uint8_t* given = named.attr.separator;
  named.add_file("a", OPEN_MODE_READ);
  EXPECT_EQ(named.attr.separator, given);
}

TEST(NtfsDelete, CountsDownAndFailsWhenNothingIsLoaded) {
  Request req(RECORD_FORM_FIXED);
  FileControlBlock* f = req.add_file("a", OPEN_MODE_READ);
  EXPECT_EQ(kzrfdelete(&req.attr, f, &req.status), 0);
  EXPECT_EQ(req.status.use_count, 0);
  // With the count already at 0 the call must fail before lowering it, so the count stays 0
  // instead of dropping below.
  EXPECT_EQ(kzrfdelete(&req.attr, f, &req.status), -1);
  EXPECT_EQ(req.error(), "filesystem is not loaded");
  EXPECT_EQ(req.status.use_count, 0);
}

// One kzrfstat call and its outcome. A plain success compares neither os_error nor text, so the 0
// and "" in those rows are only filler.
struct StatCase {
  const char* name;
  std::string path;     // relative to the temporary folder
  uint32_t mode;
  int result;
  int os_error;         // expected when result is -1 (or the missing output's 2)
  // Set for a missing file and for a missing folder, whether or not the call fails; a folder or a
  // wildcard name is refused with 0 here.
  uint32_t not_found;
  const char* text;     // expected text when result is -1
};

TEST(NtfsStat, Table) {
  testenv::TempDir dir;
  testenv::write_file(dir.file("data.txt"), "0123456789");
  testenv::write_file(dir.file("plain"), "x");
  std::filesystem::create_directory(dir.file("folder"));
  const uint64_t kAllOnes = ~0ull;
  // The mode decides what a missing file means: missing.txt gives os_error 2 and not_found 1 both
  // times, but fails only as input. A missing parent folder fails in both modes with 3, and so
  // does a path whose parent is a plain file. The folder and wildcard rows expect the bare number
  // as their text, not a name.
  const StatCase cases[] = {
      {"existing input", "data.txt", OPEN_MODE_READ, 0, 0, 0, ""},
      {"existing output", "data.txt", OPEN_MODE_WRITE, 0, 0, 0, ""},
      {"missing input", "missing.txt", OPEN_MODE_READ, -1, 2, 1, "IN_FILE_NOT_FOUND"},
      {"missing output is fine", "missing.txt", OPEN_MODE_WRITE, 0, 2, 1, ""},
      {"input in a missing folder", "nodir/x.txt", OPEN_MODE_READ, -1, 3, 1, "IN_PATH_NOT_FOUND"},
      {"output in a missing folder", "nodir/x.txt", OPEN_MODE_WRITE, -1, 3, 1, "OUT_PATH_NOT_FOUND"},
      {"output under a plain file", "plain/x.txt", OPEN_MODE_WRITE, -1, 3, 1, "OUT_PATH_NOT_FOUND"},
      {"folder", "folder", OPEN_MODE_WRITE, -1, 5, 0, "5"},
      {"asterisk", "data*.txt", OPEN_MODE_READ, -1, 123, 0, "123"},
      {"question mark", "data?.txt", OPEN_MODE_WRITE, -1, 123, 0, "123"},
  };
  for (const StatCase& c : cases) {
    SCOPED_TRACE(c.name);
    Request req(RECORD_FORM_TEXT);
    FileControlBlock* f = req.add_file(dir.file(c.path), c.mode);
    req.stale_error();
    EXPECT_EQ(kzrfstat(&req.attr, f, &req.status), c.result);
    // The record must exist after a failed call too; its size is read below for missing files.
    ASSERT_NE(f->stat_record, nullptr);
    EXPECT_EQ(f->not_found, c.not_found);
    if (c.result == -1) {
      EXPECT_EQ(f->os_error, c.os_error);
      EXPECT_EQ(req.error(), c.text);
    } else if (c.not_found) {
      EXPECT_EQ(f->os_error, c.os_error);
      EXPECT_EQ(req.error(), "stale text") << "success writes no text";
    }
    // A missing file reports a size of all ones, even where the call succeeds for an output.
    // Folder and wildcard rows enter neither branch, so their size is left unchecked.
    if (c.not_found) {
      EXPECT_EQ(f->stat_record->file_size, kAllOnes);
    } else if (c.result == 0) {
      EXPECT_EQ(f->stat_record->file_size, 10u);
    }
  }
}

TEST(NtfsStat, SizeBeyondFourGigabytesAndReusedRecord) {
  testenv::TempDir dir;
  const std::string path = dir.file("big");
  testenv::write_file(path, "");
  // 5 << 30 is 2^32 + 2^30, so the high word is 1. A size cut to 32 bits would come back as 2^30,
  // one gigabyte.
  std::filesystem::resize_file(path, 5ull << 30);  // sparse
  Request req(RECORD_FORM_FIXED);
  FileControlBlock* f = req.add_file(path, OPEN_MODE_READ);
  ASSERT_EQ(kzrfstat(&req.attr, f, &req.status), 0);
  FileStatRecord* record = f->stat_record;
  EXPECT_EQ(record->file_size, 5ull << 30);
  EXPECT_EQ(record->file_size >> 32, 1u) << "the high word is not zero";
  EXPECT_EQ(record->reserved_head[1], 0u);
  EXPECT_EQ(record->reserved_tail[0], 0u);
  ASSERT_EQ(kzrfstat(&req.attr, f, &req.status), 0);
  EXPECT_EQ(f->stat_record, record) << "an existing record is reused";
}

TEST(NtfsOpen, ModesAndFailures) {
  testenv::TempDir dir;
  testenv::write_file(dir.file("old.txt"), "old contents");
  std::filesystem::create_directory(dir.file("folder"));
  {
    Request req(RECORD_FORM_TEXT);
    // The load accepts the unknown mode; it is the open that refuses it, leaving the state at 0.
    FileControlBlock* f = req.add_file(dir.file("x"), 'a');
    EXPECT_EQ(kzrfopen(&req.attr, &req.group, f, &req.status), -1);
    EXPECT_EQ(req.error(), "Invalid openmode");
    EXPECT_EQ(f->state, 0);
  }
  {
    Request req(RECORD_FORM_TEXT);
    FileControlBlock* f = req.add_file(dir.file("old.txt"), OPEN_MODE_WRITE);
    ASSERT_EQ(kzrfopen(&req.attr, &req.group, f, &req.status), 0);
    EXPECT_EQ(f->state, 1);
    EXPECT_EQ(kzrfclose(&req.attr, f, &req.status, &req.group.info), 0);
    // Nothing was written in between, so an empty file shows both that the open dropped the old 12
    // bytes and that the close added no mark.
    EXPECT_EQ(testenv::read_file(dir.file("old.txt")), "") << "an existing output is replaced";
  }
  // The mode picks the prefix of the text: the same folder gives IN_ACCESS_DENIED as input and
  // OUT_ACCESS_DENIED as output, where kzrfstat reports just "5".
  struct Failure {
    const char* name;
    std::string path;
    uint32_t mode;
    const char* text;
  } failures[] = {
      {"missing input", dir.file("missing"), OPEN_MODE_READ, "IN_FILE_NOT_FOUND"},
      {"output in a missing folder", dir.file("nodir/x"), OPEN_MODE_WRITE, "OUT_PATH_NOT_FOUND"},
      {"folder as input", dir.file("folder"), OPEN_MODE_READ, "IN_ACCESS_DENIED"},
      {"folder as output", dir.file("folder"), OPEN_MODE_WRITE, "OUT_ACCESS_DENIED"},
  };
  for (const Failure& c : failures) {
    SCOPED_TRACE(c.name);
    Request req(RECORD_FORM_TEXT);
    FileControlBlock* f = req.add_file(c.path, c.mode);
    EXPECT_EQ(kzrfopen(&req.attr, &req.group, f, &req.status), -1);
    EXPECT_EQ(req.error(), c.text);
    EXPECT_EQ(f->state, 0);
  }
}

// One close of a freshly opened output. The file bytes are compared only when result is 0, the
// text only when it is -1.
struct CloseCase {
  const char* name;
  uint8_t code_set;
  uint8_t bom_kind;
  uint8_t eof_met;
  uint8_t flags;
  bool ucs2_close;
  int result;
  Bytes file;            // bytes of the output after the close
  const char* text;      // text when result is -1
};

TEST(NtfsClose, MarksOfAnOutputThatReceivedNoRecord) {
  // The byte-order mark comes first, then the end mark, which needs eof_met 1 and no
  // OUTPUT_FLAG_NO_EOF_MARK. The end mark is one byte 1A in byte text and a whole code unit in
  // UTF-16, 1A 00 or 00 1A. Each close function refuses a mark kind that belongs to the other.
  const CloseCase cases[] = {
      {"UTF-8 mark and end mark", CODESET_UTF8, BOM_UTF8, 1, 0, false, 0, raw({0xEF, 0xBB, 0xBF, 0x1A}), ""},
      {"flag 4: no end mark", CODESET_UTF8, BOM_UTF8, 1, OUTPUT_FLAG_NO_EOF_MARK, false, 0,
       raw({0xEF, 0xBB, 0xBF}), ""},
      {"no input mark met", CODESET_UTF8, BOM_UTF8, 0, 0, false, 0, raw({0xEF, 0xBB, 0xBF}), ""},
      {"nothing pending", CODESET_ASCII, BOM_NONE, 1, 0, false, 0, raw({0x1A}), ""},
      {"byte close refuses FF FE", CODESET_ASCII, BOM_UCS2_LE, 0, 0, false, -1, "",
       "invalid out-bom-flag"},
      {"UTF-16 LE", CODESET_UCS2_LE, BOM_UCS2_LE, 1, 0, true, 0, raw({0xFF, 0xFE, 0x1A, 0x00}), ""},
      {"UTF-16 BE", CODESET_UCS2_BE, BOM_UCS2_BE, 1, 0, true, 0, raw({0xFE, 0xFF, 0x00, 0x1A}), ""},
      {"UTF-16 close refuses kind 4", CODESET_UCS2_BE, BOM_UTF8, 1, 0, true, -1, "",
       "invalid out-bom-flag"},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir dir;
    Request req(RECORD_FORM_TEXT, c.code_set);
    req.given_separator("\n");
    req.attr.eof_mark_met = c.eof_met;
    req.info().output_flags = c.flags;
    FileControlBlock* f = req.add_file(dir.file("out"), OPEN_MODE_WRITE);
    ASSERT_EQ(kzrfopen(&req.attr, &req.group, f, &req.status), 0);
    // No record is written between open and close, so this mark is still owed when the close runs,
    // and the close has to write it.
    f->output_bom_kind = c.bom_kind;
    const int result = c.ucs2_close ? kzrfclose_ucs2(&req.attr, f, &req.status, &req.info())
                                    : kzrfclose(&req.attr, f, &req.status, &req.info());
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(f->state, 2) << "marked closed before anything is written";
    if (result == 0) {
      EXPECT_EQ(testenv::read_file(dir.file("out")), c.file);
      EXPECT_EQ(f->output_bom_kind, BOM_NONE);
      // In the first row the file ends up with four bytes, EF BB BF 1A, but bytes_written is 3; in
      // the UTF-16 rows it is 2 of 4.
      const uint64_t mark = c.bom_kind == BOM_UTF8 ? 3 : c.bom_kind != BOM_NONE ? 2 : 0;
      EXPECT_EQ(f->bytes_written, mark) << "the mark counts, the end mark does not";
    } else {
      EXPECT_EQ(req.error(), c.text);
      // Closing the handle again must fail, which proves it was released. Nothing may open a
      // descriptor in between: it could get the same number and make this call succeed.
      EXPECT_NE(file_close(f->handle), 0) << "the failed close let the descriptor go";
    }
  }
}

TEST(NtfsClose, SecondCloseFailsWithAFreshText) {
  testenv::TempDir dir;
  Request req(RECORD_FORM_FIXED);
  FileControlBlock* f = req.add_file(dir.file("out"), OPEN_MODE_WRITE);
  ASSERT_EQ(kzrfopen(&req.attr, &req.group, f, &req.status), 0);
  ASSERT_EQ(kzrfclose(&req.attr, f, &req.status, &req.info()), 0);
  req.stale_error();
  EXPECT_EQ(kzrfclose(&req.attr, f, &req.status, &req.info()), -1);
  EXPECT_EQ(req.error(), "file is not open");
  // Never opened.
  FileControlBlock* g = req.add_file(dir.file("other"), OPEN_MODE_READ);
  // A block that was loaded but not opened is refused like a closed one; a block with std_stream
  // set is the exception, as the next test shows.
  EXPECT_EQ(kzrfclose(&req.attr, g, &req.status, &req.info()), -1);
}

TEST(NtfsClose, StandardStreamsStayOpen) {
  testenv::TempDir dir;
  const std::string path = dir.file("stdout");
  // An ordinary file stands in for both streams, hence O_RDWR. The test owns the descriptor and
  // closes it itself at the end.
  const int fd = file_open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  {
    Request req(RECORD_FORM_TEXT, CODESET_UTF8);
    req.given_separator("\n");
    req.attr.eof_mark_met = 1;
    FileControlBlock* out = req.add_file("", OPEN_MODE_WRITE);
    // These fields are filled in by hand in place of kzrfopen, so the state is still 0 when the
    // close is called, and the close must succeed all the same.
    out->std_stream = STD_STREAM_OUTPUT;
    out->handle = fd;
    out->output_bom_kind = BOM_UTF8;
    EXPECT_EQ(kzrfclose(&req.attr, out, &req.status, &req.info()), 0);
    EXPECT_EQ(out->state, 0) << "a standard stream keeps its state";
    EXPECT_EQ(file_write(fd, "!", 1), 1) << "the handle is still open";

    FileControlBlock* in = req.add_file("", OPEN_MODE_READ);
    in->std_stream = STD_STREAM_INPUT;
    in->handle = fd;
    // eof_mark_met is still 1 here, yet closing an input must write nothing: the final comparison
    // expects no byte after the "!".
    EXPECT_EQ(kzrfclose(&req.attr, in, &req.status, &req.info()), 0);
  }
  file_close(fd);
  EXPECT_EQ(testenv::read_file(path), raw({0xEF, 0xBB, 0xBF, 0x1A}) + "!");
}

}  // namespace
}  // namespace test_ntfs_lifecycle
