// Reading native files: fixed records, byte text (ANSI, UTF-8) and UTF-16
// text, each read to its end through the entry point and compared byte for
// byte: separators judged and given, byte-order marks, the end-of-file
// mark, a last line without separator, lines carried across blocks,
// standard input, and read failures.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>

#include "plugins/native/fake_disk.h"
#include "plugins/native/ntfs_harness.h"

namespace test_ntfs_read {
namespace {

using namespace ntfs_test;

// Reads input files to their end and compares what arrives byte for byte. A test writes a file,
// sets the record length and end-mark option on a Request, opens the file through open_input and
// calls a reader, directly or through read_to_end, until it answers 0 for the end or -1 for a
// failure. The text tables share run_text_cases, which takes the byte or the UTF-16 reader as a
// parameter. A judged separator and eof_mark_met belong to the Request and so outlast a single
// file, while the byte-order mark fields belong to the file block. open_input records a failed
// open but still returns the block.
FileControlBlock* open_input(Request& req, const std::string& path, size_t capacity) {
  FileControlBlock* f = req.add_file(path, OPEN_MODE_READ, capacity);
  EXPECT_EQ(kzrfopen(&req.attr, &req.group, f, &req.status), 0) << req.error();
  return f;
}

TEST(NtfsReadFixed, WholeRecordsPerBlockThenEnd) {
  testenv::TempDir dir;
  testenv::write_file(dir.file("in"), "0123456789abcdefghijABCDEFGHIJ");
  Request req(RECORD_FORM_FIXED);
  req.info().record_length = 10;
  FileControlBlock* f = open_input(req, dir.file("in"), 20);
  // A reference, so the checks below see what each later call stores in the descriptor.
  RunBlockDescriptor& b = req.block_of(f).desc;
  // The answer counts bytes, not records: 30 bytes through a block of 20 come as 20, then 10, then
  // 0.
  EXPECT_EQ(kzrfreadf(&req.attr, &req.info(), f, &req.status), 20);
  EXPECT_EQ(b.record_count, 2u);
  EXPECT_EQ(req.block_of(f).data(), "0123456789abcdefghij");
  EXPECT_EQ(kzrfreadf(&req.attr, &req.info(), f, &req.status), 10);
  EXPECT_EQ(b.record_count, 1u);
  EXPECT_EQ(req.block_of(f).data(), "ABCDEFGHIJ");
  // A value no read here could produce, so the 0 checked below must have been stored by the last
  // call.
  b.record_count = 77;
  EXPECT_EQ(kzrfreadf(&req.attr, &req.info(), f, &req.status), 0);
  EXPECT_EQ(b.record_count, 0u) << "the copy function relies on a count of 0 at the end";
  EXPECT_EQ(b.data_end, b.data_start);
  EXPECT_EQ(kzrfclose(&req.attr, f, &req.status, &req.info()), 0);
}

TEST(NtfsReadFixed, SizeNotAWholeNumberOfRecordsAndEmptyFile) {
  testenv::TempDir dir;
  // 95 bytes are nine records of 10 and a rest of 5. The block of 100 takes in the whole file, and
  // the call fails instead of delivering the nine whole records.
  testenv::write_file(dir.file("odd"), std::string(95, 'x'));
  testenv::write_file(dir.file("empty"), "");
  Request req(RECORD_FORM_FIXED);
  req.info().record_length = 10;
  FileControlBlock* odd = open_input(req, dir.file("odd"), 100);
  EXPECT_EQ(kzrfreadf(&req.attr, &req.info(), odd, &req.status), -1);
  EXPECT_EQ(req.error(), "record-length is not fixed");
  FileControlBlock* empty = open_input(req, dir.file("empty"), 100);
  EXPECT_EQ(kzrfreadf(&req.attr, &req.info(), empty, &req.status), 0);
}

// One file read to its end. Chunks, eof_met and the last answer are compared in every row, the
// separator only when last is 0 and the text only when it is -1. Chunks delivered before a failure
// still count.
struct TextCase {
  const char* name;
  Bytes file;
  Bytes given;               // separator named by the request; "" judged from the data
  uint8_t eof_option;        // RecordInfo.eof_mark_option
  uint8_t bom_kind;          // FileControlBlock.input_bom_kind
  uint32_t record_length;    // longest record with its separator
  size_t block;              // I/O block capacity
  std::vector<Bytes> chunks; // what each call delivers
  int last;                  // the answer that ends the reading: 0 or -1
  Bytes separator;           // the request's separator afterwards
  uint8_t eof_met;           // PluginAttributes.eof_mark_met afterwards
  uint8_t bom_found;         // FileControlBlock.input_bom_found afterwards
  const char* text;          // error text when last is -1
};

void run_text_cases(const std::vector<TextCase>& cases, uint8_t code_set, KzrfReadProc read) {
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir dir;
    testenv::write_file(dir.file("in"), c.file);
    Request req(RECORD_FORM_TEXT, code_set);
    if (!c.given.empty()) req.given_separator(c.given);
    req.info().record_length = c.record_length;
    req.info().eof_mark_option = c.eof_option;
    FileControlBlock* f = open_input(req, dir.file("in"), c.block);
    // Set after the open and before the first read, because the reader uses it up: it looks for
    // the mark at the start of the file and then resets the kind.
    f->input_bom_kind = c.bom_kind;
    req.stale_error();
    const ReadOutcome got = read_to_end(req, f, read);
    EXPECT_EQ(got.chunks, c.chunks);
    EXPECT_EQ(got.last, c.last);
    if (c.last == 0) {
      EXPECT_EQ(req.separator(), c.separator);
    } else {
      EXPECT_EQ(req.error(), c.text);
    }
    EXPECT_EQ(req.attr.eof_mark_met, c.eof_met);
    // Kind 0 asks for no mark and kind 3 is refused, so neither has a search result to check. For
    // the others the kind must be cleared even when no mark was found, or a later block could be
    // searched again.
    if (c.bom_kind == BOM_UTF8 || c.bom_kind == BOM_UCS2_LE || c.bom_kind == BOM_UCS2_BE) {
      EXPECT_EQ(f->input_bom_found, c.bom_found);
      EXPECT_EQ(f->input_bom_kind, BOM_NONE);
    }
    kzrfclose(&req.attr, f, &req.status, &req.info());
  }
}

// Without a named separator the first line end in the data decides for the whole file. In
// "a\rb\r\n" that is a lone CR, so the LF left at the end becomes a last line of its own and gets
// a CR appended. Data with no line end falls back to CR LF if there is room: "abc" plus 2 is 5 and
// fits a record length of 5, while "abcdefgh" plus 2 is 10 and does not fit 9.
TEST(NtfsReadText, ByteTextTable) {
  const Bytes crlf = "\r\n";
  // Twice the record length of 100 used with it. The limit applies to a line that must be kept for
  // the next call, so the unfinished line fails, and the short line before it is not delivered
  // either. The same line complete inside the block passes.
  const Bytes long_line(200, 'x');
  // An unfinished last line arrives in a call of its own with the separator added. With a block of
  // 8, "aaa\nbbbb\ncc\n" first delivers "aaa\n" and keeps "bbbb"; the remaining four bytes then
  // complete "bbbb\ncc\n". Some literals are split, as in "\x1A" "abc\n", because a hex escape
  // takes in all hex digits that follow it.
  const std::vector<TextCase> cases = {
      {"CR LF judged, last line without separator", "a\r\nbb\r\ncc", "", 1, 0, 80, 256,
       {"a\r\nbb\r\n", "cc\r\n"}, 0, crlf, 0, 0, ""},
      {"LF judged", "x\ny\n", "", 1, 0, 80, 256, {"x\ny\n"}, 0, "\n", 0, 0, ""},
      {"CR alone judged", "x\ry\r", "", 1, 0, 80, 256, {"x\ry\r"}, 0, "\r", 0, 0, ""},
      {"a first lone CR decides for CR LF data too", "a\rb\r\n", "", 1, 0, 80, 256,
       {"a\rb\r", "\n\r"}, 0, "\r", 0, 0, ""},
      {"given separator is not judged", "x\ny\r\nz", crlf, 1, 0, 80, 256, {"x\ny\r\n", "z\r\n"}, 0,
       crlf, 0, 0, ""},
      {"no separator in the data, room to append", "abc", "", 1, 0, 5, 256, {"abc\r\n"}, 0, crlf, 0,
       0, ""},
      {"no separator and no room", "abcdefgh", "", 1, 0, 9, 256, {}, -1, "", 0, 0,
       "not found line-delimiter"},
      {"end-of-file mark ends the input", "a\r\n\x1Azz\r\n", "", 1, 0, 80, 256, {"a\r\n"}, 0, crlf,
       1, 0, ""},
      {"without the option 1A is data", "a\r\n\x1A", "", 0, 0, 80, 256, {"a\r\n", "\x1A\r\n"}, 0,
       crlf, 0, 0, ""},
      {"partial line in front of the mark", "a\r\nbc\x1Amore", "", 1, 0, 80, 256,
       {"a\r\n", "bc\r\n"}, 0, crlf, 1, 0, ""},
      {"mark as the first byte", "\x1A" "abc\n", "", 1, 0, 80, 256, {}, 0, "\n", 1, 0, ""},
      {"UTF-8 mark dropped", "\xEF\xBB\xBF" "ab\n", "", 1, BOM_UTF8, 80, 256, {"ab\n"}, 0, "\n", 0,
       1, ""},
      {"not a mark: bytes kept", "\xEF\xBB" "A\n", "", 1, BOM_UTF8, 80, 256, {"\xEF\xBB" "A\n"}, 0,
       "\n", 0, 0, ""},
      {"file shorter than the mark", "\xEF", "", 1, BOM_UTF8, 80, 256, {"\xEF\r\n"}, 0, crlf, 0, 0,
       ""},
      {"empty file expecting a mark", "", "", 1, BOM_UTF8, 80, 256, {}, 0, "", 0, 0, ""},
      {"mark, then the end-of-file mark", "\xEF\xBB\xBF\x1A", "", 1, BOM_UTF8, 80, 256, {}, 0, crlf,
       1, 1, ""},
      {"mark kind not known", "ab\n", "", 1, 3, 80, 256, {}, -1, "", 0, 0,
       "invalid ignore-bom-flag"},
      {"kept line longer than the record", "short\r\n" + long_line, crlf, 1, 0, 100, 1024, {}, -1,
       "", 0, 0, "record is longer than buffer"},
      {"last line too long for its separator", "abcd", crlf, 1, 0, 5, 256, {}, -1, "", 0, 0,
       "record is longer than buffer"},
      {"long line inside the block passes", long_line + "\r\nab\r\n", crlf, 1, 0, 100, 1024,
       {long_line + "\r\nab\r\n"}, 0, crlf, 0, 0, ""},
      {"lines carried across small blocks", "aaa\nbbbb\ncc\n", "\n", 1, 0, 6, 8,
       {"aaa\n", "bbbb\ncc\n"}, 0, "\n", 0, 0, ""},
      {"block ends between CR and LF", "a\r\nbc\r\n", crlf, 1, 0, 4, 6, {"a\r\n", "bc\r\n"}, 0, crlf,
       0, 0, ""},
  };
  run_text_cases(cases, CODESET_ASCII, kzrfreadv);
}

TEST(NtfsReadText, EveryByteArrivesOnceWhateverTheBlockSize) {
  Bytes file;
  // Line lengths run from 0 to 6, so empty lines occur as well; with CR LF the longest line has 8
  // bytes, which stays within the record length of 9.
  for (int i = 0; i < 60; ++i) file += std::string(static_cast<size_t>(i % 7), char('a' + i % 26)) + "\r\n";
  // Changing the block size moves the block ends across the lines, so some fall inside a line and
  // some between CR and LF.
  for (size_t block = 10; block <= 40; ++block) {
    SCOPED_TRACE(block);
    testenv::TempDir dir;
    testenv::write_file(dir.file("in"), file);
    Request req(RECORD_FORM_TEXT);
    req.info().record_length = 9;
    req.info().eof_mark_option = 1;
    FileControlBlock* f = open_input(req, dir.file("in"), block);
    const ReadOutcome got = read_to_end(req, f, kzrfreadv);
    EXPECT_EQ(got.last, 0);
    EXPECT_EQ(got.joined(), file);
    // A block may stop between CR and LF, but a delivered chunk may not: the half line is held
    // back until its LF has come.
    for (const Bytes& chunk : got.chunks) EXPECT_EQ(chunk.substr(chunk.size() - 2), "\r\n");
    kzrfclose(&req.attr, f, &req.status, &req.info());
  }
}

TEST(NtfsReadUcs2, Table) {
  const uint8_t LE = CODESET_UCS2_LE;
  const Bytes crlf_le = raw({0x0D, 0, 0x0A, 0});
  const Bytes lf_le = raw({0x0A, 0});
  // Separators and end marks count only on code unit boundaries: 41 0A 00 42 holds the bytes 0A
  // 00, but across two characters, so the line goes on. A block of 7 cuts "A\nBC\n" after 4 + 2 +
  // 1 bytes; the first line is delivered and the 3 bytes left over wait for the other half of the
  // C. A single byte left at the end of the file cannot form a unit and fails, after the line
  // before it was delivered.
  const std::vector<TextCase> cases = {
      {"mark dropped, CR LF judged", raw({0xFF, 0xFE}) + utf16("A\r\n", LE), "", 1, BOM_UCS2_LE, 80,
       256, {utf16("A\r\n", LE)}, 0, crlf_le, 0, 1, ""},
      {"end-of-file unit after a partial line", utf16("B\r\nA", LE) + raw({0x1A, 0}) + utf16("zz", LE),
       "", 1, 0, 80, 256, {utf16("B\r\n", LE), utf16("A\r\n", LE)}, 0, crlf_le, 1, 0, ""},
      {"odd last record", utf16("A\n", LE) + "B", "", 1, 0, 80, 256, {utf16("A\n", LE)}, -1, "", 0, 0,
       "record is longer than buffer"},
      {"block ends inside a code unit", utf16("A\nBC\n", LE), lf_le, 1, 0, 6, 7,
       {utf16("A\n", LE), utf16("BC\n", LE)}, 0, lf_le, 0, 0, ""},
      {"0A 00 across two characters is no separator", raw({0x41, 0, 0x0A, 0, 0x41, 0x0A, 0, 0x42}),
       lf_le, 1, 0, 80, 256, {raw({0x41, 0, 0x0A, 0}), raw({0x41, 0x0A, 0, 0x42, 0x0A, 0})}, 0, lf_le, 0,
       0, ""},
      {"byte 1A inside a character is no mark", raw({0x41, 0x1A, 0x0A, 0}), "", 1, 0, 80, 256,
       {raw({0x41, 0x1A, 0x0A, 0})}, 0, lf_le, 0, 0, ""},
      {"mark kind 4 is looked for too", raw({0xEF, 0xBB, 0xBF}) + utf16("A\n", LE), "", 1, BOM_UTF8, 80,
       256, {utf16("A\n", LE)}, 0, lf_le, 0, 1, ""},
  };
  run_text_cases(cases, LE, kzrfreadv_ucs2);

  const uint8_t BE = CODESET_UCS2_BE;
  // The reader is the same as above; the code set in the Request decides the byte order. The end
  // mark is therefore 00 1A here, and 1A 00 is an ordinary character.
  const std::vector<TextCase> big = {
      {"big endian mark and separator", raw({0xFE, 0xFF}) + utf16("A\r\n", BE), "", 1, BOM_UCS2_BE, 80,
       256, {utf16("A\r\n", BE)}, 0, raw({0, 0x0D, 0, 0x0A}), 0, 1, ""},
      {"big endian end-of-file unit", utf16("A\n", BE) + raw({0, 0x1A}) + utf16("Z\n", BE), "", 1, 0,
       80, 256, {utf16("A\n", BE)}, 0, raw({0, 0x0A}), 1, 0, ""},
      {"1A 00 is no mark in big endian", utf16("A", BE) + raw({0x1A, 0}) + utf16("\n", BE), "", 1, 0,
       80, 256, {utf16("A", BE) + raw({0x1A, 0}) + utf16("\n", BE)}, 0, raw({0, 0x0A}), 0, 0, ""},
  };
  run_text_cases(big, BE, kzrfreadv_ucs2);
}

// Standard input: the engine puts the handle in place; the plug-in never
// opens it. A regular file stands in for the pipe.
struct StdinCase {
  const char* name;
  uint8_t code_set;
  Bytes input;
  // There is no column for the last answer or an error text, since each row has to end with 0.
  uint8_t eof_option;
  std::vector<Bytes> chunks;
  uint8_t eof_met;
};

TEST(NtfsReadText, StandardInputStopsAtTheMark) {
  const uint8_t LE = CODESET_UCS2_LE;
  // What follows the mark is dropped, and a partial line before it still gets its separator:
  // "a\nb", the mark and "c\n" arrive as "a\n" and "b\n". With the option off the 1A is plain
  // data, and eof_met stays 0.
  const StdinCase cases[] = {
      {"byte text", CODESET_ASCII, "a\nb\x1A" "c\n", 1, {"a\n", "b\n"}, 1},
      {"byte text without the option", CODESET_ASCII, "a\n\x1A" "c\n", 0, {"a\n\x1A" "c\n"}, 0},
      {"UTF-16: 00 1A is a character, 1A 00 the mark", LE,
       utf16("A", LE) + raw({0, 0x1A}) + utf16("\n", LE) + raw({0x1A, 0}) + utf16("Z\n", LE), 1,
       {utf16("A", LE) + raw({0, 0x1A}) + utf16("\n", LE)}, 1},
      {"UTF-16 without the option", LE, utf16("A\n", LE) + raw({0x1A, 0}) + utf16("\n", LE), 0,
       {utf16("A\n", LE) + raw({0x1A, 0}) + utf16("\n", LE)}, 0},
      {"empty input", CODESET_ASCII, "", 1, {}, 0},
      {"the mark first", CODESET_ASCII, "\x1A" "zz\n", 1, {}, 1},
  };
  for (const StdinCase& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir dir;
    testenv::write_file(dir.file("stdin"), c.input);
    const int fd = file_open(dir.file("stdin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    Request req(RECORD_FORM_TEXT, c.code_set);
    req.info().record_length = 80;
    req.info().eof_mark_option = c.eof_option;
    FileControlBlock* f = req.add_file("", OPEN_MODE_READ, 256);
    // Stream and handle are set by hand in place of kzrfopen, so the reader starts on a block that
    // was never opened.
    f->std_stream = STD_STREAM_INPUT;
    f->handle = fd;
    const KzrfReadProc read = c.code_set == LE ? kzrfreadv_ucs2 : kzrfreadv;
    const ReadOutcome got = read_to_end(req, f, read);
    EXPECT_EQ(got.last, 0);
    EXPECT_EQ(got.chunks, c.chunks);
    // Must be set however the input ended, at its mark or because the data ran out; eof_mark_met
    // is what tells the two apart.
    EXPECT_EQ(f->stream_ended, 1);
    EXPECT_EQ(req.attr.eof_mark_met, c.eof_met) << "an input that ended at its mark says so";
    file_close(fd);
  }
}

TEST(NtfsReadFaults, MemoryShortageHalvesTheRequest) {
  testenv::TempDir dir;
  testenv::write_file(dir.file("in"), "0123456789abcdefghijABCDEFGHIJ");
  ScopedFakeDisk fake;
  // Halving a request of 30 gives 15, 7 and 3, and 3 is the first size within the limit of 4. One
  // call must then go on with small reads until the block is full, so it still answers 30 with the
  // bytes in order.
  fake.disk.nomem_above = 4;
  Request req(RECORD_FORM_FIXED);
  req.info().record_length = 10;
  FileControlBlock* f = open_input(req, dir.file("in"), 30);
  EXPECT_EQ(kzrfreadf(&req.attr, &req.info(), f, &req.status), 30);
  EXPECT_EQ(req.block_of(f).data(), "0123456789abcdefghijABCDEFGHIJ");
  kzrfclose(&req.attr, f, &req.status, &req.info());
}

TEST(NtfsReadFaults, FailuresAreNamedForTheReadOperation) {
  // ENOMEM ends in a failure here, unlike in the test above, because the error does not depend on
  // the size asked for.
  struct Fault {
    int err;
    const char* text;
  } faults[] = {{ENOMEM, "READFILE"}, {EIO, "IO_DEVICE"}, {EBUSY, "IN_SHARING_VIOLATION"}};
  for (const Fault& c : faults) {
    SCOPED_TRACE(c.text);
    testenv::TempDir dir;
    testenv::write_file(dir.file("in"), "a\n");
    ScopedFakeDisk fake;
    Request req(RECORD_FORM_TEXT);
    req.info().record_length = 80;
    FileControlBlock* f = open_input(req, dir.file("in"), 64);
    // Set only after the open, so that it is the read that meets the error; it is cleared again
    // before the close.
    fake.disk.read_errno = c.err;
    req.stale_error();
    EXPECT_EQ(kzrfreadv(&req.attr, &req.info(), f, &req.status), -1);
    EXPECT_EQ(req.error(), c.text);
    fake.disk.read_errno = 0;
    kzrfclose(&req.attr, f, &req.status, &req.info());
  }
}

// A broken pipe is the end of the data, not a failure.
TEST(NtfsReadFaults, BrokenPipeEndsTheInput) {
  testenv::TempDir dir;
  testenv::write_file(dir.file("in"), "a\n");
  ScopedFakeDisk fake;
  Request req(RECORD_FORM_TEXT);
  req.given_separator("\n");
  req.info().record_length = 80;
  FileControlBlock* f = open_input(req, dir.file("in"), 64);
  // The file does hold a line, but the first read already meets EPIPE, so the call answers 0 with
  // nothing delivered and must leave the planted text alone.
  fake.disk.read_errno = EPIPE;
  req.stale_error();
  EXPECT_EQ(kzrfreadv(&req.attr, &req.info(), f, &req.status), 0);
  EXPECT_EQ(req.error(), "stale text") << "no failure to name";
  fake.disk.read_errno = 0;
  kzrfclose(&req.attr, f, &req.status, &req.info());
}

// When the reader judges the separator, it lets a reconstructing request's
// output record length include it, once per request; a separator the
// request names is left alone.
TEST(NtfsReadText, AJudgedSeparatorLengthensTheRebuiltRecordOnce) {
  struct Case {
    const char* name;
    uint8_t code_set;
    Bytes given;
    Bytes file;
    // 20 plus the bytes of the judged separator: 2 for CR LF, 1 for LF, 4 for CR LF in UTF-16, and
    // nothing for a named one. Growing once per file would give 24, 22 and 28 instead.
    uint32_t grown;  // the output record length after both files (from 20)
  };
  const Case cases[] = {
      {"CR LF judged", CODESET_ASCII, "", "ab\r\ncd\r\n", 22},
      {"LF judged", CODESET_UTF8, "", "ab\ncd\n", 21},
      {"UTF-16 CR LF judged", CODESET_UCS2_LE, "", utf16("ab\r\n", CODESET_UCS2_LE), 24},
      {"named separator", CODESET_ASCII, "\n", "ab\ncd\n", 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir dir;
    testenv::write_file(dir.file("in1"), c.file);
    testenv::write_file(dir.file("in2"), c.file);
    Request req(RECORD_FORM_TEXT, c.code_set);
    if (!c.given.empty()) req.given_separator(c.given);
    uint32_t output_record_length = 20;
    req.attr.reconstruct_on = 1;
    // The attributes hold a pointer, so the reader changes this local variable itself, and it must
    // stay in place while the files are read.
    req.attr.output_record_length = &output_record_length;
    req.info().record_length = 80;
    const KzrfReadProc read = c.code_set == CODESET_UCS2_LE ? kzrfreadv_ucs2 : kzrfreadv;
    // Both files go through the same Request; only the second one can show that the length does
    // not grow again.
    for (const char* name : {"in1", "in2"}) {
      FileControlBlock* f = open_input(req, dir.file(name), 64);
      // Each file ends with its separator, so nothing is appended and the joined chunks equal the
      // file exactly.
      EXPECT_EQ(read_to_end(req, f, read).joined(), c.file);
      kzrfclose(&req.attr, f, &req.status, &req.info());
    }
    EXPECT_EQ(output_record_length, c.grown);
  }
}

}  // namespace
}  // namespace test_ntfs_read
