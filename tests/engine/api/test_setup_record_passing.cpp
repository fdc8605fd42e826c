// A sort whose caller puts and takes the records through the put and get
// slots of DRVOFUNC: every put form (one record, a block; fixed, variable,
// text) and get form (one record, a whole buffer) sorts in memory and
// through work files; the slots switch back to the checked entries when
// the input and the data end, so calls out of order are refused (messages
// 18 and 19, results 101 and 102), at check level 2 from the start; and the
// edge cases of the put checks: wrong lengths, text records without or with
// an inner separator, a variable block that promises too much, an empty
// end of data, an empty sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/api/classic/init_classic.h"
#include "setup_harness.h"

namespace test_setup_record_passing {
namespace {

using setup_test::Environment;
using setup_test::message;
using setup_test::Request;

constexpr uint8_t kPutRecord = 0x01;
constexpr uint8_t kGetRecord = 0x02;
constexpr uint8_t kPutBlock = 0x04;
constexpr uint8_t kGetBuffer = 0x08;

// What one call through a slot answered and printed.
struct Call {
  int32_t result;
  std::string printed;
};

Call call(DrvoRecordProc entry, DRVOREC* rec) {
  testenv::CaptureFd capture(2);
  Call c;
  c.result = entry(rec);
  c.printed = capture.text();
  return c;
}

Call put(Request& r, const std::string& bytes, DrvoRecordProc entry = nullptr) {
  r.rec.record = const_cast<char*>(bytes.data());
  r.rec.record_length = static_cast<uint32_t>(bytes.size());
  r.rec.request_status = 16;
  return call(entry != nullptr ? entry : r.func.put, &r.rec);
}

// A put that is expected to succeed, without capturing what it prints (for
// many records).
int32_t quick_put(Request& r, const std::string& bytes) {
  r.rec.record = const_cast<char*>(bytes.data());
  r.rec.record_length = static_cast<uint32_t>(bytes.size());
  r.rec.request_status = 16;
  return r.func.put(&r.rec);
}

Call end_of_data(Request& r, DrvoRecordProc entry = nullptr) {
  r.rec.record = nullptr;
  r.rec.record_length = 0;
  r.rec.request_status = 17;
  return call(entry != nullptr ? entry : r.func.put, &r.rec);
}

// The records of a record form as the caller passes them in a block.
std::string block_of(uint8_t form, const std::vector<std::string>& records) {
  std::string out;
  for (const std::string& r : records) {
    if (form == 'v') {
      uint32_t length = static_cast<uint32_t>(r.size());
      out.append(reinterpret_cast<const char*>(&length), 4);
    }
    out += r;
  }
  return out;
}

// The records of a whole output buffer handed out by a get.
std::vector<std::string> records_of(uint8_t form, uint32_t length, const std::string& buffer) {
  std::vector<std::string> out;
  size_t p = 0;
  while (p < buffer.size()) {
    size_t n;
    if (form == 'f') {
      n = length;
    } else if (form == 'v') {
      uint32_t l;
      std::memcpy(&l, buffer.data() + p, 4);
      p += 4;
      n = l;
    } else {
      n = buffer.find('\n', p) + 1 - p;
    }
    out.push_back(buffer.substr(p, n));
    p += n;
  }
  return out;
}

// Every record the get slot hands out, until the end of the data.
std::vector<std::string> get_all(Request& r, uint8_t form, uint32_t length, bool whole_buffers) {
  std::vector<std::string> out;
  for (;;) {
    const int32_t result = r.func.get(&r.rec);
    EXPECT_GE(result, 0);
    if (result != 0) break;
    EXPECT_EQ(r.rec.request_status, 16);
    std::string bytes(static_cast<const char*>(r.rec.record), r.rec.record_length);
    if (whole_buffers) {
      for (std::string& rec : records_of(form, length, bytes)) out.push_back(rec);
    } else {
      out.push_back(bytes);
    }
  }
  EXPECT_EQ(r.rec.request_status, 17);
  EXPECT_EQ(r.rec.record, nullptr);
  return out;
}

// A sort of records the caller passes: `reclen` bytes, form 'f', 'v' or
// text ('r': LF-separated lines, whole-line key), passing bits `bits`.
void prepare(Request& r, uint8_t form, uint32_t reclen, uint8_t bits) {
  r.prim.recform = form == 'r' ? 0 : form;
  r.prim.fieldmode = form == 'r' ? 244 : 0;
  r.prim.linedlmt = 1;
  r.prim.reclen = reclen;
  r.prim.recoprat = bits;
  // What the load stub leaves in the table.
  r.func.put = kzr5chkp;
  r.func.get = kzr5chkg;
  r.func.merge = kzr5chkm;
}

// n records with unique 10-digit keys in a scrambled order: fixed records
// of `reclen` bytes, variable records of 10 to 18 bytes, lines of 11 to 19
// bytes with their LF.
std::vector<std::string> test_records(uint8_t form, int n, uint32_t reclen) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "%010u", static_cast<unsigned>(static_cast<uint32_t>(i) * 2654435761u));
    const size_t tail = form == 'f' ? reclen - 10 : static_cast<size_t>(i % 9);
    std::string rec = std::string(key) + std::string(tail, static_cast<char>('a' + i % 26));
    if (form == 'r') rec += '\n';
    out.push_back(rec);
  }
  return out;
}

