// The Micro Focus writers: the files they make byte for byte, that the
// readers read them back, their limits, and what they refuse.
#include <gtest/gtest.h>

#include <cerrno>
#include <random>

#include "platform/fileio.h"
#include "plugins/mfcobol/mf_harness.h"

namespace test_mf_write {
namespace {

using namespace mf_test;

// Expected files take their header from mf::build_file_header and not from literal bytes.
// HeadersAndSlotsAsWritten therefore checks some header bytes on its own, and the golden fixtures
// cover whole files.
Bytes header(uint32_t max_length, uint8_t kind) {
  uint8_t h[128];
  mf::build_file_header(h, kind, max_length);
  return Bytes(reinterpret_cast<char*>(h), 128);
}

// Writes records to a new file in blocks of per_block and returns the file.
Bytes written(const Plugin& plugin, uint8_t form, uint32_t record_length, const std::vector<Bytes>& records,
              size_t per_block) {
  testenv::TempDir dir;
  Request req(plugin, form, record_length);
  // The 1 MiB block must hold per_block records with their 4-byte length words. The largest use
  // here is six records of up to 70000 bytes in one block, at most 6 * 70004 = 420024 bytes.
  FileControlBlock* f = req.output(dir.file("out.dat"), 1 << 20);
  EXPECT_GE(write_records(req, f, records, per_block), 0) << req.error();
  // The close has to come before the file is read, since an output takes its place under the
  // target name when it is completed.
  EXPECT_EQ(mf::close_file(f, &req.status), 0);
  return testenv::read_file(dir.file("out.dat"));
}

std::vector<Bytes> read_back(const Plugin& plugin, uint8_t form, uint32_t record_length, const Bytes& file) {
  testenv::TempDir dir;
  Request req(plugin, form, record_length);
  // Room for at least four records of the greatest length, because the readers refuse a block that
  // cannot hold the longest one. For 70000 this gives 4 * 70008 + 65536 = 345568 bytes.
  FileControlBlock* f = req.input(dir.file("in.dat"), file, 4 * (size_t{record_length} + 8) + (1 << 16));
  const ReadOutcome out = read_to_end(req, f);
  EXPECT_EQ(out.last, 0) << out.error;
  return out.records;
}

TEST(MfWrite, GoldenFilesByteForByte) {
  const struct {
    const char* fixture;
    uint32_t record_length;
    std::vector<Bytes> records;
  } cases[] = {
      {"seq_variable.hex", 10, {"ABC", "HELLO12", "", "0123456789"}},
      {"seq_variable_long.hex", 4095, {"ABC", "HELLO"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    // The four records go out as four blocks, as 3 + 1, and as a single block. The file must be
    // the same each time: one header at the front and no trace of where a block ended.
    for (size_t per_block : {size_t{1}, size_t{3}, size_t{100}})
      EXPECT_EQ(written(kSequential, RECORD_FORM_VARIABLE, c.record_length, c.records, per_block), fixture(c.fixture));
  }
  EXPECT_EQ(written(kSequential, RECORD_FORM_FIXED, 6, {"REC003", "REC001", "REC002"}, 2), fixture("seq_fixed.hex"));
}

TEST(MfWrite, HeadersAndSlotsAsWritten) {
  // Record headers have 2 bytes up to a maximum length of 4094 and 4 bytes from 4095 on.
  // Sequential variable slots are filled with spaces to a multiple of 4: "ABC" takes 2 + 3 + 3 = 8
  // bytes, or 4 + 3 + 1 = 8 with the long header. Relative variable slots are filled with zero
  // bytes to the full record length and then closed with 0D 0A, so "HELLO" at length 8 takes 2 + 8
  // + 2 = 12.
  const struct {
    const char* name;
    const Plugin* plugin;
    uint8_t form;
    uint32_t record_length;
    Bytes record;
    Bytes file;
  } cases[] = {
      {"sequential 4094", &kSequential, RECORD_FORM_VARIABLE, 4094, "ABC",
       header(4094, 1) + raw({0x40, 0x03}) + "ABC" + "   "},
      {"sequential 4095", &kSequential, RECORD_FORM_VARIABLE, 4095, "ABC",
       header(4095, 1) + raw({0x40, 0, 0, 0x03}) + "ABC" + " "},
      {"sequential 7 bytes", &kSequential, RECORD_FORM_VARIABLE, 100, "HELLO12",
       header(100, 1) + raw({0x40, 0x07}) + "HELLO12" + "   "},
      {"relative variable", &kRelative, RECORD_FORM_VARIABLE, 8, "HELLO",
       header(8, 3) + raw({0x40, 0x05}) + "HELLO" + raw({0, 0, 0, 0x0D, 0x0A})},
      {"relative variable 4095", &kRelative, RECORD_FORM_VARIABLE, 4095, "AB",
       header(4095, 3) + raw({0x40, 0, 0, 0x02}) + "AB" + Bytes(4093, '\0') + raw({0x0D, 0x0A})},
      {"relative fixed", &kRelative, RECORD_FORM_FIXED, 5, "WXYZ!", "WXYZ!" + raw({0x0D, 0x0A})},
      {"sequential fixed", &kSequential, RECORD_FORM_FIXED, 5, "WXYZ!", "WXYZ!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = written(*c.plugin, c.form, c.record_length, {c.record}, 1);
    EXPECT_EQ(file, c.file);
    if (c.form == RECORD_FORM_VARIABLE) {
      // Bytes 0-3, 36-37, 39, 48, 56-57 and 61 as listed, the rest 0.
      const bool long_headers = c.record_length >= 4095;
      // The first bytes count what follows them in the 128-byte header: 7E is 126 = 128 - 2 with
      // short record headers, 7C is 124 = 128 - 4 with long ones.
      EXPECT_EQ(file.substr(0, 4), long_headers ? raw({0x30, 0, 0, 0x7C}) : raw({0x30, 0x7E, 0, 0}));
      // The maximum length is stored high byte first, for example 4095 as 0F FF and 100 as 00 64.
      EXPECT_EQ(file.substr(56, 2), raw({static_cast<int>(c.record_length >> 8), static_cast<int>(c.record_length & 0xFF)}));
    }
    EXPECT_EQ(read_back(*c.plugin, c.form, c.record_length, file), std::vector<Bytes>{c.record});
  }
}

// Records of random content and length (at most record_length; all of it
// for fixed records).
std::vector<Bytes> random_records(size_t n, uint32_t record_length, bool variable, unsigned seed) {
  // The generator's sequence is fixed by the standard, so a seed gives the same records on each
  // run and a failure can be repeated.
  std::mt19937 rng(seed);
  std::vector<Bytes> out;
  for (size_t i = 0; i < n; ++i) {
    // The remainder of record_length + 1 lets both ends occur: empty records and records of the
    // full length.
    const size_t len = variable ? rng() % (record_length + 1) : record_length;
    Bytes r(len, '\0');
    // Any byte value may turn up, including 0D, 0A, spaces and zeros. Readers must go by lengths
    // and slot sizes, not by bytes that look like padding or a line end.
    for (char& ch : r) ch = static_cast<char>(rng());
    out.push_back(r);
  }
  return out;
}

TEST(MfWrite, EveryWrittenFormReadsBack) {
  // Length 13 is not a multiple of 4, so full-length variable records need padding as well. 4094
  // and 4095 lie on either side of the change in record header size.
  const struct {
    const Plugin* plugin;
    uint8_t form;
    uint32_t record_length;
    size_t count;
  } cases[] = {
      {&kSequential, RECORD_FORM_FIXED, 13, 5000},    {&kSequential, RECORD_FORM_VARIABLE, 13, 5000},
      {&kRelative, RECORD_FORM_FIXED, 13, 5000},      {&kRelative, RECORD_FORM_VARIABLE, 13, 5000},
      {&kSequential, RECORD_FORM_VARIABLE, 4094, 50}, {&kSequential, RECORD_FORM_VARIABLE, 4095, 50},
      {&kRelative, RECORD_FORM_VARIABLE, 4095, 50},
      // Maximum record lengths of 65536 and more: the header's length field
      // is read as it is written.
      {&kSequential, RECORD_FORM_VARIABLE, 70000, 6}, {&kRelative, RECORD_FORM_VARIABLE, 70000, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.plugin->type_code) + " " + static_cast<char>(c.form) + " " +
                 std::to_string(c.record_length));
    const std::vector<Bytes> records = random_records(c.count, c.record_length, c.form == RECORD_FORM_VARIABLE, 11);
    // Blocks of 77 do not divide the counts evenly: 5000 records make 64 full blocks and a last
    // one of 72.
    const Bytes file = written(*c.plugin, c.form, c.record_length, records, 77);
    EXPECT_EQ(read_back(*c.plugin, c.form, c.record_length, file), records);
  }
}

TEST(MfWrite, SequentialFixedLimits) {
  // L the record length, S the size limit, R the record limit; `done` the
  // records already in the file (at L bytes each).
  const struct {
    const char* name;
    uint32_t length;
    uint64_t size_limit;
    uint64_t record_limit;
    uint64_t done;
    uint32_t block_records;
    // The answer is the number of bytes written, in whole records. With a size limit of 100 and
    // 30-byte records, 100 / 30 = 3 records fit, so 90 is returned and 7 of 10 stay in the block.
    // A limit below one record gives -3 and writes nothing.
    int answer;
    uint32_t left;
    // Set as soon as the limit is used up, even when the block ends exactly there and nothing is
    // left over.
    bool limit_reached;
  } cases[] = {
      {"record limit inside the block", 10, 0, 10, 0, 25, 100, 15, true},
      {"size limit inside the block", 30, 100, 0, 0, 10, 90, 7, true},
      {"size limit below one record", 30, 20, 0, 0, 10, -3, 10, false},
      {"record limit first", 30, 100, 2, 0, 10, 60, 8, true},
      {"size limit first", 30, 100, 5, 0, 10, 90, 7, true},
      {"both limits beyond the block", 10, 1000, 50, 0, 10, 100, 0, false},
      {"record limit at the block's end", 10, 0, 10, 0, 10, 100, 0, true},
      {"record limit already reached", 10, 0, 10, 10, 5, 0, 5, true},
      {"record limit partly used", 10, 0, 10, 7, 5, 30, 2, true},
      {"no limits", 10, 0, 0, 0, 25, 250, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir dir;
    Request req(kSequential, RECORD_FORM_FIXED, c.length);
    req.info().size_limit = c.size_limit;
    req.info().record_limit = c.record_limit;
    FileControlBlock* f = req.output(dir.file("out.dat"), 4096);
    // Both counters are set together so that they agree on the records assumed to be there. With 7
    // of 10 done, 3 more are taken from a block of 5. The file itself starts out empty, so its
    // contents below are this block's bytes alone.
    f->records_written = c.done;
    f->bytes_written = c.done * c.length;
    Bytes block;
    // Each record repeats a letter of its own, so a record written twice, skipped or out of order
    // would show in the comparison.
    for (uint32_t i = 0; i < c.block_records; ++i) block += Bytes(c.length, static_cast<char>('a' + i % 26));
    req.block_of(f).load(block, c.block_records);
    EXPECT_EQ(req.write(f), c.answer);
    EXPECT_EQ(req.block_of(f).desc.record_count, c.left);
    EXPECT_EQ(f->limit_reached != 0, c.limit_reached);
    const Bytes content = req.contents(f);
    EXPECT_EQ(content, block.substr(0, c.answer > 0 ? static_cast<size_t>(c.answer) : 0));
    if (c.answer >= 0) {
      EXPECT_EQ(f->records_written, c.done + c.block_records - c.left);
    }
  }
}

TEST(MfWrite, PerRecordWritersLimits) {
  const struct {
    const char* name;
    const Plugin* plugin;
    uint8_t form;
    uint64_t record_limit;
    uint64_t size_limit;
    // Counts bytes of the block, not of the file: a variable record is its 4-byte length word plus
    // 8 data bytes, 12 in all. A relative fixed record counts 8 here although its slot in the file
    // is 10 bytes long.
    int answer;          // bytes of the block consumed
    uint32_t left;
    // Unlike the sequential fixed writer, these writers set the flag when a record is left that
    // the limit keeps out. A block that ends exactly at the limit leaves it 0.
    bool limit_reached;
    size_t file_records;
  } cases[] = {
      {"relative fixed, record limit", &kRelative, RECORD_FORM_FIXED, 3, 0, 3 * 8, 2, true, 3},
      {"relative variable, record limit", &kRelative, RECORD_FORM_VARIABLE, 2, 0, 2 * 12, 3, true, 2},
      {"sequential variable, record limit", &kSequential, RECORD_FORM_VARIABLE, 4, 0, 4 * 12, 1, true, 4},
      {"limit at the block's end", &kSequential, RECORD_FORM_VARIABLE, 5, 0, 5 * 12, 0, false, 5},
      // A byte-size limit is not supported: -2 before anything is written.
      {"relative fixed, size limit", &kRelative, RECORD_FORM_FIXED, 0, 100, -2, 5, false, 0},
      {"relative variable, size limit", &kRelative, RECORD_FORM_VARIABLE, 0, 100, -2, 5, false, 0},
      {"sequential variable, size limit", &kSequential, RECORD_FORM_VARIABLE, 3, 100, -2, 5, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir dir;
    Request req(*c.plugin, c.form, 8);
    req.info().record_limit = c.record_limit;
    req.info().size_limit = c.size_limit;
    FileControlBlock* f = req.output(dir.file("out.dat"), 4096);
    std::vector<Bytes> records = {"REC1AAAA", "REC2BBBB", "REC3CCCC", "REC4DDDD", "REC5EEEE"};
    Bytes block;
    for (const Bytes& r : records) block += c.form == RECORD_FORM_VARIABLE ? length_word(r) : r;
    req.block_of(f).load(block, 5);
    EXPECT_EQ(req.write(f), c.answer);
    EXPECT_EQ(req.block_of(f).desc.record_count, c.left);
    EXPECT_EQ(f->limit_reached != 0, c.limit_reached);
    if (c.answer < 0) {
      // The refusal comes before the file header too, so a variable file is still 0 bytes long.
      EXPECT_EQ(req.contents(f), "");
      continue;
    }
    EXPECT_EQ(f->records_written, c.file_records);
    records.resize(c.file_records);
    EXPECT_EQ(read_back(*c.plugin, c.form, 8, req.contents(f)), records);
    // The next block finds the limit at once.
    if (c.limit_reached) {
      req.block_of(f).load(length_word("X"), 1);
      // Cleared so that the 1 seen afterwards must come from this call. records_written still
      // stands at the limit, so nothing of the block is consumed, and its form does not matter to
      // the fixed writer.
      f->limit_reached = 0;
      EXPECT_EQ(req.write(f), 0);
      EXPECT_EQ(f->limit_reached, 1);
    }
  }
}

TEST(MfWrite, TheIndexedPluginWritesNothing) {
  for (uint8_t form : {RECORD_FORM_FIXED, RECORD_FORM_VARIABLE}) {
    const struct {
      uint64_t record_limit;
      uint64_t size_limit;
      // Either limit gives -2 ahead of the plain refusal of -1. In all three cases the stale text
      // has to be cleared.
      int answer;
    } cases[] = {{0, 0, -1}, {10, 0, -2}, {0, 100, -2}};
    for (const auto& c : cases) {
      testenv::TempDir dir;
      Request req(kIndexed, form, 4);
      req.info().record_limit = c.record_limit;
      req.info().size_limit = c.size_limit;
      FileControlBlock* f = req.output(dir.file("out.dat"), 4096);
      std::strcpy(req.status.error_text, "stale");
      req.block_of(f).load(form == RECORD_FORM_FIXED ? Bytes("ABCD") : length_word("ABCD"), 1);
      EXPECT_EQ(req.write(f), c.answer);
      EXPECT_EQ(req.error(), "");
      EXPECT_EQ(req.contents(f), "");
    }
  }
}

TEST(MfWrite, AFileMarkedFullTakesNothingMore) {
  for (const Plugin* plugin : {&kSequential, &kRelative}) {
    for (uint8_t form : {RECORD_FORM_FIXED, RECORD_FORM_VARIABLE}) {
      testenv::TempDir dir;
      Request req(*plugin, form, 4);
      FileControlBlock* f = req.output(dir.file("out.dat"), 4096);
      f->disk_full = 1;
      req.block_of(f).load(form == RECORD_FORM_FIXED ? Bytes("ABCD") : length_word("ABCD"), 1);
      EXPECT_EQ(req.write(f), 0);
      // The record stays in the block and the answer is 0, not an error, so a caller has to look
      // at record_count to see that nothing was taken.
      EXPECT_EQ(req.block_of(f).desc.record_count, 1u);
      EXPECT_EQ(req.contents(f), "");
    }
  }
}

// A file door whose writes take at most a few bytes each, as a pipe or a
// slow device may.
ssize_t short_write(int fd, const void* buf, size_t n) {
  // Returning fewer bytes than asked is a normal outcome of a write; the caller has to go on with
  // the rest.
  return file_ops_system()->write(fd, buf, n < 5 ? n : 5);
}

TEST(MfWrite, ShortWritesLoseNothing) {
  FileOps ops = *file_ops_system();
  ops.write = short_write;
  const std::vector<Bytes> records = random_records(300, 20, true, 5);
  std::vector<Bytes> fixed_records = random_records(300, 20, false, 6);
  const struct {
    const Plugin* plugin;
    uint8_t form;
  } cases[] = {{&kSequential, RECORD_FORM_FIXED}, {&kSequential, RECORD_FORM_VARIABLE},
               {&kRelative, RECORD_FORM_FIXED},   {&kRelative, RECORD_FORM_VARIABLE}};
  for (const auto& c : cases) {
    const std::vector<Bytes>& input = c.form == RECORD_FORM_FIXED ? fixed_records : records;
    // Made before the short-write door is installed, so it serves as the reference for the same
    // input.
    const Bytes plain = written(*c.plugin, c.form, 20, input, 64);
    const FileOps* previous = file_ops_install(&ops);
    const Bytes pieced = written(*c.plugin, c.form, 20, input, 64);
    // The previous door goes back before anything else is written. It also must not stay installed
    // beyond this test, as ops is a local variable.
    file_ops_install(previous);
    EXPECT_EQ(pieced, plain);
  }
}

TEST(MfWrite, OffsetsCountPastFourGibibytes) {
  testenv::TempDir dir;
  Request req(kSequential, RECORD_FORM_VARIABLE, 10);
  FileControlBlock* f = req.output(dir.file("out.dat"), 4096);
  // As if 4 GiB had been written before: the header is not written again
  // and the position goes on counting.
  f->mf_offset = (uint64_t{1} << 32) - 4;
  req.block_of(f).load(length_word("ABC") + length_word("HELLO12"), 2);
  // The answer counts the block's bytes, 7 + 11 = 18, while the position below moves by the padded
  // slots, 8 + 12 = 20.
  EXPECT_EQ(req.write(f), 4 + 3 + 4 + 7);
  // This crosses 4 GiB and ends at 2^32 + 16; a 32-bit position would have wrapped to 16.
  EXPECT_EQ(f->mf_offset, (uint64_t{1} << 32) - 4 + 8 + 12);
  EXPECT_EQ(req.contents(f), raw({0x40, 0x03}) + "ABC   " + raw({0x40, 0x07}) + "HELLO12   ");
}

}  // namespace
}  // namespace test_mf_write
