// Reading and writing records through the Btrieve plug-in: the calls the
// readers and writers make (seen through the recording entry), the block
// forms they fill and empty, their limits and failures, and whole files
// written and read back through the real interface library.
#include "plugins/btrieve/btrieve_harness.h"

namespace test_btrieve_records {
namespace {

using namespace btrieve_test;
using btrvtest::create_data;
using btrvtest::Definition;
using btrvtest::keyed;

// An input group with the recording entry in place and the records it will
// be given (each an answer of status 0), then the end (9).
Group& scripted_input(Request& req, uint32_t record_length, size_t capacity, const std::vector<Answer>& answers) {
  Group& in = req.add("/data/in.btr", OPEN_MODE_READ, record_length, capacity);
  EXPECT_EQ(req.load(in), 0);
  req.fake();
  EXPECT_EQ(req.open(in), 0);
  // What the open recorded is dropped and the answers are queued only now, so the calls a test
  // counts and the answers it scripts belong to its reads alone.
  Recorder::get().calls.clear();
  for (const Answer& a : answers) Recorder::get().script.push_back(a);
  return in;
}

// The -1 lets the reported length follow the bytes. A row below puts 6 there instead, to report
// more than the 4 bytes it delivers.
Answer rec(const Bytes& bytes) { return Answer{0, bytes, -1}; }

TEST(BtrieveReadFixed, WholeRecordsPerBlockThenTheEnd) {
  Request req;
  // 10 bytes hold two records of 4, and the 2 bytes over take no part of a third. The second read
  // places cccc, meets the end and still returns 4; the third asks again and returns 0.
  Group& in = scripted_input(req, 4, 10, {rec("aaaa"), rec("bbbb"), rec("cccc")});
  EXPECT_EQ(req.read(in), 8);
  EXPECT_EQ(in.block->data(), "aaaabbbb");
  EXPECT_EQ(in.block->desc.record_count, 2u);
  EXPECT_EQ(req.read(in), 4);
  EXPECT_EQ(in.block->data(), "cccc");
  // A count the reads cannot have left behind, so the 0 below proves that a read at the end sets
  // it.
  in.block->desc.record_count = 77;
  EXPECT_EQ(req.read(in), 0);
  EXPECT_EQ(in.block->desc.record_count, 0u);
  EXPECT_EQ(in.block->desc.data_end, in.block->desc.data_start);
  // Every step: operation 24 into the current place, the record length
  // allowed, no key buffer, key number 0.
  const auto& calls = Recorder::get().calls;
  ASSERT_EQ(calls.size(), 5u);  // 2 + (1 + the end) + the end
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].operation, 24);
    EXPECT_EQ(calls[i].length_in, 4u);
    EXPECT_TRUE(calls[i].key_null);
    EXPECT_EQ(calls[i].key_number, 0);
    EXPECT_EQ(calls[i].position_block, in.file->position_block);
  }
  EXPECT_EQ(calls[1].data, in.block->desc.data_start + 4);
}

