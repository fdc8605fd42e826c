// The merge of pre-sorted inputs through the classic interface: files on
// both sides inside drvoopen (fixed records and text lines, equal keys
// across inputs, suppression, statistics, an input out of sequence, empty
// inputs and listed outputs, standard output with its byte-order mark), and
// the record-passing merges through drvomrge and kzr5chkm: the caller takes
// the records, gives them, or both (variable records too), with calls out
// of order refused at check level 2 and the given record's address and
// length checked by both entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/context/request_codes.h"
#include "setup_harness.h"

namespace test_setup_merge {
namespace {

namespace fs = std::filesystem;
using setup_test::Environment;
using setup_test::key_entry;
using setup_test::message;
using setup_test::Request;

// Writes inputs in<k> and names them as the request's inputs.
void write_inputs(const Environment& env, Request& r, const std::vector<std::string>& contents) {
  std::vector<std::string> paths;
  for (size_t k = 0; k < contents.size(); ++k) {
    paths.push_back(env.file("in" + std::to_string(k)));
    testenv::write_file(paths.back(), contents[k]);
  }
  r.inputs(paths);
  r.prim.function = 'm';
  r.prim.input_string = static_cast<uint32_t>(contents.size());
}

TEST(Merge, FilesOnBothSides) {
  struct Row {
    const char* name;
    uint8_t recform;
    uint8_t fieldmode;
    uint8_t linedlmt;
    uint32_t reclen;
    std::vector<KeyEntry> keys;
    std::vector<std::string> inputs;
    std::string output;
  };
  const Row rows[] = {
      {"fixed, whole record", 'f', 0, 0, 2, {}, {"aaccee", "bbddff", ""}, "aabbccddeeff"},
      // Equal keys (byte 0): input 0 before input 1, and the order within an
      // input kept.
      {"fixed, equal keys across inputs", 'f', 0, 0, 2, {key_entry(0, 1, 161)}, {"a0b0b1", "a2b2", "b3"},
       "a0a2b0b1b2b3"},
      {"fixed, descending key", 'f', 0, 0, 2, {key_entry(0, 1, 161, 0x20)}, {"c0a0", "d1b1"}, "d1c0b1a0"},
      {"text lines with LF", 0, 244, 1, 16, {}, {"apple\nfig\nplum\n", "banana\ncherry\n", "date\n"},
       "apple\nbanana\ncherry\ndate\nfig\nplum\n"},
      {"text lines with CR LF, key in columns 2..3", 0, 244, 0, 16, {key_entry(2, 2, 161)},
       {"xx10\r\nzz30\r\n", "yy20\r\nww40\r\n"}, "xx10\r\nyy20\r\nzz30\r\nww40\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Environment env;
    Request r;
    write_inputs(env, r, row.inputs);
    r.output(env.file("out"));
    r.prim.recform = row.recform;
    r.prim.fieldmode = row.fieldmode;
    r.prim.linedlmt = row.linedlmt;
    r.prim.reclen = row.reclen;
    if (!row.keys.empty()) r.keys(row.keys);
    ASSERT_EQ(r.init(), 0) << r.printed();
    SortContext* ctx = r.context();
    EXPECT_EQ(ctx->state, STATE_COMPLETE);
    EXPECT_EQ(r.rec.result_code, 0);
    EXPECT_EQ(ctx->final_output_count, ctx->output_count);
    EXPECT_EQ(r.term(), 0) << r.printed();
    EXPECT_EQ(testenv::read_file(env.file("out")), row.output);
  }
}

TEST(Merge, StatisticsOfTheInputsAndTheOutput) {
  Environment env;
  Request r;
  write_inputs(env, r, {"aaaacccc", "bbbbddddeeee"});
  r.output(env.file("out"));
  r.prim.reclen = 4;
  r.prim.msglevel = 4;
  r.message_file(env.file("messages"));
  ASSERT_EQ(r.init(), 0) << r.printed();
  EXPECT_EQ(r.term(), 0) << r.printed();
  const std::string text = testenv::read_file(env.file("messages"));
  EXPECT_NE(text.find(message(1047, env.file("in0").c_str(), "2")), std::string::npos) << text;
  EXPECT_NE(text.find(message(1047, env.file("in1").c_str(), "3")), std::string::npos) << text;
  EXPECT_NE(text.find(message(1044, "5")), std::string::npos) << text;
  EXPECT_NE(text.find(message(1048, env.file("out").c_str(), "5")), std::string::npos) << text;
  EXPECT_NE(text.find(message(1045, "5")), std::string::npos) << text;
  EXPECT_EQ(text.find("Logical error"), std::string::npos) << text;
  EXPECT_EQ(testenv::read_file(env.file("out")), "aaaabbbbccccddddeeee");
}

TEST(Merge, SuppressionKeepsTheLastOfEachGroup) {
  // Key = byte 0; the second byte names the input.
  Environment env;
  Request r;
  write_inputs(env, r, {"a0b0", "a1", "a2c2"});
  r.output(env.file("out"));
  r.prim.reclen = 2;
  r.prim.optionfunc = 0x02;
  r.prim.msglevel = 3;
  r.message_file(env.file("messages"));
  r.keys({key_entry(0, 1, 161)});
  ASSERT_EQ(r.init(), 0) << r.printed();
  EXPECT_EQ(r.context()->suppressed_by_suppress, 2u);
  EXPECT_EQ(r.term(), 0) << r.printed();
  EXPECT_EQ(testenv::read_file(env.file("out")), "a2b0c2");
  const std::string text = testenv::read_file(env.file("messages"));
  EXPECT_NE(text.find(message(1051, "2")), std::string::npos) << text;
  EXPECT_NE(text.find(message(1044, "5")), std::string::npos) << text;
  EXPECT_NE(text.find(message(1045, "3")), std::string::npos) << text;
}

TEST(Merge, SummationKeepsTheLastOfEachGroupWithTheSums) {
  // Key = byte 0, a 3-digit unsigned zoned field summed at bytes 1..3.
  Environment env;
  Request r;
  write_inputs(env, r, {"a001b005", "a010", "a100c007"});
  r.output(env.file("out"));
  r.prim.reclen = 4;
  r.prim.optionfunc = 0x04;
  r.prim.msglevel = 3;
  r.message_file(env.file("messages"));
  r.keys({key_entry(0, 1, 161)});
  r.summation({setup_test::sum_field(1, 3, 167)});
  ASSERT_EQ(r.init(), 0) << r.printed();
  EXPECT_EQ(r.context()->suppressed_by_sum, 2u);
  EXPECT_EQ(r.rec.result_code, 0);
  EXPECT_EQ(r.term(), 0) << r.printed();
  EXPECT_EQ(testenv::read_file(env.file("out")), "a111b005c007");
  const std::string text = testenv::read_file(env.file("messages"));
  EXPECT_NE(text.find(message(1050, "2")), std::string::npos) << text;
}

TEST(Merge, SummedTextLinesAreFormattedOnce) {
  // Text lines, key in column 0, a 3-character number summed in columns
  // 1..3 and every line written zero-filled.
  Environment env;
  Request r;
  write_inputs(env, r, {"a  1\nb  5\n", "a 20\n", "a300\nc  7\n"});
  r.output(env.file("out"));
  r.prim.fieldmode = 244;
  r.prim.linedlmt = 1;
  r.prim.reclen = 8;
  r.prim.optionfunc = 0x04;
  r.keys({key_entry(0, 1, 161)});
  r.summation({setup_test::sum_field(1, 3, 161, 0, 177)});
  ASSERT_EQ(r.init(), 0) << r.printed();
  EXPECT_EQ(r.term(), 0) << r.printed();
  EXPECT_EQ(testenv::read_file(env.file("out")), "a321\nb005\nc007\n");
}

TEST(Merge, InputSelectionDropsRecordsBeforeTheMerge) {
  // Keep the records whose second byte is "k"; the dropped ones are counted
  // and do not take part in the sequence check.
  Environment env;
  Request r;
  write_inputs(env, r, {"akzxbk", "bxckdx", "zx"});
  r.output(env.file("out"));
  r.prim.reclen = 2;
  r.prim.optionfunc = 0x08;
  r.prim.msglevel = 3;
  r.message_file(env.file("messages"));
  r.keys({key_entry(0, 1, 161)});
  r.selection({setup_test::select_constant(1, 1, 161, "k", 1)});
  ASSERT_EQ(r.init(), 0) << r.printed();
  EXPECT_EQ(r.context()->dropped_by_select, 4u);
  EXPECT_EQ(r.term(), 0) << r.printed();
  EXPECT_EQ(testenv::read_file(env.file("out")), "akbkck");
  const std::string text = testenv::read_file(env.file("messages"));
  EXPECT_NE(text.find(message(1049, "4")), std::string::npos) << text;
  EXPECT_NE(text.find(message(1044, "7")), std::string::npos) << text;
}

TEST(Merge, AnInputOutOfSequenceFailsTheRequest) {
  Environment env;
  Request r;
  write_inputs(env, r, {"aabbcc", "ddffee"});
  r.output(env.file("out"));
  r.prim.reclen = 2;
  EXPECT_EQ(r.init(), -1);
  EXPECT_EQ(r.rec.result_code, 114);
  EXPECT_NE(r.printed().find(message(40)), std::string::npos) << r.printed();
  EXPECT_EQ(r.context()->state, STATE_MERGE_OPEN);
  EXPECT_EQ(r.term(), 0);  // a recorded failure: cleaned up without a new one
}

TEST(Merge, EmptyInputsAndListedOutputs) {
  // Every input empty: the first listed output is written empty, a listed
  // file that exists is emptied, one that does not is not created.
  Environment env;
  Request r;
  write_inputs(env, r, {"", ""});
  testenv::write_file(env.file("second"), "old contents");
  r.output_list({env.file("first"), env.file("second"), env.file("third")});
  r.prim.reclen = 4;
  ASSERT_EQ(r.init(), 0) << r.printed();
  EXPECT_EQ(r.context()->state, STATE_COMPLETE);
  EXPECT_EQ(r.context()->output_count, 0u);
  EXPECT_EQ(r.term(), 0) << r.printed();
  EXPECT_EQ(testenv::read_file(env.file("first")), "");
  EXPECT_EQ(testenv::read_file(env.file("second")), "");
  EXPECT_FALSE(fs::exists(env.file("third")));
}

TEST(Merge, StandardOutputGetsOneByteOrderMark) {
  // UTF-16 little-endian text lines to standard output: FF FE first, once,
  // whether or not an input began with its own mark (the reader skips it).
  auto utf16 = [](const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += std::string(1, c) + '\0';
    return out;
  };
  const std::string mark("\xFF\xFE", 2);
  for (bool input_mark : {false, true}) {
    SCOPED_TRACE(input_mark ? "input with a mark" : "input without a mark");
    Environment env;
    Request r;
    write_inputs(env, r, {(input_mark ? mark : "") + utf16("a\nc\n"), utf16("b\n")});
    r.prim.fileoprat = 0x20;
    r.prim.fieldmode = 244;
    r.prim.linedlmt = 1;
    r.prim.cdmode = CODESET_UCS2_LE;
    r.prim.reclen = 8;
    std::string out;
    {
      testenv::CaptureFd capture(1);
      ASSERT_EQ(r.init(), 0) << r.printed();
      out = capture.text();
    }
    EXPECT_EQ(out, mark + utf16("a\nb\nc\n"));
    EXPECT_EQ(r.term(), 0) << r.printed();
  }
}

// --- Records passed by the caller ------------------------------------------------

// Gives the records of `inputs` as the merge asks for them and collects
// what it hands out, through `entry` (drvomrge or kzr5chkm). Returns the
// last answer (1 at the end, -1 on a failure).
struct Feeder {
  std::vector<std::vector<std::string>> inputs;
  std::vector<size_t> next;
  std::vector<std::string> taken;
  std::vector<uint16_t> asked;  // the input named at each call that gave a record or ended one

  explicit Feeder(std::vector<std::vector<std::string>> in) : inputs(std::move(in)), next(inputs.size(), 0) {}

  int32_t run(Request& r, DrvoRecordProc entry, int limit = 1000) {
    DRVOREC& rec = r.rec;
    for (int i = 0; i < limit; ++i) {
      if (rec.merge_status == DRVO_MERGE_WANTS_RECORD && r.context()->input_by_caller) {
        const uint16_t k = rec.merge_input;
        asked.push_back(k);
        if (next[k] < inputs[k].size()) {
          const std::string& record = inputs[k][next[k]++];
          rec.request_status = DRVO_REQUEST_RECORD;
          rec.record = const_cast<char*>(record.data());
          rec.record_length = static_cast<uint32_t>(record.size());
        } else {
          rec.request_status = DRVO_REQUEST_END;
          rec.record = nullptr;
          rec.record_length = 0;
        }
      }
      const int32_t result = entry(&rec);
      if (result == -1) return -1;
      if (rec.merged_record != nullptr)
        taken.emplace_back(static_cast<const char*>(rec.merged_record), rec.merged_length);
      if (result == 1) return 1;
    }
    ADD_FAILURE() << "the merge did not end";
    return -2;
  }
};

std::string joined(const std::vector<std::string>& records) {
  std::string all;
  for (const std::string& s : records) all += s + "|";
  return all;
}

TEST(MergeRecords, CallerTakesTheRecordsOfFiles) {
  Environment env;
  Request r;
  write_inputs(env, r, {"a0c0e0", "b1d1", ""});
  r.prim.reclen = 2;
  r.prim.msglevel = 4;
  r.message_file(env.file("messages"));
  ASSERT_EQ(r.init(), 0) << r.printed();
  EXPECT_EQ(r.context()->state, STATE_MERGE_OPEN);
  EXPECT_EQ(r.func.merge, drvomrge);
  Feeder feed({});
  EXPECT_EQ(feed.run(r, drvomrge), 1);
  EXPECT_EQ(joined(feed.taken), "a0|b1|c0|d1|e0|");
  EXPECT_EQ(r.rec.get_count, 5u);
  EXPECT_EQ(r.context()->state, STATE_COMPLETE);
  // A call after the end only answers the end again.
  EXPECT_EQ(drvomrge(&r.rec), 1);
  EXPECT_EQ(r.rec.merged_record, nullptr);
  EXPECT_EQ(r.term(), 0) << r.printed();
  const std::string text = testenv::read_file(env.file("messages"));
  EXPECT_NE(text.find(message(1048, "drvomrge", "5")), std::string::npos) << text;
  EXPECT_NE(text.find(message(1044, "5")), std::string::npos) << text;
}

TEST(MergeRecords, CallerGivesRecordsForFiles) {
  Environment env;
  Request r;
  r.prim.function = 'm';
  r.prim.input_string = 3;
  r.prim.reclen = 2;
  r.output(env.file("out"));
  r.prim.msglevel = 4;
  r.message_file(env.file("messages"));
  ASSERT_EQ(r.init(), 0) << r.printed();
  EXPECT_EQ(r.rec.merge_status, DRVO_MERGE_WANTS_RECORD);
  EXPECT_EQ(r.rec.merge_input, 0u);
  Feeder feed({{"a0", "c0", "e0"}, {}, {"b2", "d2"}});
  EXPECT_EQ(feed.run(r, drvomrge), 1);
  EXPECT_EQ(r.rec.merge_status, DRVO_MERGE_WANTS_NOTHING);
  EXPECT_EQ(r.rec.put_count, 5u);
  // The inputs are primed in order: 0, 1, 2.
  ASSERT_GE(feed.asked.size(), 3u);
  EXPECT_EQ(feed.asked[0], 0u);
  EXPECT_EQ(r.term(), 0) << r.printed();
  EXPECT_EQ(testenv::read_file(env.file("out")), "a0b2c0d2e0");
  const std::string text = testenv::read_file(env.file("messages"));
  EXPECT_NE(text.find(message(1047, "drvomrge(0)", "3")), std::string::npos) << text;
  EXPECT_NE(text.find(message(1047, "drvomrge(1)", "0")), std::string::npos) << text;
  EXPECT_NE(text.find(message(1047, "drvomrge(2)", "2")), std::string::npos) << text;
}

TEST(MergeRecords, CallerGivesAndTakesRecords) {
  struct Row {
    const char* name;
    uint8_t recform;
    uint8_t fieldmode;
    uint32_t reclen;
    std::vector<KeyEntry> keys;
    std::vector<std::vector<std::string>> inputs;
    std::string expected;
  };
  const Row rows[] = {
      {"variable records, key on data bytes 0..1", 'v', 0, 8, {key_entry(0, 2, 161)},
       {{"aa", "cc12345", "ee"}, {"bb1", "dd"}}, "aa|bb1|cc12345|dd|ee|"},
      {"fixed records", 'f', 0, 3, {}, {{"abc", "xyz"}, {"mno"}, {"aaa"}}, "aaa|abc|mno|xyz|"},
      {"text lines", 0, 244, 8, {}, {{"b\n", "d\n"}, {"a\n", "c\n"}}, "a\n|b\n|c\n|d\n|"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Environment env;
    Request r;
    r.prim.function = 'm';
    r.prim.input_string = static_cast<uint32_t>(row.inputs.size());
    r.prim.recform = row.recform;
    r.prim.fieldmode = row.fieldmode;
    r.prim.linedlmt = 1;
    r.prim.reclen = row.reclen;
    if (!row.keys.empty()) r.keys(row.keys);
    ASSERT_EQ(r.init(), 0) << r.printed();
    Feeder feed(row.inputs);
    EXPECT_EQ(feed.run(r, drvomrge), 1);
    EXPECT_EQ(joined(feed.taken), row.expected);
    EXPECT_EQ(r.rec.merge_status, DRVO_MERGE_WANTS_NOTHING);
    EXPECT_EQ(r.term(), 0) << r.printed();
  }
}

TEST(MergeRecords, RecordsOutOfSequence) {
  Environment env;
  Request r;
  r.prim.function = 'm';
  r.prim.input_string = 2;
  r.prim.reclen = 1;
  ASSERT_EQ(r.init(), 0) << r.printed();
  Feeder feed({{"a", "c", "b"}, {"d"}});
  testenv::CaptureFd capture(2);
  EXPECT_EQ(feed.run(r, drvomrge), -1);
  EXPECT_EQ(r.rec.result_code, 114);
  EXPECT_NE(capture.text().find(message(40)), std::string::npos);
  EXPECT_EQ(joined(feed.taken), "a|c|");  // c went out before b came
}

// One fresh request whose caller gives two inputs of fixed 4-byte records
// and takes the output.
struct GivenRequest {
  explicit GivenRequest(uint8_t chklevel) {
    r.prim.function = 'm';
    r.prim.input_string = 2;
    r.prim.reclen = 4;
    r.prim.chklevel = chklevel;
    r.func.merge = kzr5chkm;
    EXPECT_EQ(r.init(), 0) << r.printed();
  }
  // One call with the record `data` (null: address 0) of `length` bytes.
  int32_t give(DrvoRecordProc entry, const char* data, uint32_t length, uint8_t request = DRVO_REQUEST_RECORD) {
    r.rec.request_status = request;
    r.rec.record = const_cast<char*>(data);
    r.rec.record_length = length;
    testenv::CaptureFd capture(2);
    const int32_t result = entry(&r.rec);
    printed = capture.text();
    return result;
  }
  Environment env;
  Request r;
  std::string printed;
};

TEST(MergeRecords, CheckedEntryRefusesCallsOutOfOrder) {
  struct Row {
    const char* name;
    uint8_t request;
    uint8_t status;
    uint16_t input;
    const char* data;
    uint32_t length;
    int rc;
    int msg;
  };
  const Row rows[] = {
      {"a record of input 1 while input 0 is wanted", 16, ' ', 1, "abcd", 4, 103, 20},
      {"merge status '!' while a record is wanted", 16, '!', 0, "abcd", 4, 103, 20},
      {"a request byte other than 16 and 17", 18, ' ', 0, "abcd", 4, 103, 20},
      {"an input number beyond the inputs", 16, ' ', 2, "abcd", 4, 103, 20},
      {"no record address", 16, ' ', 0, nullptr, 4, 110, 21},
      {"a fixed record of the wrong length", 16, ' ', 0, "abc", 3, 111, 22},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    GivenRequest g(2);
    EXPECT_EQ(g.r.func.merge, kzr5chkm);
    g.r.rec.merge_status = row.status;
    g.r.rec.merge_input = row.input;
    EXPECT_EQ(g.give(kzr5chkm, row.data, row.length, row.request), -1);
    EXPECT_EQ(g.r.rec.result_code, row.rc);
    const std::string text = row.msg == 20 ? message(20) : message(row.msg, "drvomrge");
    EXPECT_NE(g.printed.find(text), std::string::npos) << g.printed;
    // A failure recorded: every later call is refused.
    g.r.rec.merge_status = ' ';
    g.r.rec.merge_input = 0;
    EXPECT_EQ(g.give(kzr5chkm, "abcd", 4), -1);
    EXPECT_NE(g.printed.find(message(20)), std::string::npos) << g.printed;
  }
}

TEST(MergeRecords, CheckedEntryRunsACallerInOrderAndRefusesOneAfterTheEnd) {
  GivenRequest g(2);
  Feeder feed({{"aaaa", "cccc"}, {"bbbb"}});
  EXPECT_EQ(feed.run(g.r, kzr5chkm), 1);
  EXPECT_EQ(joined(feed.taken), "aaaa|bbbb|cccc|");
  EXPECT_EQ(g.r.context()->state, STATE_COMPLETE);
  EXPECT_EQ(g.give(kzr5chkm, "dddd", 4), -1);  // state 5: the merge is over
  EXPECT_EQ(g.r.rec.result_code, 103);
  EXPECT_NE(g.printed.find(message(20)), std::string::npos) << g.printed;

  // A request that is no merge.
  Environment env;
  testenv::write_file(env.file("in"), "bbbbaaaa");
  Request sort;
  sort.inputs({env.file("in")});
  sort.output(env.file("out"));
  sort.prim.reclen = 4;
  sort.prim.chklevel = 2;
  ASSERT_EQ(sort.init(), 0) << sort.printed();
  testenv::CaptureFd capture(2);
  EXPECT_EQ(kzr5chkm(&sort.rec), -1);
  EXPECT_EQ(sort.rec.result_code, 103);
  EXPECT_EQ(drvomrge(&sort.rec), -1);
  EXPECT_NE(capture.text().find(message(20)), std::string::npos);
}

TEST(MergeRecords, UncheckedEntryChecksTheGivenRecord) {
  // The given record is placed in a block sized for the longest record:
  // drvomrge checks it as kzr5chkm does, so a wrong length cannot overrun
  // the block.
  struct Row {
    const char* name;
    uint8_t recform;
    uint32_t reclen;
    const char* data;
    uint32_t length;
    int rc;
    int msg;
  };
  const Row rows[] = {
      {"fixed record too long", 'f', 4, "abcdefgh", 8, 111, 22},
      {"fixed record too short", 'f', 4, "ab", 2, 111, 22},
      {"variable record above the record length", 'v', 4, "abcdefgh", 8, 111, 22},
      {"no record address", 'f', 4, nullptr, 4, 110, 21},
      {"a text line without its separator", 0, 8, "abc", 3, 117, 86},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Environment env;
    Request r;
    r.prim.function = 'm';
    r.prim.input_string = 2;
    r.prim.recform = row.recform;
    r.prim.fieldmode = row.recform == 0 ? 244 : 0;
    r.prim.linedlmt = 1;
    r.prim.reclen = row.reclen;
    if (row.recform == 'v') r.keys({key_entry(0, 1, 161)});
    ASSERT_EQ(r.init(), 0) << r.printed();
    EXPECT_EQ(r.func.merge, drvomrge);
    r.rec.request_status = DRVO_REQUEST_RECORD;
    r.rec.record = const_cast<char*>(row.data);
    r.rec.record_length = row.length;
    testenv::CaptureFd capture(2);
    EXPECT_EQ(drvomrge(&r.rec), -1);
    EXPECT_EQ(r.rec.result_code, row.rc);
    EXPECT_EQ(r.rec.put_count, 0u);
    EXPECT_NE(capture.text().find(message(row.msg, "drvomrge")), std::string::npos) << capture.text();
  }
}

}  // namespace
}  // namespace test_setup_merge
