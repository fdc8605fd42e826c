// Writing native files: fixed and text records written byte for byte,
// record-count and size limits (with the room kept for the end-of-file
// mark, 2 bytes in UTF-16), byte-order marks in front of the first
// records, separators found in whole UTF-16 units, and write failures.
#include <gtest/gtest.h>

#include <cerrno>

#include "plugins/native/fake_disk.h"
#include "plugins/native/ntfs_harness.h"

namespace test_ntfs_write {
namespace {

using namespace ntfs_test;

// True for either byte order. close_output relies on it to pick the close that matches the
// request's code set.
bool is_ucs2(uint8_t code_set) { return code_set == CODESET_UCS2_LE || code_set == CODESET_UCS2_BE; }

// Adds an output to the request and opens it with the request's own attr, group and status. A
// failed open is reported with the request's error text but doesn't stop the test, because
// EXPECT_EQ carries on and the block is returned regardless.
FileControlBlock* open_output(Request& req, const std::string& path, size_t capacity) {
  FileControlBlock* f = req.add_file(path, OPEN_MODE_WRITE, capacity);
  EXPECT_EQ(kzrfopen(&req.attr, &req.group, f, &req.status), 0) << req.error();
  return f;
}

// The UCS-2 code sets have a close of their own, so the choice follows attr.code_set. The tests
// read the file after this call, since the end mark is expected in it by then.
int close_output(Request& req, FileControlBlock* f) {
  return is_ucs2(req.attr.code_set) ? kzrfclose_ucs2(&req.attr, f, &req.status, &req.info())
                                    : kzrfclose(&req.attr, f, &req.status, &req.info());
}

// Builds numbered records so that a lost, repeated or misplaced one shows up in the file
// comparison. A start other than 0 tells a second block from the first: fixed_records(3, 5) gives
// "record-5.." to "record-7..". Numbers must stay below 10, or the records no longer match the
// record_length of 10 used by the tests.
Bytes fixed_records(int count, int first = 0) {
  Bytes out;
  for (int i = first; i < first + count; ++i) out += "record-" + std::to_string(i) + std::string(2, '.');
  return out;  // 10 bytes each for i < 10
}

// One block written under a pair of limits, where 0 means no limit. With a size limit of 25 and
// five 10-byte records, two fit (20 bytes) and a third would make 30, so the result is 20, the
// flag is 1 and 3 records stay in the count.
struct FixedCase {
  const char* name;
  uint64_t record_limit;
  uint64_t size_limit;
  int records;          // in the block
  // Bytes taken from the block, or -3 when not even the first record fits under the size limit. In
  // that case the flag stays 0 and the record count stays as loaded.
  int result;
  int written;          // records in the file
  // Also 1 when the last record of the block exactly meets the record limit, although nothing is
  // left over then.
  uint8_t limit_reached;
  uint32_t count_after; // RunBlockDescriptor.record_count afterwards
  // Stays 0 in the row without limits even though five records are written: the totals are kept
  // when a limit is set. The byte total is checked as ten times this value.
  uint64_t records_total;
};

TEST(NtfsWriteFixed, LimitsTable) {
  const FixedCase cases[] = {
      {"no limits", 0, 0, 5, 50, 5, 0, 0, 0},
      {"size limit 25", 0, 25, 5, 20, 2, 1, 3, 2},
      {"size limit below one record", 0, 5, 5, -3, 0, 0, 5, 0},
      {"record limit 3", 3, 0, 5, 30, 3, 1, 2, 3},
      {"record limit met at the block's end", 5, 0, 5, 50, 5, 1, 0, 5},
      {"both limits, the smaller wins", 4, 25, 5, 20, 2, 1, 3, 2},
      {"limits not reached", 10, 100, 5, 50, 5, 0, 0, 5},
  };
  for (const FixedCase& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir dir;
    Request req(RECORD_FORM_FIXED);
    req.info().record_length = 10;
    req.info().record_limit = c.record_limit;
    req.info().size_limit = c.size_limit;
    FileControlBlock* f = open_output(req, dir.file("out"), 256);
    Block& block = req.block_of(f);
    block.load(fixed_records(c.records), static_cast<uint32_t>(c.records));
    // Kept so that the write can be shown to leave data_start alone, even when it takes just part
    // of the block. Progress is reported through the result and record_count instead.
    uint8_t* start = block.desc.data_start;
    EXPECT_EQ(kzrfwritef(&req.attr, &req.info(), f, &req.status), c.result);
    EXPECT_EQ(f->limit_reached, c.limit_reached);
    EXPECT_EQ(block.desc.record_count, c.count_after);
    EXPECT_EQ(block.desc.data_start, start) << "the data start is the engine's";
    EXPECT_EQ(f->records_written, c.records_total);
    EXPECT_EQ(f->bytes_written, c.records_total * 10);
    ASSERT_EQ(close_output(req, f), 0);
    EXPECT_EQ(testenv::read_file(dir.file("out")), fixed_records(c.written));
  }
}

// A second block offered to a full file: five records meet the limit of 5, and the next three are
// refused with result 0, not an error. Their count stays at 3 and the file keeps its first 50
// bytes.
TEST(NtfsWriteFixed, AFileAtItsLimitTakesNothingMore) {
  testenv::TempDir dir;
  Request req(RECORD_FORM_FIXED);
  req.info().record_length = 10;
  req.info().record_limit = 5;
  FileControlBlock* f = open_output(req, dir.file("out"), 256);
  Block& block = req.block_of(f);
  block.load(fixed_records(5), 5);
  EXPECT_EQ(kzrfwritef(&req.attr, &req.info(), f, &req.status), 50);
  f->limit_reached = 0;  // as the engine finds it after the first block
  // Numbered 5 to 7, so any of these records reaching the file would differ from the expected
  // content.
  block.load(fixed_records(3, 5), 3);
  EXPECT_EQ(kzrfwritef(&req.attr, &req.info(), f, &req.status), 0);
  EXPECT_EQ(f->limit_reached, 1) << "the flag is raised again and sends the engine on";
  EXPECT_EQ(block.desc.record_count, 3u);
  ASSERT_EQ(close_output(req, f), 0);
  EXPECT_EQ(testenv::read_file(dir.file("out")), fixed_records(5));
}

// One text block with its separator, marks and limits, and the state expected after one write and
// the close. The result counts record bytes with their separators, but neither the byte-order mark
// nor the end mark: "x\r\n" with both marks gives 3, while the file holds 7 bytes.
struct TextCase {
  const char* name;
  uint8_t code_set;
  Bytes separator;       // the request's separator
  // When present it ends the records in place of the request's separator. With "\n" here and
  // "\r\n" in the request, "a\nb\nc\n" still splits into three records.
  Bytes own;             // the output's own delimiter, or ""
  uint8_t bom;           // FileControlBlock.output_bom_kind
  uint8_t eof_met;       // PluginAttributes.eof_mark_met
  // OUTPUT_FLAG_NO_EOF_MARK overrides eof_met: no mark is written and no room is kept for it, so a
  // limit of 10 takes two 5-byte records instead of one.
  uint8_t flags;         // RecordInfo.output_flags
  uint64_t record_limit;
  // Covers the whole file, marks included. In UTF-8 a limit of 8 holds the 3-byte mark and one
  // 5-byte record. In UTF-16 the end mark takes 2 bytes, so with 6-byte records a limit of 13
  // leaves 11 and takes one record, while 14 leaves 12 and takes two.
  uint64_t size_limit;
  // Stands for earlier writes. With 2 here and a record limit of 2, the call takes nothing,
  // returns 0 and raises the flag.
  uint64_t records_before;  // FileControlBlock.records_written at the call
  Bytes block;
  uint32_t records;      // in the block
  int result;
  // In the row returning -3 the file still holds the byte-order mark: the mark goes out although
  // the first record doesn't fit behind it.
  Bytes file;            // after the close
  uint8_t limit_reached;
  uint32_t count_after;
};

TEST(NtfsWriteText, Table) {
  const uint8_t LE = CODESET_UCS2_LE;
  const uint8_t BE = CODESET_UCS2_BE;
  const uint8_t U8 = CODESET_UTF8;
  const Bytes crlf = "\r\n";
  const Bytes three = "abc\r\ndef\r\nghi\r\n";
  const Bytes utf8_mark = raw({0xEF, 0xBB, 0xBF});
  const Bytes le_line = utf16("A\r\n", LE);  // 6 bytes
  const Bytes le_lf = raw({0x0A, 0});
  // The row on whole units holds the bytes 41 0A, 00 42, 0A 00, 41 00, 0A 00. The separator 0A 00
  // also appears at offset 1, across two units, and must not match there. The first real one is
  // the third unit, so the first record is 6 bytes long; a search byte by byte would have cut it
  // at 3.
  const TextCase cases[] = {
      {"no limits", CODESET_ASCII, crlf, "", 0, 0, 0, 0, 0, 0, three, 3, 15, three, 0, 0},
      {"size limit 10", CODESET_ASCII, crlf, "", 0, 0, 0, 0, 10, 0, three, 3, 10, "abc\r\ndef\r\n", 1, 1},
      {"size limit 10 less the end mark's byte", CODESET_ASCII, crlf, "", 0, 1, 0, 0, 10, 0, three, 3, 5,
       "abc\r\n\x1A", 1, 2},
      {"no end mark wanted: nothing kept free", CODESET_ASCII, crlf, "", 0, 1, OUTPUT_FLAG_NO_EOF_MARK, 0,
       10, 0, three, 3, 10, "abc\r\ndef\r\n", 1, 1},
      {"UTF-8 mark counts toward the size", U8, crlf, "", BOM_UTF8, 0, 0, 0, 8, 0, three, 3, 5,
       utf8_mark + "abc\r\n", 1, 2},
      {"first record alone too large", U8, crlf, "", BOM_UTF8, 0, 0, 0, 4, 0, three, 3, -3, utf8_mark, 0,
       3},
      {"empty records count", CODESET_ASCII, crlf, "", 0, 0, 0, 2, 0, 0, "a\r\n\r\nb\r\n", 3, 5,
       "a\r\n\r\n", 1, 1},
      {"file already at its record limit", CODESET_ASCII, crlf, "", 0, 0, 0, 2, 0, 2, three, 3, 0, "", 1,
       3},
      {"record limit met at the block's end", CODESET_ASCII, crlf, "", 0, 0, 0, 3, 0, 0, three, 3, 15,
       three, 1, 0},
      {"the output's own delimiter ends records", CODESET_ASCII, crlf, "\n", 0, 0, 0, 2, 0, 0, "a\nb\nc\n",
       3, 4, "a\nb\n", 1, 1},
      {"UTF-8 mark and end mark without limits", U8, crlf, "", BOM_UTF8, 1, 0, 0, 0, 0, "x\r\n", 1, 3,
       utf8_mark + "x\r\n\x1A", 0, 0},
      {"UTF-16 keeps 2 bytes for its end mark", LE, utf16("\r\n", LE), "", 0, 1, 0, 0, 13, 0,
       le_line + le_line + le_line, 3, 6, le_line + raw({0x1A, 0}), 1, 2},
      {"UTF-16 file ends exactly at its limit", LE, utf16("\r\n", LE), "", 0, 1, 0, 0, 14, 0,
       le_line + le_line + le_line, 3, 12, le_line + le_line + raw({0x1A, 0}), 1, 1},
      {"UTF-16 separator only in whole units", LE, le_lf, "", 0, 0, 0, 1, 0, 0,
       raw({0x41, 0x0A, 0, 0x42, 0x0A, 0, 0x41, 0, 0x0A, 0}), 2, 6, raw({0x41, 0x0A, 0, 0x42, 0x0A, 0}),
       1, 1},
      {"UTF-16 big endian with marks", BE, utf16("\n", BE), "", BOM_UCS2_BE, 1, 0, 0, 0, 0,
       utf16("A\n", BE), 1, 4, raw({0xFE, 0xFF}) + utf16("A\n", BE) + raw({0, 0x1A}), 0, 0},
      {"UTF-16 little endian mark", LE, le_lf, "", BOM_UCS2_LE, 0, 0, 0, 0, 0, utf16("A\n", LE), 1, 4,
       raw({0xFF, 0xFE}) + utf16("A\n", LE), 0, 0},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir dir;
    Request req(RECORD_FORM_TEXT, c.code_set);
    req.given_separator(c.separator);
    req.attr.eof_mark_met = c.eof_met;
    req.info().output_flags = c.flags;
    req.info().record_length = 80;
    req.info().record_limit = c.record_limit;
    req.info().size_limit = c.size_limit;
    // Left unset for an empty value, so that the request's separator applies. The pointer refers
    // to the table's own string, which outlives the write and the close.
    if (!c.own.empty()) {
      req.info().delimiter = reinterpret_cast<const uint8_t*>(c.own.data());
      req.info().delimiter_length = static_cast<uint32_t>(c.own.size());
    }
    FileControlBlock* f = open_output(req, dir.file("out"), 256);
    // Set between the open and the first write, because the write that puts the mark out also
    // resets this field to 0.
    f->output_bom_kind = c.bom;
    f->records_written = c.records_before;
    Block& block = req.block_of(f);
    block.load(c.block, c.records);
    EXPECT_EQ(kzrfwritev(&req.attr, &req.info(), f, &req.status), c.result);
    EXPECT_EQ(f->limit_reached, c.limit_reached);
    EXPECT_EQ(block.desc.record_count, c.count_after);
    if (c.bom != 0) {
      EXPECT_EQ(f->output_bom_kind, 0) << "the mark went out with the first write";
    }
    ASSERT_EQ(close_output(req, f), 0) << req.error();
    const Bytes file = testenv::read_file(dir.file("out"));
    EXPECT_EQ(file, c.file);
    // Checked on the closed file, so that room wrongly given to records instead of the end mark
    // would show as a file over its limit.
    if (c.size_limit != 0 && c.result > 0) {
      EXPECT_LE(file.size(), c.size_limit) << "end mark included";
    }
  }
}

// The record limit of 100 is never reached; it is there to have the totals kept. The two results,
// 5 and 4, leave out the mark, while bytes_written includes it once: 3 + 5 + 4 = 12. The second
// write must not put out another mark.
TEST(NtfsWriteText, TotalsGrowOnlyUnderALimitAndIncludeTheMark) {
  testenv::TempDir dir;
  Request req(RECORD_FORM_TEXT, CODESET_UTF8);
  req.given_separator("\n");
  req.info().record_limit = 100;
  FileControlBlock* f = open_output(req, dir.file("out"), 64);
  f->output_bom_kind = BOM_UTF8;
  Block& block = req.block_of(f);
  block.load("a\nbb\n", 2);
  EXPECT_EQ(kzrfwritev(&req.attr, &req.info(), f, &req.status), 5);
  block.load("ccc\n", 1);
  EXPECT_EQ(kzrfwritev(&req.attr, &req.info(), f, &req.status), 4);
  EXPECT_EQ(f->records_written, 3u);
  EXPECT_EQ(f->bytes_written, 12u) << "3 mark bytes and 9 record bytes";
  EXPECT_EQ(block.desc.record_count, 0u);
  ASSERT_EQ(close_output(req, f), 0);
  EXPECT_EQ(testenv::read_file(dir.file("out")), raw({0xEF, 0xBB, 0xBF}) + "a\nbb\nccc\n");
}

// A mark kind outside the known ones fails the write with -1 and a message, rather than writing
// records without a mark.
TEST(NtfsWriteText, UnknownMarkKind) {
  testenv::TempDir dir;
  Request req(RECORD_FORM_TEXT);
  req.given_separator("\n");
  FileControlBlock* f = open_output(req, dir.file("out"), 64);
  f->output_bom_kind = 3;
  req.block_of(f).load("a\n", 1);
  EXPECT_EQ(kzrfwritev(&req.attr, &req.info(), f, &req.status), -1);
  EXPECT_EQ(req.error(), "invalid out-bom-flag");
  // The refused write leaves the file open, so the test closes the handle directly.
  file_close(f->handle);
}

// The fake disk refuses requests above 25 bytes. The 50-byte request fails, half of it is 25, and
// that is cut to two whole records, 20 bytes. The rest follows as 20 and 10, and the caller still
// sees a single result of 50.
TEST(NtfsWriteFaults, MemoryShortageHalvesToWholeRecords) {
  testenv::TempDir dir;
  ScopedFakeDisk fake;
  fake.disk.nomem_above = 25;
  Request req(RECORD_FORM_FIXED);
  req.info().record_length = 10;
  FileControlBlock* f = open_output(req, dir.file("out"), 256);
  req.block_of(f).load(fixed_records(5), 5);
  EXPECT_EQ(kzrfwritef(&req.attr, &req.info(), f, &req.status), 50);
  EXPECT_EQ(fake.disk.write_requests, (std::vector<size_t>{50, 20, 20, 10}));
  ASSERT_EQ(close_output(req, f), 0);
  EXPECT_EQ(testenv::read_file(dir.file("out")), fixed_records(5));
}

// One error number forced on the writes, with the error text the request must carry afterwards.
struct WriteFault {
  const char* name;
  uint8_t form;
  int err;
  const char* text;
};

TEST(NtfsWriteFaults, FailuresAreNamed) {
  const WriteFault faults[] = {
      {"memory shortage persists, fixed", RECORD_FORM_FIXED, ENOMEM, "WRITEFILE"},
      {"memory shortage persists, text", RECORD_FORM_TEXT, ENOMEM, "WRITEFILE"},
      {"device error", RECORD_FORM_FIXED, EIO, "IO_DEVICE"},
      {"read-only volume", RECORD_FORM_TEXT, EROFS, "WRITE_PROTECT"},
      {"full disk without division", RECORD_FORM_FIXED, ENOSPC, "DISK_FULL"},
      {"full disk without division, text", RECORD_FORM_TEXT, ENOSPC, "DISK_FULL"},
  };
  for (const WriteFault& c : faults) {
    SCOPED_TRACE(c.name);
    testenv::TempDir dir;
    ScopedFakeDisk fake;
    Request req(c.form);
    req.given_separator("\n");
    req.info().record_length = 10;
    FileControlBlock* f = open_output(req, dir.file("out"), 256);
    req.block_of(f).load(c.form == RECORD_FORM_FIXED ? fixed_records(5) : Bytes("a\nb\n"), 5);
    // Set after the open, so that the open succeeds and the fault meets the write. It applies
    // whatever the request's size, so for ENOMEM smaller pieces don't help and the write ends in
    // -1.
    fake.disk.write_errno = c.err;
    req.stale_error();
    // Both writers have the same signature, so the checks below serve either record form.
    const KzrfWriteProc write = c.form == RECORD_FORM_FIXED ? kzrfwritef : kzrfwritev;
    EXPECT_EQ(write(&req.attr, &req.info(), f, &req.status), -1);
    EXPECT_EQ(req.error(), c.text);
    // A full disk is remembered in the control block: the first write fails with -1, and the next
    // returns 0 although the fault is still set.
    if (c.err == ENOSPC) {
      EXPECT_EQ(f->disk_full, 1);
      EXPECT_EQ(write(&req.attr, &req.info(), f, &req.status), 0) << "a full file takes nothing more";
    }
    // The fault is lifted first, since the close is expected to succeed even after a failed write.
    fake.disk.write_errno = 0;
    EXPECT_EQ(close_output(req, f), 0);
  }
}

}  // namespace
}  // namespace test_ntfs_write