// Each row makes a single read on a fresh request. A block too small for one record gives 0
// without a call to the library, the same result as at the end. A wrong length or a status other
// than the end gives -1, and for a status the error text is its number.
TEST(BtrieveReadFixed, ShortRecordsBlocksAndFailures) {
  struct Row {
    const char* name;
    uint32_t record_length;
    size_t capacity;
    std::vector<Answer> answers;
    int result;
    const char* text;
    Bytes placed;       // the block's records after the call
    size_t calls;
  } rows[] = {
      {"block smaller than a record", 8, 7, {rec("12345678")}, 0, "stale text", "", 0},
      {"short record", 8, 32, {rec("1234")}, -1, "miss match record-length", "", 1},
      {"long record reported", 4, 32, {Answer{0, "1234", 6}}, -1, "miss match record-length", "", 1},
      {"status in the middle", 4, 32, {rec("aaaa"), Answer{2, "", -1}}, -1, "2", "aaaa", 2},
      {"too short for the library", 4, 32, {Answer{22, "", -1}}, -1, "22", "", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Request req;
    Group& in = scripted_input(req, r.record_length, r.capacity, r.answers);
    // Rows that expect this text back show that a result of 0 leaves the error text alone.
    req.stale_error();
    EXPECT_EQ(req.read(in), r.result);
    EXPECT_EQ(req.error(), r.text);
    EXPECT_EQ(Recorder::get().calls.size(), r.calls);
    // Records placed before a failure stay in the block and are counted: status 2 after aaaa
    // leaves 4 bytes and a count of 1. A record of the wrong length is not counted, and the
    // current place does not move past it.
    EXPECT_EQ(Bytes(reinterpret_cast<const char*>(in.block->desc.data_start), in.block->current_offset()), r.placed);
    EXPECT_EQ(in.block->desc.record_count, r.placed.size() / r.record_length);
  }
}

// Variable records: a length word, the record, zeros up to 4; the 5-byte
// record's successor starts 12 bytes after its length word.
TEST(BtrieveReadVariable, LengthWordsAndPadding) {
  Request req(RECORD_FORM_VARIABLE);
  Group& in = scripted_input(req, 10, 64, {rec("abcde"), rec("0123456789"), rec(""), rec("xyz")});
  const int n = req.read(in);
  // 4 + 5 = 9 is padded to 12, 4 + 10 = 14 to 16, the empty record is its length word alone, and 4
  // + 3 = 7 is padded to 8. The result of 40 includes length words and padding.
  EXPECT_EQ(n, 12 + 16 + 4 + 8);
  EXPECT_EQ(in.block->data(), reader_form({"abcde", "0123456789", "", "xyz"}));
  EXPECT_EQ(in.block->desc.record_count, 4u);
  const auto& calls = Recorder::get().calls;
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].data, in.block->desc.data_start + 4) << "the record goes behind its length word";
  EXPECT_EQ(calls[0].length_in, 10u);
  EXPECT_EQ(calls[1].data, in.block->desc.data_start + 12 + 4);
}

