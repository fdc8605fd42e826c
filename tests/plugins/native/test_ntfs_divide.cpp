// Division of an output on a full disk. The volumes fill up for real
// through a fault-injecting file door (a write past the capacity is short,
// the next one fails with ENOSPC, as Linux does; or, in the second mode, a
// write that does not fit fails whole), and the engine's side is played by
// DividedOutput: the loop that writes a block, closes a full file (or one
// at its limit) and goes on in the next file of the list with what is
// left. Every record must reach exactly one file, every file must hold
// whole records between its marks, and no file may outgrow its volume.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "plugins/native/fake_disk.h"
#include "plugins/native/ntfs_harness.h"

namespace test_ntfs_divide {
namespace {

using namespace ntfs_test;

bool is_ucs2(uint8_t code_set) { return code_set == CODESET_UCS2_LE || code_set == CODESET_UCS2_BE; }

// The output group as the engine drives it: files in list order sharing
// one I/O block; a full file (or one at its limit) is closed and the next
// one opened, and the rest of the block is written there.
class DividedOutput {
 public:
  DividedOutput(Request& req, const std::vector<std::string>& paths, uint8_t bom)
      : req_(req), block_(req.shared_block(4096)) {
    text_ = req.attr.record_form == RECORD_FORM_TEXT;
    for (const std::string& p : paths) {
      FileControlBlock* f = req.add_file(p, OPEN_MODE_WRITE);
      f->io_block = &block_.desc;
      f->output_bom_kind = bom;
      files_.push_back(f);
    }
    EXPECT_EQ(kzrfopen(&req.attr, &req.group, files_[0], &req.status), 0);
  }

  // Writes one block the way the engine's divided-output writer does.
  // 0, the plug-in's negative answer, or -81 (no next file for a full
  // one), -157 (no next file after a limit), -32/-34 (open/close failed).
  int write_block(const Bytes& bytes, uint32_t records) {
    block_.load(bytes, records);
    uint8_t* const start = block_.desc.data_start;
    uint8_t* const end = block_.desc.data_end;
    int outcome = 0;
    for (int guard = 0; guard < 100 && outcome == 0; ++guard) {
      FileControlBlock* f = files_[current_];
      const int64_t to_write = block_.desc.data_end - block_.desc.data_start;
      const int n = write(f);
      if (n < 0) {
        outcome = n;
        break;
      }
      EXPECT_LE(n, to_write);
      if (f->disk_full) {
        // What the plug-in kept must be whole records, and the block must
        // already point past them.
        outcome = next_file(-81);
        continue;
      }
      if (!f->limit_reached || n == to_write) break;
      block_.desc.data_start += n;
      outcome = next_file(-157);
    }
    block_.desc.data_start = start;
    block_.desc.data_end = end;
    return outcome;
  }

  int finish() { return close(files_[current_]); }
  size_t files_used() const { return current_ + 1; }

 private:
  int write(FileControlBlock* f) {
    return text_ ? kzrfwritev(&req_.attr, &req_.info(), f, &req_.status)
                 : kzrfwritef(&req_.attr, &req_.info(), f, &req_.status);
  }
  int close(FileControlBlock* f) {
    return is_ucs2(req_.attr.code_set) ? kzrfclose_ucs2(&req_.attr, f, &req_.status, &req_.info())
                                       : kzrfclose(&req_.attr, f, &req_.status, &req_.info());
  }
  int next_file(int none_left) {
    if (close(files_[current_]) != 0) return -34;
    if (current_ + 1 == files_.size()) return none_left;
    ++current_;
    return kzrfopen(&req_.attr, &req_.group, files_[current_], &req_.status) == 0 ? 0 : -32;
  }