struct RoundTrip {
  const char* name;
  uint8_t form;
  uint8_t bits;
  int records;
  uint32_t memsize;  // 0: the default
};

TEST(RecordPassing, PutsAndGetsEveryForm) {
  const RoundTrip rows[] = {
      {"fixed, one record per call both ways", 'f', kPutRecord | kGetRecord, 500, 0},
      {"fixed, blocks in, buffers out", 'f', kPutBlock | kGetBuffer, 500, 0},
      {"variable, one record per call both ways", 'v', kPutRecord | kGetRecord, 500, 0},
      {"variable, blocks in, buffers out", 'v', kPutBlock | kGetBuffer, 500, 0},
      {"text, one record per call both ways", 'r', kPutRecord | kGetRecord, 500, 0},
      {"text, blocks in, buffers out", 'r', kPutBlock | kGetBuffer, 500, 0},
      {"fixed through work files", 'f', kPutRecord | kGetRecord, 120000, 4u << 20},
      {"text blocks through work files", 'r', kPutBlock | kGetRecord, 120000, 4u << 20},
  };
  for (const RoundTrip& row : rows) {
    SCOPED_TRACE(row.name);
    const uint32_t reclen = 24;
    const std::vector<std::string> records = test_records(row.form, row.records, reclen);
    Environment env;
    Request r;
    prepare(r, row.form, reclen, row.bits);
    r.prim.memsize = row.memsize;
    ASSERT_EQ(r.init(), 0) << r.printed();
    ASSERT_EQ(r.context()->state, 1);
    ASSERT_EQ(r.func.put, drvoput);
    ASSERT_EQ(r.func.get, drvoget);

    if (row.bits & kPutBlock) {
      // Blocks of up to 1000 records.
      for (size_t i = 0; i < records.size(); i += 1000) {
        std::vector<std::string> part(records.begin() + static_cast<long>(i),
                                      records.begin() + static_cast<long>(std::min(records.size(), i + 1000)));
        Call c = put(r, block_of(row.form, part));
        ASSERT_EQ(c.result, 0) << c.printed;
      }
    } else {
      for (const std::string& rec : records) ASSERT_EQ(quick_put(r, rec), 0);
    }
    EXPECT_EQ(r.context()->state, 2);
    EXPECT_EQ(r.rec.put_count, records.size());
    Call e = end_of_data(r);
    ASSERT_EQ(e.result, 1) << e.printed;
    EXPECT_EQ(r.context()->state, 3);
    EXPECT_EQ(r.func.put, kzr5chkp);
    if (row.memsize != 0) {
      EXPECT_EQ(r.context()->runs_started, 1);
    }

    std::vector<std::string> got = get_all(r, row.form, reclen, (row.bits & kGetBuffer) != 0);
    std::vector<std::string> expected = records;
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(got == expected) << got.size() << " records";
    EXPECT_EQ(r.rec.get_count, records.size());
    EXPECT_EQ(r.context()->state, 5);
    EXPECT_EQ(r.func.get, kzr5chkg);
    EXPECT_EQ(r.term(), 0) << r.printed();
  }
}

