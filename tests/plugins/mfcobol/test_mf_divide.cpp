// A full disk under the Micro Focus writers. The volume fills for real:
// through the suite's fault injection (DVX_FAULT_INJECT: writes to a file
// carry N bytes, the write that crosses N is short, then ENOSPC, as Linux
// does) or through a file door whose writes that do not fit fail whole
// (the native plug-in's test door), so the free-space step has room to
// fill. The engine's side is played by write_divided: the loop that writes
// a block, closes a full file and goes on in the next file of the list.
//
// Without output division a full disk is -1 with "112". With it every
// record must reach exactly one file, each file must hold whole slots only
// and read back as a run of the records in order, and the counts must say
// exactly what each file holds.
#include <gtest/gtest.h>

#include <random>

#include "plugins/mfcobol/mf_harness.h"
#include "plugins/native/fake_disk.h"

namespace test_mf_divide {
namespace {

using namespace mf_test;

// The engine's divided-output loop over files[0..]: 0, the writer's
// negative answer, or -81 when the last file is full.
int write_divided(Request& req, std::vector<FileControlBlock*>& files, size_t* current, Block& block,
                  const Bytes& bytes, uint32_t records) {
  block.load(bytes, records);
  uint8_t* const start = block.desc.data_start;
  uint8_t* const end = block.desc.data_end;
  int outcome = 0;
  for (int guard = 0; guard < 100; ++guard) {
    FileControlBlock* f = files[*current];
    f->io_block = &block.desc;
    const int64_t to_write = block.desc.data_end - block.desc.data_start;
    const uint32_t count_before = block.desc.record_count;
    const int n = req.write(f);
    if (n < 0) {
      outcome = n;
      break;
    }
    EXPECT_LE(n, to_write);
    if (f->disk_full) {
      // What was kept moved the block on by exactly those records.
      EXPECT_EQ(block.desc.data_end - block.desc.data_start, to_write - n);
      EXPECT_LE(block.desc.record_count, count_before);
      EXPECT_EQ(mf::close_file(f, &req.status), 0);
      if (*current + 1 == files.size()) {
        outcome = -81;
        break;
      }
      *current += 1;
      EXPECT_EQ(mf::open_file(files[*current], &req.status), 0);
      continue;
    }
    break;
  }
  block.desc.data_start = start;
  block.desc.data_end = end;
  return outcome;
}

std::vector<Bytes> make_records(size_t n, uint32_t record_length, bool variable) {
  std::mt19937 rng(3);
  std::vector<Bytes> out;
  for (size_t i = 0; i < n; ++i) {
    Bytes r = std::to_string(100000 + i);
    const size_t len = variable ? rng() % (record_length + 1) : record_length;
    while (r.size() < len) r += static_cast<char>('a' + rng() % 26);
    r.resize(len);
    out.push_back(r);
  }
  return out;
}

struct DivideCase {
  const char* name;
  const Plugin* plugin;
  uint8_t form;
  uint32_t record_length;
};

const DivideCase kCases[] = {
    {"SequentialFixed", &kSequential, RECORD_FORM_FIXED, 10},
    {"SequentialVariable", &kSequential, RECORD_FORM_VARIABLE, 10},
    {"RelativeFixed", &kRelative, RECORD_FORM_FIXED, 10},
    {"RelativeVariable", &kRelative, RECORD_FORM_VARIABLE, 10},
};

// Writes `records` in blocks of 40 into the files, then reads every file
// back and checks that together they hold the records in order.
void divide_and_check(const DivideCase& c, Request& req, std::vector<FileControlBlock*>& files,
                      const std::vector<std::string>& paths, const std::vector<Bytes>& records,
                      std::vector<size_t>* per_file) {
  Block& block = req.block_of(files[0]);
  size_t current = 0;
  ASSERT_EQ(mf::open_file(files[0], &req.status), 0);
  for (size_t at = 0; at < records.size(); at += 40) {
    Bytes bytes;
    uint32_t n = 0;
    for (size_t i = at; i < records.size() && i < at + 40; ++i, ++n)
      bytes += c.form == RECORD_FORM_VARIABLE ? length_word(records[i]) : records[i];
    ASSERT_EQ(write_divided(req, files, &current, block, bytes, n), 0) << req.error();
  }
  EXPECT_EQ(mf::close_file(files[current], &req.status), 0);

  std::vector<Bytes> all;
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    Request reader(*c.plugin, c.form, c.record_length);
    testenv::TempDir dir;
    FileControlBlock* f = reader.add_file(paths[i], OPEN_MODE_READ, 4096);
    ASSERT_EQ(mf::open_file(f, &reader.status), 0);
    const ReadOutcome out = read_to_end(reader, f);
    ASSERT_EQ(out.last, 0) << out.error;
    EXPECT_EQ(files[i]->records_written, out.records.size()) << "the file's count";
    per_file->push_back(out.records.size());
    all.insert(all.end(), out.records.begin(), out.records.end());
  }
  EXPECT_EQ(all, records) << "every record in exactly one file, in order";
}

TEST(MfFullDisk, WithoutDivisionTheWriteFailsWith112) {
  for (const DivideCase& c : kCases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir dir;
    const std::string path = dir.file("full.dat");
    const std::string rule = "write:" + path + ":300:ENOSPC;#" + std::string(c.name);
    testenv::ScopedEnv inject("DVX_FAULT_INJECT", rule.c_str());
    Request req(*c.plugin, c.form, c.record_length);
    FileControlBlock* f = req.output(path, 1 << 16);
    const std::vector<Bytes> records = make_records(100, c.record_length, c.form == RECORD_FORM_VARIABLE);
    EXPECT_EQ(write_records(req, f, records, 100), -1);
    EXPECT_EQ(req.error(), "112");
    EXPECT_EQ(f->disk_full, 1);
    mf::close_file(f, &req.status);
  }
}

TEST(MfFullDisk, DevFullIs112) {
  Request req(kSequential, RECORD_FORM_FIXED, 10);
  FileControlBlock* f = req.output("/dev/full", 4096);
  EXPECT_EQ(write_records(req, f, make_records(5, 10, false), 5), -1);
  EXPECT_EQ(req.error(), "112");
  mf::close_file(f, &req.status);
}

// Volumes that take 300, 257 and 100 bytes (the last two end inside a slot;
// 100 ends inside the header of a variable file), then a file with room.
TEST(MfFullDisk, DivisionKeepsWholeSlotsAndHandsOnTheRest) {
  for (const DivideCase& c : kCases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir dir;
    const std::vector<std::string> paths = {dir.file("vol1.dat"), dir.file("vol2.dat"), dir.file("vol3.dat"),
                                            dir.file("last.dat")};
    // The tag starts the counts afresh for each case.
    const std::string rules =
        "write:vol1.dat:300:ENOSPC;write:vol2.dat:257:ENOSPC;write:vol3.dat:100:ENOSPC;#" + std::string(c.name);
    testenv::ScopedEnv inject("DVX_FAULT_INJECT", rules.c_str());
    Request req(*c.plugin, c.form, c.record_length);
    req.status.output_division = 1;
    std::vector<FileControlBlock*> files;
    for (const std::string& p : paths) files.push_back(req.add_file(p, OPEN_MODE_WRITE, files.empty() ? 4096 : 1));
    const std::vector<Bytes> records = make_records(200, c.record_length, c.form == RECORD_FORM_VARIABLE);
    std::vector<size_t> per_file;
    divide_and_check(c, req, files, paths, records, &per_file);
    for (size_t i = 0; i + 1 < paths.size(); ++i) {
      const Bytes content = testenv::read_file(paths[i]);
      EXPECT_LE(content.size(), (i == 0 ? 300u : i == 1 ? 257u : 100u)) << "a file outgrew its volume";
      EXPECT_EQ(files[i]->disk_full, 1);
    }
    EXPECT_GT(per_file[0], 0u);
    if (c.form == RECORD_FORM_VARIABLE) {
      // The header did not fit: the file stays empty and reads as empty.
      EXPECT_EQ(testenv::read_file(paths[2]), "");
      EXPECT_EQ(per_file[2], 0u);
    }
  }
}

// A device whose writes that do not fit fail whole: the records that still
// fit into the free space are written before the output moves on.
TEST(MfFullDisk, TheFreeSpaceIsFilledWithWholeSlots) {
  for (const DivideCase& c : kCases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir dir;
    const std::vector<std::string> paths = {dir.file("vol1.dat"), dir.file("last.dat")};
    ntfs_test::ScopedFakeDisk disk;
    disk.disk.all_or_nothing = true;
    disk.disk.capacity_by_path[paths[0]] = 500;
    Request req(*c.plugin, c.form, c.record_length);
    req.status.output_division = 1;
    std::vector<FileControlBlock*> files;
    for (const std::string& p : paths) files.push_back(req.add_file(p, OPEN_MODE_WRITE, files.empty() ? 4096 : 1));
    const std::vector<Bytes> records = make_records(200, c.record_length, c.form == RECORD_FORM_VARIABLE);
    std::vector<size_t> per_file;
    divide_and_check(c, req, files, paths, records, &per_file);
    const Bytes first = testenv::read_file(paths[0]);
    EXPECT_LE(first.size(), 500u);
    // The next slot would not have fitted.
    const uint32_t header_size = c.form == RECORD_FORM_VARIABLE ? 2 : 0;
    const uint64_t next_slot =
        c.plugin == &kRelative ? mf::relative_slot_size(header_size, c.record_length)
        : c.form == RECORD_FORM_FIXED ? c.record_length
                                      : mf::sequential_slot_size(2, records[per_file[0]].size());
    EXPECT_GT(first.size() + next_slot, 500u);
  }
}

}  // namespace
}  // namespace test_mf_divide