  Request& req_;
  Block& block_;
  bool text_ = false;
  std::vector<FileControlBlock*> files_;
  size_t current_ = 0;
};

Bytes fixed_record(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "R%03d-abcde", i);
  return Bytes(text, 10);
}

Bytes text_line(int i, uint8_t code_set) {
  const std::string line = "line" + std::to_string(i) + std::string(static_cast<size_t>(i % 5), 'x') + "\r\n";
  return is_ucs2(code_set) ? utf16(line, code_set) : line;
}

Bytes mark_of(uint8_t bom) {
  switch (bom) {
    case BOM_UTF8: return raw({0xEF, 0xBB, 0xBF});
    case BOM_UCS2_LE: return raw({0xFF, 0xFE});
    case BOM_UCS2_BE: return raw({0xFE, 0xFF});
  }
  return "";
}

struct DivideCase {
  const char* name;
  uint8_t form;
  uint8_t code_set;
  std::vector<uint64_t> capacities;  // volume of each listed file in bytes; 0 unlimited
  bool all_or_nothing;               // a write that does not fit fails whole
  uint8_t bom;                       // mark each file gets in front
  uint8_t eof_met;                   // each file ends with the end-of-file mark
  uint64_t record_limit;
  std::vector<size_t> sizes;         // expected file sizes (marks included); empty: not checked
};

TEST(NtfsDivide, EveryRecordReachesExactlyOneFile) {
  const uint8_t LE = CODESET_UCS2_LE;
  const uint8_t U8 = CODESET_UTF8;
  const uint8_t F = RECORD_FORM_FIXED;
  const uint8_t T = RECORD_FORM_TEXT;
  const DivideCase cases[] = {
      {"fixed: short write inside a record", F, CODESET_ASCII, {95, 0}, false, 0, 0, 0, {90, 120}},
      {"fixed: whole write refused, records that fit", F, CODESET_ASCII, {95, 0}, true, 0, 0, 0, {90, 120}},
      {"fixed: three volumes", F, CODESET_ASCII, {35, 45, 0}, false, 0, 0, 0, {30, 40, 140}},
      {"fixed: record limit and a full disk", F, CODESET_ASCII, {25, 0, 0, 0, 0, 0}, false, 0, 0, 4,
       {20, 40, 40, 40, 40, 30}},
      {"UTF-8 with marks, short write", T, U8, {40, 0}, false, BOM_UTF8, 1, 0, {}},
      {"UTF-8 with marks, whole write refused", T, U8, {40, 0}, true, BOM_UTF8, 1, 0, {}},
      {"records would end at the volume's end: room kept for the end mark", T, U8, {37, 0}, true,
       BOM_UTF8, 1, 0, {28, 178}},
      {"a short write ends at a record end at the volume's end: room kept for the end mark", T, U8,
       {37, 0}, false, BOM_UTF8, 1, 0, {28, 178}},
      {"UTF-16: a short write ends at a record end at the volume's end", T, LE, {32, 0}, false,
       BOM_UCS2_LE, 1, 0, {}},
      {"no room even for the mark", T, U8, {2, 0}, false, BOM_UTF8, 1, 0, {}},
      {"ANSI text, several volumes", T, CODESET_ASCII, {33, 27, 60, 0}, false, 0, 1, 0, {}},
      {"UTF-16 with marks, odd volume", T, LE, {37, 0}, false, BOM_UCS2_LE, 1, 0, {}},
      {"UTF-16, whole write refused", T, LE, {61, 0}, true, BOM_UCS2_LE, 1, 0, {}},
  };
  for (const DivideCase& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir dir;
    ScopedFakeDisk fake;
    fake.disk.all_or_nothing = c.all_or_nothing;
    std::vector<std::string> paths;
    for (size_t i = 0; i < c.capacities.size(); ++i) {
      paths.push_back(dir.file("out" + std::to_string(i)));
      if (c.capacities[i] != 0) fake.disk.capacity_by_path[paths.back()] = c.capacities[i];
    }
    Request req(c.form, c.code_set);
    const Bytes separator = c.form != T            ? Bytes()
                            : is_ucs2(c.code_set) ? utf16("\r\n", c.code_set)
                                                  : Bytes("\r\n");
    if (c.form == T) req.given_separator(separator);
    req.info().record_length = c.form == F ? 10 : 80;
    req.info().record_limit = c.record_limit;
    req.info().output_division = 1;
    req.attr.eof_mark_met = c.eof_met;
    DividedOutput out(req, paths, c.bom);

    // Three blocks of seven records.
    Bytes all;
    int n = 0;
    for (int b = 0; b < 3; ++b) {
      Bytes block;
      for (int i = 0; i < 7; ++i, ++n) block += c.form == F ? fixed_record(n) : text_line(n, c.code_set);
      all += block;
      ASSERT_EQ(out.write_block(block, 7), 0) << req.error();
    }
    ASSERT_EQ(out.finish(), 0) << req.error();

    const Bytes mark = mark_of(c.bom);
    const Bytes eof = c.eof_met ? (is_ucs2(c.code_set) ? raw({0x1A, 0}) : raw({0x1A})) : Bytes();
    Bytes joined;
    std::vector<size_t> sizes;
    for (size_t i = 0; i < out.files_used(); ++i) {
      SCOPED_TRACE(paths[i]);
      Bytes file = testenv::read_file(paths[i]);
      sizes.push_back(file.size());
      if (c.capacities[i] != 0) {
        EXPECT_LE(file.size(), c.capacities[i]) << "the file outgrew its volume";
      }
      if (file.empty()) continue;  // a file the full disk left empty gets no mark at all
      ASSERT_EQ(file.substr(0, mark.size()), mark);
      ASSERT_GE(file.size(), mark.size() + eof.size());
      ASSERT_EQ(file.substr(file.size() - eof.size()), eof);
      const Bytes records = file.substr(mark.size(), file.size() - mark.size() - eof.size());
      if (c.form == F) {
        EXPECT_EQ(records.size() % 10, 0u) << "whole records only";
      } else if (!records.empty()) {
        EXPECT_EQ(records.substr(records.size() - separator.size()), separator) << "whole lines only";
      }
      joined += records;
    }
    EXPECT_EQ(joined, all) << "every record exactly once, in order";
    if (!c.sizes.empty()) {
      EXPECT_EQ(sizes, c.sizes);
    }
  }
}

TEST(NtfsDivide, ShortWriteInsideARecordIsCutBack) {
  testenv::TempDir dir;
  ScopedFakeDisk fake;
  const std::string path = dir.file("out");
  fake.disk.capacity_by_path[path] = 23;
  Request req(RECORD_FORM_FIXED);
  req.info().record_length = 10;
  req.info().output_division = 1;
  FileControlBlock* f = req.add_file(path, OPEN_MODE_WRITE, 128);
  ASSERT_EQ(kzrfopen(&req.attr, &req.group, f, &req.status), 0);
  Block& block = req.block_of(f);
  Bytes data;
  for (int i = 0; i < 5; ++i) data += fixed_record(i);
  block.load(data, 5);
  uint8_t* start = block.desc.data_start;
  EXPECT_EQ(kzrfwritef(&req.attr, &req.info(), f, &req.status), 20) << "exactly the bytes kept";
  EXPECT_EQ(f->disk_full, 1);
  EXPECT_EQ(block.desc.data_start, start + 20) << "the rest begins after what was kept";
  EXPECT_EQ(block.desc.record_count, 3u);
  EXPECT_EQ(f->records_written, 0u) << "a division leaves the totals alone";
  EXPECT_EQ(kzrfwritef(&req.attr, &req.info(), f, &req.status), 0) << "a full file takes nothing more";
  ASSERT_EQ(kzrfclose(&req.attr, f, &req.status, &req.info()), 0);
  EXPECT_EQ(testenv::read_file(path), data.substr(0, 20));
}

TEST(NtfsDivide, FreeSpaceUnknownAfterAShortWrite) {
  // Fixed records keep what reached the file; the answer is never 0 after
  // records were kept, or the engine would write them again elsewhere.
  {
    testenv::TempDir dir;
    ScopedFakeDisk fake;
    const std::string path = dir.file("out");
    fake.disk.capacity_by_path[path] = 35;
    fake.disk.statvfs_fails = true;
    Request req(RECORD_FORM_FIXED);
    req.info().record_length = 10;
    req.info().output_division = 1;
    FileControlBlock* f = req.add_file(path, OPEN_MODE_WRITE, 128);
    ASSERT_EQ(kzrfopen(&req.attr, &req.group, f, &req.status), 0);
    Block& block = req.block_of(f);
    Bytes data;
    for (int i = 0; i < 5; ++i) data += fixed_record(i);
    block.load(data, 5);
    EXPECT_EQ(kzrfwritef(&req.attr, &req.info(), f, &req.status), 30);
    EXPECT_EQ(block.desc.record_count, 2u);
    ASSERT_EQ(kzrfclose(&req.attr, f, &req.status, &req.info()), 0);
    EXPECT_EQ(testenv::read_file(path), data.substr(0, 30));
  }
  // Text names the failure.
  {
    testenv::TempDir dir;
    ScopedFakeDisk fake;
    const std::string path = dir.file("out");
    fake.disk.capacity_by_path[path] = 7;
    fake.disk.statvfs_fails = true;
    Request req(RECORD_FORM_TEXT);
    req.given_separator("\n");
    req.info().output_division = 1;
    FileControlBlock* f = req.add_file(path, OPEN_MODE_WRITE, 128);
    ASSERT_EQ(kzrfopen(&req.attr, &req.group, f, &req.status), 0);
    req.block_of(f).load("abc\ndef\n", 2);
    req.stale_error();
    EXPECT_EQ(kzrfwritev(&req.attr, &req.info(), f, &req.status), -1);
    EXPECT_EQ(req.error(), "IO_DEVICE");
    kzrfclose(&req.attr, f, &req.status, &req.info());
  }
}

TEST(NtfsDivide, WithoutDivisionAFullDiskFails) {
  testenv::TempDir dir;
  ScopedFakeDisk fake;
  const std::string p0 = dir.file("out0");
  fake.disk.capacity_by_path[p0] = 25;
  Request req(RECORD_FORM_FIXED);
  req.info().record_length = 10;
  req.status.output_division = 1;  // the shared flag is not the group's
  DividedOutput out(req, {p0, dir.file("out1")}, 0);
  Bytes data;
  for (int i = 0; i < 5; ++i) data += fixed_record(i);
  EXPECT_EQ(out.write_block(data, 5), -1);
  EXPECT_EQ(req.error(), "DISK_FULL");
}

TEST(NtfsDivide, FullAtTheMarkLeavesTheFileEmpty) {
  testenv::TempDir dir;
  ScopedFakeDisk fake;
  const std::string path = dir.file("out");
  fake.disk.capacity_by_path[path] = 1;
  Request req(RECORD_FORM_TEXT, CODESET_UCS2_BE);
  req.given_separator(utf16("\n", CODESET_UCS2_BE));
  req.info().output_division = 1;
  req.attr.eof_mark_met = 1;
  FileControlBlock* f = req.add_file(path, OPEN_MODE_WRITE, 128);
  ASSERT_EQ(kzrfopen(&req.attr, &req.group, f, &req.status), 0);
  f->output_bom_kind = BOM_UCS2_BE;
  req.block_of(f).load(utf16("A\n", CODESET_UCS2_BE), 1);
  EXPECT_EQ(kzrfwritev(&req.attr, &req.info(), f, &req.status), 0);
  EXPECT_EQ(f->disk_full, 1);
  EXPECT_EQ(f->output_bom_kind, BOM_UCS2_BE) << "the mark stays pending";
  EXPECT_EQ(kzrfclose_ucs2(&req.attr, f, &req.status, &req.info()), 0) << req.error();
  EXPECT_EQ(testenv::read_file(path), "") << "no half mark, no mark at the close";
}

// A block can fill a volume to its last byte without any failure; the disk
// is found full only by the next block. The records already written stay
// (the engine has counted them), so the end-of-file mark of that file is
// written only where it fits, and whole or not at all: its close never
// fails for want of room.
TEST(NtfsDivide, AVolumeFilledByAnEarlierBlock) {
  struct Case {
    const char* name;
    uint8_t code_set;
    uint64_t capacity;  // of the first file's volume
    bool end_mark;      // the first file ends with its end-of-file mark
  };
  // The first block's 7 lines take 60 characters: 63 bytes with the UTF-8
  // mark, 122 in UTF-16 with its mark.
  const Case cases[] = {
      {"UTF-8: the first block fills the volume exactly", CODESET_UTF8, 63, false},
      {"UTF-8: one byte left for the end mark", CODESET_UTF8, 64, true},
      {"UTF-16: one byte left, half an end mark is none", CODESET_UCS2_LE, 123, false},
      {"UTF-16: two bytes left for the end mark", CODESET_UCS2_LE, 124, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir dir;
    ScopedFakeDisk fake;
    const std::vector<std::string> paths = {dir.file("out0"), dir.file("out1")};
    fake.disk.capacity_by_path[paths[0]] = c.capacity;
    Request req(RECORD_FORM_TEXT, c.code_set);
    req.given_separator(is_ucs2(c.code_set) ? utf16("\r\n", c.code_set) : Bytes("\r\n"));
    req.info().record_length = 80;
    req.info().output_division = 1;
    req.attr.eof_mark_met = 1;
    const uint8_t bom = is_ucs2(c.code_set) ? BOM_UCS2_LE : BOM_UTF8;
    DividedOutput out(req, paths, bom);
    std::vector<Bytes> blocks;
    for (int b = 0, n = 0; b < 3; ++b) {
      Bytes block;
      for (int i = 0; i < 7; ++i, ++n) block += text_line(n, c.code_set);
      blocks.push_back(block);
      ASSERT_EQ(out.write_block(block, 7), 0) << req.error();
    }
    ASSERT_EQ(out.finish(), 0) << req.error();
    const Bytes eof = is_ucs2(c.code_set) ? raw({0x1A, 0}) : raw({0x1A});
    const Bytes first = testenv::read_file(paths[0]);
    EXPECT_EQ(first, mark_of(bom) + blocks[0] + (c.end_mark ? eof : Bytes()));
    EXPECT_LE(first.size(), c.capacity);
    EXPECT_EQ(testenv::read_file(paths[1]), mark_of(bom) + blocks[1] + blocks[2] + eof);
  }
}

}  // namespace
}  // namespace test_ntfs_divide