// A one-byte zoned key carries its sign in its only byte, so that byte
// travels in a copy entry; the key right behind it must not carry it a
// second time. The copy entries cover every other byte exactly once, and
// the records come back whole.
TEST(RecordPassing, OneByteSignedKeyIsCopiedOnce) {
  Environment env;
  Request r;
  prepare(r, 'f', 10, kPutRecord | kGetRecord);
  r.keys({setup_test::key_entry(5, 1, 162), setup_test::key_entry(6, 1, 161)});
  ASSERT_EQ(r.init(), 0) << r.printed();
  const KeyTable* table = r.context()->key_table;
  std::vector<int> copies(10, 0);
  for (uint32_t i = 0; i < table->count; ++i) {
    const KeyDescriptor& d = table->entries[i];
    if (d.type != 236) continue;
    for (uint32_t b = d.field_offset; b < d.field_offset + d.length; ++b) copies.at(b)++;
  }
  EXPECT_EQ(copies, (std::vector<int>{1, 1, 1, 1, 1, 1, 0, 1, 1, 1}));

  const std::vector<std::string> records = {"abcde2xfgh", "abcde1yfgh", "abcdeqxfgh", "abcde1afgh"};
  for (const std::string& rec : records) ASSERT_EQ(quick_put(r, rec), 0);
  ASSERT_EQ(end_of_data(r).result, 1);
  std::vector<std::string> got = get_all(r, 'f', 10, false);
  std::vector<std::string> sorted_got = got, sorted_records = records;
  std::sort(sorted_got.begin(), sorted_got.end());
  std::sort(sorted_records.begin(), sorted_records.end());
  EXPECT_EQ(sorted_got, sorted_records);
  EXPECT_EQ(r.term(), 0) << r.printed();
}

// At the default check level the slots hold the unchecked entries until
// the input ends and the data ends; after that a put or get goes to the
// checked entry and is refused.
TEST(RecordPassing, PutOrGetAfterEndOfDataIsRefused) {
  Environment env;
  Request r;
  prepare(r, 'f', 4, kPutRecord | kGetRecord);
  ASSERT_EQ(r.init(), 0) << r.printed();
  ASSERT_EQ(put(r, "bbbb").result, 0);
  ASSERT_EQ(put(r, "aaaa").result, 0);
  ASSERT_EQ(end_of_data(r).result, 1);

  Call again = end_of_data(r);
  EXPECT_EQ(again.result, -1);
  EXPECT_EQ(r.rec.result_code, 101);
  EXPECT_NE(again.printed.find(message(18)), std::string::npos) << again.printed;

  r.rec.result_code = 0;
  Call late = put(r, "cccc");
  EXPECT_EQ(late.result, -1);
  EXPECT_NE(late.printed.find(message(18)), std::string::npos) << late.printed;

  EXPECT_EQ(r.rec.result_code, 101);

  // The get slot still holds the unchecked entry, which hands out what the
  // sort holds.
  EXPECT_EQ(r.func.get, drvoget);
  EXPECT_EQ(get_all(r, 'f', 4, false), std::vector<std::string>({"aaaa", "bbbb"}));
}

TEST(RecordPassing, GetAfterEndOfDataIsRefused) {
  Environment env;
  Request r;
  prepare(r, 'f', 4, kPutRecord | kGetRecord);
  ASSERT_EQ(r.init(), 0) << r.printed();
  ASSERT_EQ(put(r, "bbbb").result, 0);
  ASSERT_EQ(end_of_data(r).result, 1);
  EXPECT_EQ(get_all(r, 'f', 4, false), std::vector<std::string>({"bbbb"}));
  EXPECT_EQ(r.func.get, kzr5chkg);
  Call late = call(r.func.get, &r.rec);
  EXPECT_EQ(late.result, -1);
  EXPECT_EQ(r.rec.result_code, 102);
  EXPECT_NE(late.printed.find(message(19)), std::string::npos) << late.printed;
  EXPECT_EQ(r.term(), 0);  // a failure was recorded: cleaned up without a new one
}