// Room is judged before the call, by the longest record allowed and not by the one that comes. In
// a block of 16, ab takes 8 bytes and the 8 left would hold cd, yet no second call is made.
TEST(BtrieveReadVariable, RoomAndLengthChecks) {
  struct Row {
    const char* name;
    size_t capacity;
    std::vector<Answer> answers;
    int result;
    const char* text;
    size_t calls;
  } rows[] = {
      // A record is read only while 4 + 12 (10 rounded up) bytes remain.
      {"room for one slot only", 16, {rec("ab"), rec("cd")}, 8, "stale text", 1},
      {"block smaller than a slot", 15, {rec("ab")}, 0, "stale text", 0},
      // The library reports more than the room allowed.
      {"record longer than the record length", 64, {Answer{0, "0123456789", 11}}, -1, "miss match record-length", 1},
      {"status", 64, {Answer{30, "", -1}}, -1, "30", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Request req(RECORD_FORM_VARIABLE);
    Group& in = scripted_input(req, 10, r.capacity, r.answers);
    req.stale_error();
    EXPECT_EQ(req.read(in), r.result);
    EXPECT_EQ(req.error(), r.text);
    EXPECT_EQ(Recorder::get().calls.size(), r.calls);
  }
}

// An output group with the recording entry in place.
Group& scripted_output(Request& req, uint32_t record_length, size_t capacity) {
  Group& out = req.add("/data/out.btr", OPEN_MODE_WRITE, record_length, capacity);
  req.describe(out, "create");
  EXPECT_EQ(req.load(out), 0);
  req.fake();
  EXPECT_EQ(req.open(out), 0);
  Recorder::get().calls.clear();
  return out;
}

TEST(BtrieveWrite, InsertsEachRecordWithTheKeyBuffer) {
  for (uint8_t form : {RECORD_FORM_FIXED, RECORD_FORM_VARIABLE}) {
    SCOPED_TRACE(form);
    Request req(form);
    Group& out = scripted_output(req, 4, 64);
    const std::vector<Bytes> records = {"abcd", "efgh", "ijkl"};
    const std::vector<Bytes> variable = {"abcd", "e", ""};
    // The fixed form is the records end to end. The variable records have lengths 4, 1 and 0, so
    // an empty record must be inserted too.
    const Bytes bytes = form == RECORD_FORM_FIXED ? "abcdefghijkl" : writer_form(variable);
    out.block->load(bytes, 3);
    EXPECT_EQ(req.write(out), static_cast<int>(bytes.size()));
    // The write uses up the block: the count falls to 0 and the current place moves to the end of
    // the data, while the file's own count goes up.
    EXPECT_EQ(out.block->desc.record_count, 0u);
    EXPECT_EQ(out.block->current_offset(), bytes.size());
    EXPECT_EQ(out.file->records_written, 3u);
    const auto& calls = Recorder::get().calls;
    ASSERT_EQ(calls.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(calls[i].operation, 2);
      EXPECT_EQ(calls[i].data_in, form == RECORD_FORM_FIXED ? records[i] : variable[i]);
      EXPECT_EQ(calls[i].key_buffer, out.info().btrieve_key_buffer);
      EXPECT_EQ(calls[i].key_number, 0);
    }
  }
}

// Each row offers three records of 4 bytes, and a limit of 0 means none. With a record limit of 5
// and 4 already written, one insert reaches it: the result is 4 bytes and two records stay in the
// block. The size limit of 100 gives -2 before any insert, though only 12 bytes are offered.
TEST(BtrieveWrite, LimitsAndFailures) {
  struct Row {
    const char* name;
    uint64_t record_limit;
    uint64_t written_before;
    uint64_t size_limit;
    std::vector<int32_t> answers;
    int result;
    size_t inserts;
    uint8_t limit_reached;
    uint32_t left;          // records left in the block
    const char* text;
  } rows[] = {
      {"no limit", 0, 0, 0, {}, 12, 3, 0, 0, "stale text"},
      {"limit equal to the records written", 5, 5, 0, {}, 0, 0, 1, 3, "stale text"},
      {"limit reached in the block", 5, 4, 0, {}, 4, 1, 1, 2, "stale text"},
      {"byte-size limit", 0, 0, 100, {}, -2, 0, 0, 3, "stale text"},
      {"duplicate key on the second record", 0, 0, 0, {0, 5}, -1, 2, 0, 2, "5"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Request req;
    Group& out = scripted_output(req, 4, 64);
    out.info().record_limit = r.record_limit;
    out.info().size_limit = r.size_limit;
    out.file->records_written = r.written_before;
    for (int32_t a : r.answers) Recorder::get().script.push_back(Answer{a, "", -1});
    out.block->load("abcdefghijkl", 3);
    req.stale_error();
    EXPECT_EQ(req.write(out), r.result);
    EXPECT_EQ(Recorder::get().calls.size(), r.inserts);
    EXPECT_EQ(out.file->limit_reached, r.limit_reached);
    EXPECT_EQ(out.block->desc.record_count, r.left);
    EXPECT_EQ(req.error(), r.text);
    // The first record went in, so the current place is 4, and the refused second record is still
    // among the 2 left.
    if (r.result == -1) {
      EXPECT_EQ(req.status.detail_code, 5);
      EXPECT_EQ(out.block->current_offset(), 4u) << "current stands at the record not written";
      EXPECT_EQ(out.file->records_written, 1u);
    }
  }
}

// ---- whole files through the real interface library ----

std::vector<Bytes> numbered(int n, size_t width) {
  std::vector<Bytes> out;
  for (int i = 0; i < n; ++i) {
    // 7919 shares no factor with 100000, so the six digits differ for up to 100000 records and can
    // serve as unique keys. They do not ascend: record 12 gives 195028 and record 13 gives 102947.
    // The resize pads with a letter, or cuts digits when the width is below 6.
    Bytes r = std::to_string(100000 + (i * 7919) % 100000);
    r.resize(width, static_cast<char>('a' + i % 26));
    out.push_back(r);
  }
  return out;
}

// Writes the records in blocks of `per_block`, closes, and reads the file
// back in blocks of `capacity` bytes.
ReadOutcome round_trip(uint8_t form, const Definition& d, const std::vector<Bytes>& records, uint32_t record_length,
                       size_t per_block, size_t capacity, const std::string& path) {
  {
    // The writing request has its own scope, so it is gone before the reading request opens the
    // same path.
    Request req(form);
    Group& out = req.add(path, OPEN_MODE_WRITE, record_length, 1 << 16);
    req.describe(out, create_data(d));
    req.load_and_open(out);
    for (size_t at = 0; at < records.size(); at += per_block) {
      // The last part may be short: 500 records by 64 make seven blocks of 64 and one of 52.
      std::vector<Bytes> part(records.begin() + at, records.begin() + std::min(records.size(), at + per_block));
      Bytes bytes;
      if (form == RECORD_FORM_VARIABLE) bytes = writer_form(part);
      else for (const Bytes& r : part) bytes += r;
      out.block->load(bytes, static_cast<uint32_t>(part.size()));
      EXPECT_EQ(req.write(out), static_cast<int>(bytes.size())) << req.error();
    }
    EXPECT_EQ(req.close(out), 0) << req.error();
  }
  Request req(form);
  Group& in = req.add(path, OPEN_MODE_READ, record_length, capacity);
  if (!d.owner.empty()) req.set_owner(in, d.owner);
  req.load_and_open(in);
  ReadOutcome outcome = read_to_end(req, in);
  EXPECT_EQ(req.close(in), 0);
  return outcome;
}

TEST(BtrieveFiles, FixedRecordsRoundTrip) {
  testenv::TempDir dir;
  const std::vector<Bytes> records = numbered(500, 20);
  const ReadOutcome got =
      round_trip(RECORD_FORM_FIXED, keyed(20, 6, "USR1"), records, 20, 64, 20 * 7 + 3, dir.file("f.btr"));
  EXPECT_EQ(got.last, 0);
  Bytes expected;
  for (const Bytes& r : records) expected += r;
  // Records come back in the order they were written, though their leading digits do not ascend.
  EXPECT_EQ(got.joined(), expected);
  EXPECT_EQ(got.counts.front(), 7u);
}

TEST(BtrieveFiles, VariableRecordsRoundTrip) {
  testenv::TempDir dir;
  std::vector<Bytes> records = numbered(300, 6);
  // Lengths run from 6 to 46, the record length passed below, and the unique digits stay in front.
  // A read needs 4 + 48 = 52 bytes of room for each slot, so a block of 200 takes several.
  for (size_t i = 0; i < records.size(); ++i) records[i] += Bytes(i % 41, static_cast<char>('A' + i % 26));
  Definition d = keyed(6, 6);
  d.file_flags = 1;
  const ReadOutcome got = round_trip(RECORD_FORM_VARIABLE, d, records, 46, 50, 200, dir.file("v.btr"));
  EXPECT_EQ(got.last, 0);
  EXPECT_EQ(got.joined(), reader_form(records));
}

// An empty file: the first read gives 0 and no data.
TEST(BtrieveFiles, EmptyFile) {
  testenv::TempDir dir;
  // With no records round_trip never calls write, so the open and close alone must leave a file
  // that can be read.
  const ReadOutcome got = round_trip(RECORD_FORM_FIXED, keyed(8, 8), {}, 8, 10, 64, dir.file("e.btr"));
  EXPECT_TRUE(got.chunks.empty());
  EXPECT_EQ(got.last, 0);
}

// A duplicate key through the library: the insert fails with 5, the file
// keeps what came before.
TEST(BtrieveFiles, DuplicateKeyFailsTheWrite) {
  testenv::TempDir dir;
  const std::string path = dir.file("d.btr");
  Request req;
  Group& out = req.add(path, OPEN_MODE_WRITE, 6, 256);
  req.describe(out, create_data(keyed(6, 2)));
  req.load_and_open(out);
  // Three records of 6 bytes with their key in the first 2: ab, cd and ab again, so the third is
  // refused.
  out.block->load("ab0001cd0002ab0003", 3);
  EXPECT_EQ(req.write(out), -1);
  EXPECT_EQ(req.error(), "5");
  EXPECT_EQ(req.status.detail_code, 5);
  EXPECT_EQ(out.file->records_written, 2u);
  // The length 3 is given so that the zero behind cd is compared as well. The refused ab has not
  // replaced the key.
  EXPECT_EQ(std::string(static_cast<const char*>(out.info().btrieve_key_buffer), 3), Bytes("cd\0", 3))
      << "the key buffer holds the last key inserted";
}

}  // namespace
}  // namespace test_btrieve_records
