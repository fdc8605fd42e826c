// The Micro Focus readers on hand-made files of each organisation: what
// they deliver, what they skip, what they refuse, and how they cope with
// devices that hand data over in pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/fileio.h"
#include "plugins/mfcobol/mf_harness.h"

namespace test_mf_read {
namespace {

using namespace mf_test;

struct GoldenCase {
  const char* name;
  const Plugin* plugin;
  uint8_t form;
  uint32_t record_length;
  const char* fixture;
  std::vector<Bytes> records;
};

class MfGolden : public ::testing::TestWithParam<GoldenCase> {};

// Each file is read with a block that holds exactly one record of the
// record length (fixed) or one of the longest (variable), with one that
// leaves a little over, and with a large one: the records are the same.
TEST_P(MfGolden, DeliversTheDataRecordsInPhysicalOrder) {
  const GoldenCase& c = GetParam();
  const size_t one = c.form == RECORD_FORM_FIXED ? c.record_length : 4 + ((c.record_length + 3) & ~3u);
  for (size_t capacity : {one, one + 3, std::max<size_t>(4096, 3 * one)}) {
    SCOPED_TRACE(capacity);
    testenv::TempDir dir;
    Request req(*c.plugin, c.form, c.record_length);
    FileControlBlock* f = req.input(dir.file("in.dat"), fixture(c.fixture), capacity);
    const ReadOutcome out = read_to_end(req, f);
    EXPECT_EQ(out.last, 0) << out.error;
    EXPECT_EQ(out.records, c.records);
    if (capacity == one && c.form == RECORD_FORM_FIXED) {
      for (size_t n : out.block_records) EXPECT_EQ(n, 1u);
    }
    EXPECT_EQ(mf::close_file(f, &req.status), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Organisations, MfGolden,
    ::testing::Values(
        GoldenCase{"IndexedFixed", &kIndexed, RECORD_FORM_FIXED, 6, "idx_fixed.hex", {"REC003", "REC001", "REC002"}},
        GoldenCase{"IndexedVariable", &kIndexed, RECORD_FORM_VARIABLE, 20, "idx_variable.hex",
                   {"BRAVO", "A", "CHARLIE-TWENTY-BYTES"}},
        GoldenCase{"SequentialVariable", &kSequential, RECORD_FORM_VARIABLE, 10, "seq_variable.hex",
                   {"ABC", "HELLO12", "", "0123456789"}},
        GoldenCase{"SequentialVariableLongHeaders", &kSequential, RECORD_FORM_VARIABLE, 4095, "seq_variable_long.hex",
                   {"ABC", "HELLO"}},
        GoldenCase{"SequentialFixed", &kSequential, RECORD_FORM_FIXED, 6, "seq_fixed.hex", {"REC003", "REC001", "REC002"}},
        GoldenCase{"RelativeFixed", &kRelative, RECORD_FORM_FIXED, 4, "rel_fixed.hex", {"AAAA", "DDDD"}},
        GoldenCase{"RelativeVariable", &kRelative, RECORD_FORM_VARIABLE, 8, "rel_variable.hex",
                   {"HELLO", "ABC", "EIGHT-8!"}}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

// A file header for these tests: maximum record length and magic.
Bytes header(uint32_t max_length, uint8_t kind = mf::KIND_SEQUENTIAL) {
  uint8_t h[128];
  mf::build_file_header(h, kind, max_length);
  return Bytes(reinterpret_cast<char*>(h), 128);
}

struct RefusalCase {
  const char* name;
  const Plugin* plugin;
  uint8_t form;
  uint32_t record_length;
  Bytes file;
  size_t capacity;
  const char* text;
};

TEST(MfRead, RefusesWhatItCannotDeliver) {
  const Bytes fixed_header = header(6);
  const RefusalCase cases[] = {
      {"type 5 in an indexed file", &kIndexed, RECORD_FORM_VARIABLE, 20,
       header(20) + raw({0x40, 0x01}) + "A" + "     " + raw({0x50, 0x01}) + "B" + "     ", 4096,
       "Non-support function is specifi"},
      {"type 8 in an indexed fixed file", &kIndexed, RECORD_FORM_FIXED, 6, fixed_header + raw({0x80, 0x06}) + "REC001",
       4096, "Non-support function is specifi"},
      {"type 5 in a record-sequential file", &kSequential, RECORD_FORM_VARIABLE, 20,
       header(20) + raw({0x50, 0x01}) + "B" + "     ", 4096, "Non-support function is specifi"},
      {"indexed fixed record of another length", &kIndexed, RECORD_FORM_FIXED, 6,
       fixed_header + raw({0x40, 0x05}) + "REC01" + " ", 4096, "miss match record-length"},
      {"indexed fixed file ends inside a slot", &kIndexed, RECORD_FORM_FIXED, 6,
       fixed_header + raw({0x40, 0x06}) + "REC001" + raw({0x40, 0x06}) + "REC", 4096, "miss match record-length"},
      {"100 bytes of 30-byte records", &kSequential, RECORD_FORM_FIXED, 30, Bytes(100, 'x'), 4096,
       "miss match record-length"},
      {"100 bytes of 30-byte records, one record a block", &kSequential, RECORD_FORM_FIXED, 30, Bytes(100, 'x'), 30,
       "miss match record-length"},
      {"header cut short", &kSequential, RECORD_FORM_VARIABLE, 10, header(10).substr(0, 50), 4096,
       "miss match record-length"},
      {"header of a relative file cut short", &kRelative, RECORD_FORM_VARIABLE, 10, header(10).substr(0, 127), 4096,
       "miss match record-length"},
      {"an indexed file of 0 bytes", &kIndexed, RECORD_FORM_VARIABLE, 10, "", 4096, "miss match record-length"},
      {"no magic", &kSequential, RECORD_FORM_VARIABLE, 10, Bytes(200, 'A'), 4096, "Invalid attribute of file"},
      {"no magic, relative", &kRelative, RECORD_FORM_VARIABLE, 10, Bytes(128, '\0'), 4096,
       "Invalid attribute of file"},
      // A record header that claims more than the record length: it fits
      // neither the block nor the work area.
      {"sequential record longer than the record length", &kSequential, RECORD_FORM_VARIABLE, 10,
       header(10) + raw({0x40, 0x0B}) + "0123456789A" + " ", 16, "miss match record-length"},
      {"indexed record longer than the record length", &kIndexed, RECORD_FORM_VARIABLE, 10,
       header(10) + raw({0x70, 0xFF}) + Bytes(255, 'Z') + " ", 4096, "miss match record-length"},
      {"relative record longer than the record length", &kRelative, RECORD_FORM_VARIABLE, 8,
       header(8, mf::KIND_RELATIVE) + raw({0x40, 0x0C}) + "EIGHT-8!" + raw({0x0D, 0x0A}), 4096,
       "miss match record-length"},
      {"sequential record running past the end of the file", &kSequential, RECORD_FORM_VARIABLE, 10,
       header(10) + raw({0x40, 0x09}) + "ABCD", 4096, "miss match record-length"},
      {"relative fixed slot cut short", &kRelative, RECORD_FORM_FIXED, 4,
       "AAAA" + raw({0x0D, 0x0A}) + "BB", 4096, "miss match record-length"},
      {"relative variable slot cut short", &kRelative, RECORD_FORM_VARIABLE, 8,
       header(8, mf::KIND_RELATIVE) + raw({0x40, 0x03}) + "ABC" + Bytes(5, '\0') + raw({0x0D, 0x0A}) +
           raw({0x40, 0x03}) + "XYZ",
       4096, "miss match record-length"},
      {"fixed block smaller than a record", &kIndexed, RECORD_FORM_FIXED, 6, fixed_header, 5, "Not enough working area"},
      {"relative fixed block smaller than a record", &kRelative, RECORD_FORM_FIXED, 4, "AAAA" + raw({0x0D, 0x0A}), 3,
       "Not enough working area"},
      {"sequential fixed block smaller than a record", &kSequential, RECORD_FORM_FIXED, 6, "REC001", 5,
       "Not enough working area"},
      {"variable block smaller than the longest record", &kSequential, RECORD_FORM_VARIABLE, 10,
       header(10) + raw({0x40, 0x01}) + "A" + "     ", 15, "Not enough working area"},
      {"relative variable block smaller than the longest record", &kRelative, RECORD_FORM_VARIABLE, 8,
       header(8, mf::KIND_RELATIVE) + raw({0x40, 0x01}) + "A" + Bytes(7, '\0') + raw({0x0D, 0x0A}), 11,
       "Not enough working area"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir dir;
    Request req(*c.plugin, c.form, c.record_length);
    FileControlBlock* f = req.input(dir.file("in.dat"), c.file, c.capacity);
    const ReadOutcome out = read_to_end(req, f);
    EXPECT_EQ(out.last, -1);
    EXPECT_EQ(out.error, c.text);
  }
}

TEST(MfRead, EmptyFilesAreEmpty) {
  const struct {
    const char* name;
    const Plugin* plugin;
    uint8_t form;
    Bytes file;
  } cases[] = {
      {"relative variable of 0 bytes", &kRelative, RECORD_FORM_VARIABLE, ""},
      // What a variable record-sequential output that received no record is.
      {"sequential variable of 0 bytes", &kSequential, RECORD_FORM_VARIABLE, ""},
      {"sequential variable, header only", &kSequential, RECORD_FORM_VARIABLE, header(10)},
      {"indexed, header only", &kIndexed, RECORD_FORM_FIXED, header(10)},
      {"relative variable, header only", &kRelative, RECORD_FORM_VARIABLE, header(10, mf::KIND_RELATIVE)},
      {"sequential fixed of 0 bytes", &kSequential, RECORD_FORM_FIXED, ""},
      {"relative fixed of 0 bytes", &kRelative, RECORD_FORM_FIXED, ""},
      {"relative fixed, every slot empty", &kRelative, RECORD_FORM_FIXED,
       "AAAAAAAAAA" + raw({0x0D, 0x00}) + "BBBBBBBBBB" + raw({0x0D, 0x00})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir dir;
    Request req(*c.plugin, c.form, 10);
    FileControlBlock* f = req.input(dir.file("in.dat"), c.file, 4096);
    const ReadOutcome out = read_to_end(req, f);
    EXPECT_EQ(out.last, 0) << out.error;
    EXPECT_TRUE(out.records.empty());
    // A second read after the end stays at the end.
    EXPECT_EQ(req.read(f), 0);
  }
}

TEST(MfRead, DeletedAndSystemRecordsOfTheLongFormAreSkipped) {
  // 4-byte headers (maximum 5000) with types 2, 3 and 6 between data records.
  Bytes file = header(5000);
  auto slot = [](uint8_t type, const Bytes& data) {
    uint8_t head[4];
    mf::put_record_header(head, 4, type, static_cast<uint32_t>(data.size()));
    Bytes s = Bytes(reinterpret_cast<char*>(head), 4) + data;
    while (s.size() % 4 != 0) s += ' ';
    return s;
  };
  file += slot(4, "one") + slot(2, "deleted") + slot(3, Bytes(300, 's')) + slot(7, "two") + slot(6, "x") + slot(4, "");
  testenv::TempDir dir;
  Request req(kSequential, RECORD_FORM_VARIABLE, 5000);
  FileControlBlock* f = req.input(dir.file("in.dat"), file, 8192);
  const ReadOutcome out = read_to_end(req, f);
  EXPECT_EQ(out.last, 0) << out.error;
  EXPECT_EQ(out.records, (std::vector<Bytes>{"one", "two", ""}));
  EXPECT_EQ(f->mf_header_size, 4);
}

TEST(MfRead, ManyBlocksAndTheIoAreaRefilled) {
  // More slots than one fill of the I/O area holds, in small blocks: every
  // record once, in order.
  Bytes file = header(50);
  std::vector<Bytes> records;
  for (int i = 0; i < 20000; ++i) {
    Bytes r = "r" + std::to_string(i) + Bytes(static_cast<size_t>(i % 37), '.');
    records.push_back(r);
    uint8_t slot[64];
    const uint64_t n = mf::build_sequential_slot(slot, 2, 50, reinterpret_cast<const uint8_t*>(r.data()),
                                                 static_cast<uint32_t>(r.size()));
    file += Bytes(reinterpret_cast<char*>(slot), n);
  }
  testenv::TempDir dir;
  Request req(kSequential, RECORD_FORM_VARIABLE, 50);
  FileControlBlock* f = req.input(dir.file("in.dat"), file, 1000);
  const ReadOutcome out = read_to_end(req, f);
  EXPECT_EQ(out.last, 0) << out.error;
  EXPECT_EQ(out.records, records);
  EXPECT_EQ(f->mf_offset, file.size());
}

// Positions past 4 GiB: a slot in a sparse file behind a hole of 4 GiB is
// read where it is, not 4 GiB earlier.
TEST(MfRead, SlotsBeyondFourGibibytes) {
  const uint64_t far = (uint64_t{1} << 32) + 128;
  struct {
    const Plugin* plugin;
    uint8_t form;
    Bytes head;
    Bytes slot;
    const char* record;
  } cases[] = {
      {&kSequential, RECORD_FORM_VARIABLE, header(10), raw({0x40, 0x03}) + "FAR" + "   ", "FAR"},
      {&kRelative, RECORD_FORM_FIXED, "", "FARAWAY..." + raw({0x0D, 0x0A}), "FARAWAY..."},
  };
  for (const auto& c : cases) {
    testenv::TempDir dir;
    const std::string path = dir.file("sparse.dat");
    testenv::write_file(path, c.head);
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, c.slot.data(), c.slot.size(), static_cast<off_t>(far)), static_cast<ssize_t>(c.slot.size()));
    ::close(fd);
    Request req(*c.plugin, c.form, 10);
    FileControlBlock* f = req.add_file(path, OPEN_MODE_READ, 4096);
    ASSERT_EQ(mf::open_file(f, &req.status), 0);
    // As if the reader had gone through the 4 GiB before.
    f->mf_header_size = 2;
    f->mf_offset = far;
    const ReadOutcome out = read_to_end(req, f);
    EXPECT_EQ(out.last, 0) << out.error;
    EXPECT_EQ(out.records, std::vector<Bytes>{c.record});
    EXPECT_EQ(f->mf_offset, far + c.slot.size());
  }
}

// A file door whose reads come back in small pieces, fail with ENOMEM above
// a size, or fail with an error after some bytes.
struct PieceDoor {
  size_t piece = 0;          // most bytes a read returns; 0 no limit
  size_t nomem_above = 0;    // reads asking more fail with ENOMEM; 0 never
  size_t fail_after = 0;     // after this many bytes reads fail with fail_errno; 0 never
  int fail_errno = 0;
  size_t delivered = 0;
  std::vector<size_t> asked;  // sizes the reads asked for
};

PieceDoor*& door() {
  static PieceDoor* d = nullptr;
  return d;
}

ssize_t piece_read(int fd, void* buf, size_t n) {
  PieceDoor* d = door();
  d->asked.push_back(n);
  if (d->nomem_above != 0 && n > d->nomem_above) {
    errno = ENOMEM;
    return -1;
  }
  if (d->fail_after != 0 && d->delivered >= d->fail_after) {
    errno = d->fail_errno;
    return -1;
  }
  if (d->piece != 0 && n > d->piece) n = d->piece;
  const ssize_t got = file_ops_system()->read(fd, buf, n);
  if (got > 0) d->delivered += static_cast<size_t>(got);
  return got;
}

class ScopedPieceDoor {
 public:
  ScopedPieceDoor() {
    ops_ = *file_ops_system();
    ops_.read = piece_read;
    door() = &state;
    previous_ = file_ops_install(&ops_);
  }
  ~ScopedPieceDoor() {
    file_ops_install(previous_);
    door() = nullptr;
  }
  PieceDoor state;

 private:
  FileOps ops_{};
  const FileOps* previous_ = nullptr;
};

TEST(MfReadSequentialFixed, ShortReadsFillTheBlockWithWholeRecords) {
  // A pipe hands over 7 bytes at a time; records are 6 bytes: no block
  // may end inside a record.
  Bytes file;
  for (int i = 0; i < 50; ++i) file += "R" + std::string(1, static_cast<char>('A' + i % 26)) + "-" + std::to_string(100 + i);
  testenv::TempDir dir;
  ScopedPieceDoor pipe;
  pipe.state.piece = 7;
  Request req(kSequential, RECORD_FORM_FIXED, 6);
  FileControlBlock* f = req.input(dir.file("in.dat"), file, 60);
  const ReadOutcome out = read_to_end(req, f);
  EXPECT_EQ(out.last, 0) << out.error;
  EXPECT_EQ(out.records, split_fixed(file, 6));
  for (size_t i = 0; i + 1 < out.block_records.size(); ++i) EXPECT_EQ(out.block_records[i], 10u);
}

TEST(MfReadSequentialFixed, SpecialOutcomesOfARead) {
  const struct {
    const char* name;
    PieceDoor door;
    uint32_t record_length;
    Bytes file;
    std::vector<Bytes> records;
    int last;
    const char* text;
  } cases[] = {
      // Error 8: the request is halved until the device takes it.
      {"too large a request", {0, 16, 0, 0, 0, {}}, 6, "REC001REC002REC003REC004", {"REC001", "REC002", "REC003", "REC004"},
       0, ""},
      // In that mode a closing 1A 0D 0A behind whole records is dropped.
      {"end mark behind whole records", {0, 16, 0, 0, 0, {}}, 6, "REC001REC002" + raw({0x1A, 0x0D, 0x0A}),
       {"REC001", "REC002"}, 0, ""},
      // Where those bytes complete a record they are data.
      {"end-mark bytes that are a record", {0, 16, 0, 0, 0, {}}, 3, "ABC" + raw({0x1A, 0x0D, 0x0A}),
       {"ABC", raw({0x1A, 0x0D, 0x0A})}, 0, ""},
      // Outside that mode nothing is dropped.
      {"end mark without error 8", {}, 6, "REC001REC002" + raw({0x1A, 0x0D, 0x0A}), {}, -1, "miss match record-length"},
      // The writer of a pipe went away: what was read counts.
      {"broken pipe", {6, 0, 12, EPIPE, 0, {}}, 6, "REC001REC002REC003", {"REC001", "REC002"}, 0, ""},
      {"read error", {6, 0, 6, EIO, 0, {}}, 6, "REC001REC002", {}, -1, "1117"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir dir;
    ScopedPieceDoor device;
    device.state = c.door;
    Request req(kSequential, RECORD_FORM_FIXED, c.record_length);
    FileControlBlock* f = req.input(dir.file("in.dat"), c.file, 60);
    const ReadOutcome out = read_to_end(req, f);
    EXPECT_EQ(out.last, c.last);
    if (c.last == 0) {
      EXPECT_EQ(out.records, c.records);
    } else {
      EXPECT_EQ(out.error, c.text);
    }
  }
}

}  // namespace
}  // namespace test_mf_read