// Check level 2: the checked entries stay in DRVOFUNC and refuse every
// call out of order.
TEST(RecordPassing, CheckLevelTwoRefusesCallsOutOfOrder) {
  struct Row {
    const char* name;
    int step;  // calls made first: 0 none, 1 one put, 2 put and end of data, 3 everything got
    bool is_put;
    uint8_t request;
    int rc;
    int msg;
  };
  const Row rows[] = {
      {"get before any put", 0, false, 16, 102, 19},
      {"get while putting", 1, false, 16, 102, 19},
      {"put with request byte 5", 1, true, 5, 101, 18},
      {"put after end of data", 2, true, 16, 101, 18},
      {"second end of data", 2, true, 17, 101, 18},
      {"get after the end of the data", 3, false, 16, 102, 19},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Environment env;
    Request r;
    prepare(r, 'f', 4, kPutRecord | kGetRecord);
    r.prim.chklevel = 2;
    ASSERT_EQ(r.init(), 0) << r.printed();
    ASSERT_EQ(r.func.put, kzr5chkp);
    ASSERT_EQ(r.func.get, kzr5chkg);
    if (row.step >= 1) {
      ASSERT_EQ(put(r, "aaaa").result, 0);
    }
    if (row.step >= 2) {
      ASSERT_EQ(end_of_data(r).result, 1);
    }
    if (row.step >= 3) {
      EXPECT_EQ(get_all(r, 'f', 4, false).size(), 1u);
    }
    EXPECT_EQ(r.func.put, kzr5chkp);
    EXPECT_EQ(r.func.get, kzr5chkg);

    Call c;
    if (row.is_put) {
      r.rec.record = const_cast<char*>("bbbb");
      r.rec.record_length = 4;
      r.rec.request_status = row.request;
      c = call(r.func.put, &r.rec);
    } else {
      c = call(r.func.get, &r.rec);
    }
    EXPECT_EQ(c.result, -1);
    EXPECT_EQ(r.rec.result_code, row.rc);
    EXPECT_NE(c.printed.find(message(row.msg)), std::string::npos) << c.printed;
  }
}

// Fixed records of 80 bytes, one put with 79: message 22, result 111. The
// unchecked entry goes on accepting correct records; the checked one
// refuses everything once a failure is recorded.
TEST(RecordPassing, WrongFixedLength) {
  Environment env;
  Request r;
  prepare(r, 'f', 80, kPutRecord | kGetRecord);
  ASSERT_EQ(r.init(), 0) << r.printed();
  Call short_one = put(r, std::string(79, 'a'));
  EXPECT_EQ(short_one.result, -1);
  EXPECT_EQ(r.rec.result_code, 111);
  EXPECT_NE(short_one.printed.find(message(22, "drvoput")), std::string::npos) << short_one.printed;
  EXPECT_EQ(put(r, std::string(80, 'b')).result, 0);
  EXPECT_EQ(r.rec.put_count, 1u);

  Call checked = put(r, std::string(80, 'c'), kzr5chkp);
  EXPECT_EQ(checked.result, -1);
  EXPECT_NE(checked.printed.find(message(18)), std::string::npos) << checked.printed;
  EXPECT_EQ(r.rec.result_code, 111);  // the first failure stays the request's result code
}

// Records the put checks refuse.
TEST(RecordPassing, RefusedRecords) {
  struct Row {
    const char* name;
    uint8_t form;
    uint8_t bits;
    uint8_t linedlmt;
    std::string record;
    bool checked;
    int rc;
    int msg;
    bool names_entry;  // the message names "drvoput"
  };
  const Row rows[] = {
      {"text without separator, unchecked", 'r', kPutRecord, 1, "abc", false, 117, 86, true},
      {"text without separator, checked", 'r', kPutRecord, 1, "abc", true, 101, 18, false},
      {"text with a separator inside, checked", 'r', kPutRecord, 0, "ab\r\nab\r\n", true, 111, 22, true},
      {"text longer than the record length", 'r', kPutRecord, 1, std::string(20, 'x') + "\n", false, 111, 22,
       true},
      {"text block without separator at its end", 'r', kPutBlock, 1, "a\nb", false, 117, 86, true},
      {"variable record above the record length", 'v', kPutRecord, 1, std::string(17, 'v'), false, 111, 22, true},
      {"fixed block that is no whole number of records", 'f', kPutBlock, 1, std::string(20, 'f'), false, 111, 22,
       true},
      {"no record address", 'f', kPutRecord, 1, "", true, 110, 21, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Environment env;
    Request r;
    prepare(r, row.form, 16, row.bits | kGetRecord);
    r.prim.linedlmt = row.linedlmt;
    ASSERT_EQ(r.init(), 0) << r.printed();
    Call c = put(r, row.record, row.checked ? kzr5chkp : drvoput);
    EXPECT_EQ(c.result, -1);
    EXPECT_EQ(r.rec.result_code, row.rc);
    const std::string text = row.names_entry ? message(row.msg, "drvoput") : message(row.msg);
    EXPECT_NE(c.printed.find(text), std::string::npos) << c.printed;
    EXPECT_EQ(r.rec.put_count, 0u);
  }
}

// A "v" block whose last length word promises more bytes than remain: the
// records before it stay in the sort.
TEST(RecordPassing, VariableBlockThatPromisesTooMuch) {
  Environment env;
  Request r;
  prepare(r, 'v', 16, kPutBlock | kGetRecord);
  ASSERT_EQ(r.init(), 0) << r.printed();
  std::string block = block_of('v', {"zz", "abc"});
  const uint32_t promise = 9;
  block.append(reinterpret_cast<const char*>(&promise), 4);
  block += "only5";
  Call c = put(r, block);
  EXPECT_EQ(c.result, -1);
  EXPECT_EQ(r.rec.result_code, 111);
  EXPECT_NE(c.printed.find(message(22, "drvoput")), std::string::npos) << c.printed;
  EXPECT_EQ(r.rec.put_count, 2u);
  ASSERT_EQ(end_of_data(r, drvoput).result, 1);
  EXPECT_EQ(get_all(r, 'v', 16, false), std::vector<std::string>({"abc", "zz"}));
}

// End of data with an empty input buffer: nothing is handed over for it.
// A block that fills the input buffer exactly leaves the buffer empty; a
// sort that got no record at all answers its first get with the end.
TEST(RecordPassing, EndOfDataWithAnEmptyBuffer) {
  {
    Environment env;
    Request r;
    prepare(r, 'f', 8, kPutBlock | kGetBuffer);
    ASSERT_EQ(r.init(), 0) << r.printed();
    const uint32_t capacity = r.context()->block_records;
    std::vector<std::string> records;
    for (uint32_t i = 0; i < capacity / 8; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "%08u", (i * 7919u) % 100000000u);
      records.push_back(text);
    }
    ASSERT_EQ(put(r, block_of('f', records)).result, 0);
    EXPECT_EQ(r.context()->input_block->record_count, 0u);
    ASSERT_EQ(end_of_data(r).result, 1);
    std::vector<std::string> expected = records;
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(get_all(r, 'f', 8, true) == expected);
    EXPECT_EQ(r.term(), 0) << r.printed();
  }
  {
    Environment env;
    Request r;
    prepare(r, 'r', 8, kPutRecord | kGetRecord);
    ASSERT_EQ(r.init(), 0) << r.printed();
    ASSERT_EQ(end_of_data(r).result, 1);
    Call first = call(r.func.get, &r.rec);
    EXPECT_EQ(first.result, 1) << first.printed;
    EXPECT_EQ(r.rec.request_status, 17);
    EXPECT_EQ(r.rec.record, nullptr);
    EXPECT_EQ(r.term(), 0) << r.printed();
  }
}

// The sides the caller does not pass are files: records put and written
// to a file at the end of data; records read from a file and got.
TEST(RecordPassing, OneSideThroughFiles) {
  {
    Environment env;
    Request r;
    prepare(r, 'r', 8, kPutRecord);
    r.output(env.file("out"));
    ASSERT_EQ(r.init(), 0) << r.printed();
    EXPECT_EQ(r.func.get, drvoget);
    for (const char* line : {"pear\n", "apple\n", "fig\n"}) ASSERT_EQ(put(r, line).result, 0);
    ASSERT_EQ(end_of_data(r).result, 1);
    EXPECT_EQ(r.context()->state, 5);
    EXPECT_EQ(r.func.put, kzr5chkp);
    EXPECT_EQ(r.term(), 0) << r.printed();
    EXPECT_EQ(testenv::read_file(env.file("out")), "apple\nfig\npear\n");
  }
  {
    Environment env;
    testenv::write_file(env.file("in"), "pear\napple\nfig\n");
    Request r;
    prepare(r, 'r', 8, kGetRecord);
    r.inputs({env.file("in")});
    ASSERT_EQ(r.init(), 0) << r.printed();
    EXPECT_EQ(r.context()->state, 3);
    EXPECT_EQ(r.context()->final_output_count, 0u);
    EXPECT_EQ(get_all(r, 'r', 8, false), std::vector<std::string>({"apple\n", "fig\n", "pear\n"}));
    EXPECT_EQ(r.term(), 0) << r.printed();
  }
}

// The figures of a sort whose caller passes both sides.
TEST(RecordPassing, Statistics) {
  Environment env;
  Request r;
  prepare(r, 'f', 4, kPutRecord | kGetRecord);
  r.prim.msglevel = 4;
  r.message_file(env.file("messages"));
  ASSERT_EQ(r.init(), 0) << r.printed();
  for (const char* rec : {"cccc", "aaaa", "bbbb"}) ASSERT_EQ(put(r, rec).result, 0);
  ASSERT_EQ(end_of_data(r).result, 1);
  EXPECT_EQ(get_all(r, 'f', 4, false).size(), 3u);
  EXPECT_EQ(r.term(), 0) << r.printed();
  const std::string text = testenv::read_file(env.file("messages"));
  EXPECT_NE(text.find(message(1047, "drvoput", "3")), std::string::npos) << text;
  EXPECT_NE(text.find(message(1048, "drvoget", "3")), std::string::npos) << text;
  EXPECT_NE(text.find(message(1045, "3")), std::string::npos) << text;
}

// Records the caller puts go through the input-side selection, numbered
// as one input.
TEST(RecordPassing, PutRecordsAreSelected) {
  Environment env;
  Request r;
  prepare(r, 'f', 4, kPutRecord | kGetRecord);
  r.prim.optionfunc = 0x08;
  r.selection({setup_test::select_constant(0, 1, 161, r.keep("a"), 1)});
  ASSERT_EQ(r.init(), 0) << r.printed();
  for (const char* rec : {"a3xx", "bbbb", "a1xx", "cccc", "a2xx"}) ASSERT_EQ(put(r, rec).result, 0);
  ASSERT_EQ(end_of_data(r).result, 1);
  EXPECT_EQ(get_all(r, 'f', 4, false), std::vector<std::string>({"a1xx", "a2xx", "a3xx"}));
  EXPECT_EQ(r.context()->input_count, 5u);
  EXPECT_EQ(r.context()->dropped_by_select, 2u);
  EXPECT_EQ(r.term(), 0) << r.printed();
}

// A request closed while the caller is still putting: result 1.
TEST(RecordPassing, ClosedWhilePutting) {
  Environment env;
  Request r;
  prepare(r, 'f', 4, kPutRecord | kGetRecord);
  ASSERT_EQ(r.init(), 0) << r.printed();
  ASSERT_EQ(put(r, "aaaa").result, 0);
  EXPECT_EQ(r.term(), 1);
}

}  // namespace
}  // namespace test_setup_record_passing
