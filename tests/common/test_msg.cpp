// Message control: level choice, first result code, number mapping,
// console stream and message file, detail lines, the event log.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/capture_fd.h"
#include "common/msg.h"
#include "common/msgcat.h"
#include "common/pool.h"
#include "dravonix/dvxcommon.h"
#include "platform/eventlog.h"
#include "support/testenv.h"

namespace test_msg {
namespace {

// The tests drive the message functions through a real context allocated from a pool, and check
// each effect where it lands. A test normally calls msg_init, sometimes msg_open_file, then
// msg_put and msg_close. Printed text is read from captured descriptors or the message file, the
// kept code from the context header, and event-log entries from g_events, which a sink function
// fills. Level, stream, language and event log also depend on environment variables, so the
// fixture starts from a known environment and single tests override it in a narrower scope.
struct TestContext {
  CommonContextHeader header;
  char user[64];
};

// The event sink is a plain function with no user argument, so the recorded ids need a global.
// SetUp empties it, and tests that check several steps clear it between them.
std::vector<uint32_t> g_events;
void record_event(uint32_t id) { g_events.push_back(id); }

class MsgTest : public ::testing::Test {
 protected:
  // Settings from the shell that runs the tests would change levels, streams and files, so the
  // variables start unset. LANG=C selects the English texts most expectations quote. The
  // constructor runs before SetUp, so pool_create already sees no memory limit.
  MsgTest()
      : a_("DVDBG_MEMSIZE", nullptr), b_("DRAVO_MEMSIZE", nullptr), c_("DVDBG_MSGLEVEL", nullptr),
        d_("DRAVO_MSGLEVEL", nullptr), e_("DVDBG_MSGOUT", nullptr), f_("DRAVO_MSGOUT", nullptr),
        g_("DVDBG_MSGFILE", nullptr), h_("DRAVO_MSGFILE", nullptr), i_("DRAVO_EVENTLOG", nullptr),
        j_("LC_ALL", nullptr), k_("LC_MESSAGES", nullptr), l_("LANG", "C") {}

  // The context is created without msg_init, so a test can examine the state before a control
  // exists or choose its own arguments.
  void SetUp() override {
    g_events.clear();
    eventlog_set_sink(record_event);
    int status = 0;
    ctx_ = pool_create(nullptr, 0, sizeof(TestContext), 0, &status);
    ASSERT_NE(ctx_, nullptr);
  }
  // The control is reached through the context, so it is closed before the pool is destroyed. This
  // also runs after tests that closed it themselves or never called msg_init, so msg_close has to
  // accept a context without a control.
  void TearDown() override {
    msg_close(ctx_);
    pool_free(ctx_, POOL_DESTROY);
    eventlog_set_sink(nullptr);
  }
  // The cast holds only while CommonContextHeader is the first member of TestContext.
  CommonContextHeader* header() { return static_cast<CommonContextHeader*>(ctx_); }
  // Null until msg_init has run and again after msg_close, so tests must not dereference it
  // outside that span.
  MessageControl* control() { return header()->message_control; }

  // Members are destroyed after TearDown, so these settings still hold while the control is closed
  // and the pool is freed.
  testenv::ScopedEnv a_, b_, c_, d_, e_, f_, g_, h_, i_, j_, k_, l_;
  testenv::TempDir dir_;
  void* ctx_ = nullptr;
};

// --- msg_init: level and file -----------------------------------------------

TEST_F(MsgTest, LevelComesFromDebugOptionCallerThenOption) {
  // Both variables count from 0 while levels count from 1: "0" gives level 1 and "5" gives 6. A
  // caller's level is used as it is, so 4 stays 4, and 0 means the caller makes no choice. With no
  // source at all the level is 2. A bad variable gives 226, a bad caller's level 56, and either
  // leaves level 0.
  struct Case {
    const char* dvdbg;
    const char* dravo;
    int caller;
    int result;  // 0 or the result code of the failure
    int level;
  } cases[] = {
      {nullptr, nullptr, 0, 0, 2},
      {nullptr, "0", 0, 0, 1},
      {nullptr, "5", 0, 0, 6},
      {nullptr, "6", 0, 226, 0},
      {nullptr, " 1", 0, 226, 0},
      {nullptr, "1 ", 0, 226, 0},
      {nullptr, "+1", 0, 226, 0},
      {nullptr, "99999999999", 0, 226, 0},
      {nullptr, "", 0, 0, 2},          // empty: unset
      {nullptr, nullptr, 4, 0, 4},
      {nullptr, nullptr, 7, 56, 0},
      {nullptr, nullptr, -1, 56, 0},
      {nullptr, "5", 3, 0, 3},         // the caller's level beats DRAVO_MSGLEVEL
      {nullptr, "x", 3, 0, 3},         // ... which is then not read at all
      {"3", nullptr, 7, 0, 4},         // with DVDBG_MSGLEVEL the caller's level is not examined
      {"0", "5", 6, 0, 1},
      {"6", nullptr, 2, 226, 0},
      {"", nullptr, 5, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("DVDBG=") + (c.dvdbg ? c.dvdbg : "-") + " DRAVO=" +
                 (c.dravo ? c.dravo : "-") + " caller=" + std::to_string(c.caller));
    testenv::ScopedEnv dv("DVDBG_MSGLEVEL", c.dvdbg);
    testenv::ScopedEnv dr("DRAVO_MSGLEVEL", c.dravo);
    // The rows share one context, so the code left by a failing row has to be cleared before a row
    // that expects 0.
    header()->result_code = 0;
    testenv::CaptureFd err(2);
    EXPECT_EQ(msg_init(ctx_, nullptr, c.caller, 1, 0), c.result == 0 ? 0 : -1);
    EXPECT_EQ(header()->result_code, c.result);
    ASSERT_NE(control(), nullptr);  // the control exists even after a failure
    EXPECT_EQ(control()->level, c.level);
    EXPECT_EQ(err.text(), "");      // msg_init prints nothing
    // Closing here makes the next row's check for a control prove that its own msg_init created
    // one.
    msg_close(ctx_);
  }
}

TEST_F(MsgTest, FailedLevelChoiceLeavesASilentControlThatStillRecords) {
  testenv::ScopedEnv dr("DRAVO_MSGLEVEL", "9");
  testenv::ScopedEnv ev("DRAVO_EVENTLOG", "YES");
  ASSERT_EQ(msg_init(ctx_, nullptr, 0, 1, 0), -1);
  // The failed msg_init left 226, and msg_put keeps the first nonzero code, so without this reset
  // 52 would not be stored.
  header()->result_code = 0;
  testenv::CaptureFd err(2);
  msg_put(ctx_, 52, 23, 2);
  EXPECT_EQ(err.text(), "");
  EXPECT_EQ(header()->result_code, 52);
  // The event id is the result code with the top two bits set: 52 is 0x34, which gives 0xC0000034.
  // Level 0 silences the text but not the report.
  EXPECT_EQ(g_events, std::vector<uint32_t>{0xC0000034u});
}

TEST_F(MsgTest, FileNameComesFromDebugOptionCallerThenOption) {
  {
    testenv::ScopedEnv dv("DVDBG_MSGFILE", "/tmp/debug.msg");
    testenv::ScopedEnv dr("DRAVO_MSGFILE", "/tmp/option.msg");
    ASSERT_EQ(msg_init(ctx_, "/tmp/caller.msg", 2, 1, 0), 0);
    EXPECT_STREQ(msg_file_name(ctx_), "/tmp/debug.msg");
  }
  {
    testenv::ScopedEnv dr("DRAVO_MSGFILE", "/tmp/option.msg");
    std::string caller = "/tmp/caller.msg";
    ASSERT_EQ(msg_init(ctx_, caller.c_str(), 2, 1, 0), 0);
    caller[5] = 'X';  // the control keeps its own copy
    EXPECT_STREQ(msg_file_name(ctx_), "/tmp/caller.msg");
    // A second msg_init without msg_close replaces the file name. A null caller name lets
    // DRAVO_MSGFILE through.
    ASSERT_EQ(msg_init(ctx_, nullptr, 2, 1, 0), 0);
    EXPECT_STREQ(msg_file_name(ctx_), "/tmp/option.msg");
  }
  // Both scoped variables are gone here and the caller gives no name, so there is no message file
  // at all.
  ASSERT_EQ(msg_init(ctx_, nullptr, 2, 1, 0), 0);
  EXPECT_EQ(msg_file_name(ctx_), nullptr);
  EXPECT_EQ(control()->file_fd, -1);  // msg_init opens nothing
}

TEST_F(MsgTest, InitWithoutMemoryStores52) {
  // The limit must be set before pool_create. The fixture's ctx_ was created without it, so this
  // test needs a context of its own.
  testenv::ScopedEnv limit("DVDBG_MEMSIZE", "1");  // 1 KiB: less than the context block needs
  int status = 0;
  struct Big {
    CommonContextHeader header;
    char user[1000];
  };
  // The large user area uses up the limit: creating the pool still succeeds, and it is the request
  // made by msg_init that fails.
  void* ctx = pool_create(nullptr, 0, sizeof(Big), 0, &status);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(msg_init(ctx, nullptr, 2, 1, 0), -1);
  EXPECT_EQ(static_cast<CommonContextHeader*>(ctx)->result_code, 52);
  EXPECT_EQ(static_cast<CommonContextHeader*>(ctx)->message_control, nullptr);
  // TearDown frees only ctx_, so this pool is released here.
  pool_free(ctx, POOL_DESTROY);
}

// The flag lives in the control: marking has no effect before msg_init, and closing the control
// loses the mark. A null context answers 0.
TEST_F(MsgTest, ReadyFlag) {
  EXPECT_EQ(msg_file_requested(nullptr), 0);
  EXPECT_EQ(msg_file_requested(ctx_), 0);
  msg_mark_file_requested(ctx_);  // without a control: nothing
  ASSERT_EQ(msg_init(ctx_, nullptr, 2, 1, 0), 0);
  EXPECT_EQ(msg_file_requested(ctx_), 0);
  msg_mark_file_requested(ctx_);
  EXPECT_EQ(msg_file_requested(ctx_), 1);
  msg_close(ctx_);
  EXPECT_EQ(msg_file_requested(ctx_), 0);
}

// --- msg_put: result code, numbers, levels -----------------------------------

TEST_F(MsgTest, FirstNonzeroResultCodeIsKept) {
  msg_put(ctx_, 0, 1, 2, "a");
  EXPECT_EQ(header()->result_code, 0);
  {
    testenv::CaptureFd err(2);
    msg_put(ctx_, 111, 1, 2, "a");  // before msg_init: recorded, not printed
    EXPECT_EQ(err.text(), "");
  }
  EXPECT_EQ(header()->result_code, 111);
  ASSERT_EQ(msg_init(ctx_, nullptr, 2, 1, 0), 0);
  testenv::CaptureFd err(2);
  // The code 222 comes after 111 and is dropped, yet its text is still printed: keeping the first
  // code does not suppress later messages.
  msg_put(ctx_, 222, 1, 2, "b");
  msg_put(ctx_, 0, 1, 2, "c");
  EXPECT_EQ(header()->result_code, 111);
  EXPECT_EQ(err.text(), "Option (b) is not specified.\r\nOption (c) is not specified.\r\n");
}

// Numbers above 1000 have 1000 subtracted, so 1044 prints text 44, while 1000 itself is looked up
// unchanged. A number without text prints entry 0 with the reduced number, so 1175 reports 175.
// Numbers past the table, negative ones and the empty entries 97 and 174 all end there.
TEST_F(MsgTest, NumbersAbove1000AndUnknownNumbers) {
  ASSERT_EQ(msg_init(ctx_, nullptr, 6, 1, 0), 0);
  const struct {
    int number;
    std::string text;
  } cases[] = {
      {1044, "Number of input records is 12345678901234.\r\n"},
      {44, "Number of input records is 12345678901234.\r\n"},
      {175, "Message(No.175) not found!!\n"},
      {1175, "Message(No.175) not found!!\n"},
      {97, "Message(No.97) not found!!\n"},   // entries without text
      {1097, "Message(No.97) not found!!\n"},
      {174, "Message(No.174) not found!!\n"},
      {1000, "Message(No.1000) not found!!\n"},
      {-5, "Message(No.-5) not found!!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    testenv::CaptureFd err(2);
    // Result code 0 matters at level 6, because a nonzero code would add detail lines to the
    // compared text. The count is passed as a string, since text 44 takes a %s field.
    msg_put(ctx_, 0, c.number, 3, "12345678901234");
    EXPECT_EQ(err.text(), c.text);
  }
}

TEST_F(MsgTest, UnknownNumberKeepsResultCodeAndReportsOnce) {
  testenv::ScopedEnv ev("DRAVO_EVENTLOG", "yes");
  ASSERT_EQ(msg_init(ctx_, nullptr, 2, 1, 0), 0);
  testenv::CaptureFd err(2);
  msg_put(ctx_, 250, 175, 2);
  EXPECT_EQ(err.text(), "Message(No.175) not found!!\n");
  EXPECT_EQ(header()->result_code, 250);
  // 250 is 0xFA. The single id shows that printing the substitute text does not report the code a
  // second time.
  EXPECT_EQ(g_events, std::vector<uint32_t>{0xC00000FAu});
}

TEST_F(MsgTest, LevelFilter) {
  testenv::ScopedEnv ev("DRAVO_EVENTLOG", "yes");
  ASSERT_EQ(msg_init(ctx_, nullptr, 2, 1, 0), 0);
  {
    testenv::CaptureFd err(2);
    // Level 3 is above the configured 2, so nothing is printed. The filter covers only the text;
    // the code and the event are handled regardless.
    msg_put(ctx_, 52, 1044, 3, "5");  // a statistic above the configured level
    msg_put(ctx_, 0, 1, 0, "zero");   // level 0 never prints
    msg_put(ctx_, 0, 1, 1, "one");
    EXPECT_EQ(err.text(), "Option (one) is not specified.\r\n");
  }
  EXPECT_EQ(header()->result_code, 52);                     // still recorded
  EXPECT_EQ(g_events, std::vector<uint32_t>{0xC0000034u});  // and still reported
  msg_close(ctx_);
  ASSERT_EQ(msg_init(ctx_, nullptr, 6, 1, 0), 0);
  testenv::CaptureFd err(2);
  // The kept code is still 52 and the level is 6, but no detail lines follow, because this call
  // itself passes code 0.
  msg_put(ctx_, 0, 1, 6, "six");
  msg_put(ctx_, 0, 1, 7, "seven");  // outside 1..6: never
  msg_put(ctx_, 0, 1, -1, "minus");
  EXPECT_EQ(err.text(), "Option (six) is not specified.\r\n");
}

TEST_F(MsgTest, CatalogueTextIsTheOnlyFormatAndOutputIsBounded) {
  ASSERT_EQ(msg_init(ctx_, nullptr, 2, 1, 0), 0);
  {
    testenv::CaptureFd err(2);
    // The caller's string is inserted as an argument and never read as a format, so its percent
    // signs come out literally and %n writes nothing.
    msg_put(ctx_, 0, 1, 2, "%s%n%d");
    EXPECT_EQ(err.text(), "Option (%s%n%d) is not specified.\r\n");
  }
  std::string huge(5000, 'x');
  testenv::CaptureFd err(2);
  msg_put(ctx_, 0, 1, 2, huge.c_str());
  // Output stops at 1023 bytes. "Option (" takes 8 of them, leaving 1015 for the argument, so the
  // end of the sentence and its line end are cut off.
  EXPECT_EQ(err.text(), "Option (" + std::string(1023 - 8, 'x'));
}

// --- output: stream, file, detail lines --------------------------------------

struct Outputs {
  std::string out, err, file;
};

class MsgOutputTest : public MsgTest {
 protected:
  // Prints one level-2 and one level-3 message and collects where they went.
  Outputs run(bool with_file, int stream) {
    std::string path = dir_.file("messages.txt");
    // Level 3 lets both messages through the filter, so any difference between the outputs comes
    // from routing. EXPECT is used because an ASSERT macro cannot return from a function that has
    // a result.
    EXPECT_EQ(msg_init(ctx_, with_file ? path.c_str() : nullptr, 3, stream, 0), 0);
    if (with_file) {
      EXPECT_EQ(msg_open_file(ctx_), 0);
    }
    Outputs o;
    {
      // Both descriptors are captured, so a test can also show that the other stream stayed empty.
      // The texts are fetched before the captures end with this scope.
      testenv::CaptureFd out(1), err(2);
      msg_put(ctx_, 0, 1, 2, "two");
      msg_put(ctx_, 0, 1044, 3, "3");
      o.out = out.text();
      o.err = err.text();
    }
    msg_close(ctx_);
    o.file = testenv::read_file(path);
    // Message files are appended to, so a leftover file would add its lines to a later run on the
    // same path.
    std::remove(path.c_str());
    return o;
  }
  const std::string two_ = "Option (two) is not specified.\r\n";
  const std::string three_ = "Number of input records is 3.\r\n";
};

TEST_F(MsgOutputTest, StandardErrorWithoutFileGetsEverything) {
  Outputs o = run(false, 1);
  EXPECT_EQ(o.err, two_ + three_);
  EXPECT_EQ(o.out, "");
}

// Once a file is open it receives every printed level, and the console keeps only the level-2
// message. Without a file the level-3 message goes to the console as well.
TEST_F(MsgOutputTest, StandardErrorWithFile) {
  Outputs o = run(true, 1);
  EXPECT_EQ(o.file, two_ + three_);
  EXPECT_EQ(o.err, two_);
  EXPECT_EQ(o.out, "");
}

TEST_F(MsgOutputTest, StandardOutputWithFile) {
  testenv::ScopedEnv mo("DRAVO_MSGOUT", "STDOUT");
  Outputs o = run(true, 0);
  EXPECT_EQ(o.file, two_ + three_);
  EXPECT_EQ(o.out, two_);
  EXPECT_EQ(o.err, "");
}

TEST_F(MsgOutputTest, StandardOutputWithoutFileGetsEveryPrintableLevel) {
  testenv::ScopedEnv mo("DRAVO_MSGOUT", "STDOUT");
  Outputs o = run(false, 1);
  EXPECT_EQ(o.out, two_ + three_);
  EXPECT_EQ(o.err, "");
}

TEST_F(MsgOutputTest, StreamVariables) {
  // The words are compared with their case, so "stdout" is not STDOUT and the stream given to
  // msg_init decides: 0 is standard output, 1 standard error. That argument counts only when a
  // variable is set to something unrecognised.
  const struct {
    const char* dvdbg;
    const char* dravo;
    int init_stream;
    bool to_stdout;
  } cases[] = {
      {nullptr, nullptr, 0, false},            // unset: standard error whatever msg_init had
      {nullptr, "stdout", 0, true},            // neither value: msg_init's choice (0)
      {nullptr, "stdout", 1, false},           // ... (1)
      {nullptr, "STDERR", 0, false},
      {"STDOUT", "STDERR", 1, true},           // DVDBG_MSGOUT wins
      {"STDERR", "STDOUT", 0, false},
      {"STDOUTxxxx", "STDOUT", 1, true},       // 10 characters: unset, DRAVO_MSGOUT holds
      {"", "STDOUT", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("DVDBG=") + (c.dvdbg ? c.dvdbg : "-") + " DRAVO=" +
                 (c.dravo ? c.dravo : "-") + " init=" + std::to_string(c.init_stream));
    testenv::ScopedEnv dv("DVDBG_MSGOUT", c.dvdbg);
    testenv::ScopedEnv dr("DRAVO_MSGOUT", c.dravo);
    Outputs o = run(false, c.init_stream);
    EXPECT_EQ(c.to_stdout ? o.out : o.err, two_ + three_);
    EXPECT_EQ(c.to_stdout ? o.err : o.out, "");
  }
}

TEST_F(MsgTest, MessageFileIsAppendedAndReopenIsHarmless) {
  std::string path = dir_.file("append.msg");
  testenv::write_file(path, "earlier\n");
  ASSERT_EQ(msg_init(ctx_, path.c_str(), 2, 1, 0), 0);
  ASSERT_EQ(msg_open_file(ctx_), 0);
  int fd = control()->file_fd;
  EXPECT_GE(fd, 0);
  EXPECT_EQ(msg_open_file(ctx_), 0);  // already open
  // The same descriptor shows that the second call opened nothing new and did not lose the first
  // one.
  EXPECT_EQ(control()->file_fd, fd);
  {
    testenv::CaptureFd err(2);
    // Having a file does not widen the filter: a message above the configured level is missing
    // there too.
    msg_put(ctx_, 0, 1066, 3);  // level 3 > 2: nowhere
    msg_put(ctx_, 0, 66, 2);
  }
  msg_close(ctx_);
  EXPECT_EQ(header()->message_control, nullptr);
  EXPECT_EQ(testenv::read_file(path), "earlier\nIn-core sort is selected.\r\n");
}

TEST_F(MsgTest, MessageFileThatCannotBeOpenedGives208) {
  std::string path = dir_.file("missing/folder/file.msg");
  ASSERT_EQ(msg_init(ctx_, path.c_str(), 2, 1, 0), 0);
  // A code is already present so that the check below can tell overwriting from the first-code
  // rule of msg_put, which would have kept 7.
  header()->result_code = 7;
  EXPECT_EQ(msg_open_file(ctx_), -1);
  EXPECT_EQ(header()->result_code, 208);  // stored straight
  // The name is dropped after the failure, so the control no longer refers to a message file.
  EXPECT_EQ(msg_file_name(ctx_), nullptr);
  EXPECT_EQ(control()->file_fd, -1);
}

TEST_F(MsgTest, DetailLinesFollowFailingMessagesAtLevel6) {
  std::string path = dir_.file("detail.msg");
  ASSERT_EQ(msg_init(ctx_, path.c_str(), 6, 1, 0), 0);
  ASSERT_EQ(msg_open_file(ctx_), 0);
  header()->sub_error_code = 17;
  std::string err_text;
  {
    testenv::CaptureFd err(2);
    msg_put(ctx_, 0, 66, 2);         // no result code: no detail
    msg_put(ctx_, 111, 1, 2, "a");
    // Routing differs within this one call: the level-5 text goes only to the file, while its
    // detail lines go to both the file and standard error. That is why the expected console text
    // has d twice in a row.
    msg_put(ctx_, 222, 1044, 5, "9");  // the kept code (111) is shown
    err_text = err.text();
  }
  msg_close(ctx_);
  const std::string a = "Option (a) is not specified.\r\n";
  const std::string d = "errdetail is 111.\r\nsub_error_code is 17.\r\n";
  const std::string n = "Number of input records is 9.\r\n";
  EXPECT_EQ(testenv::read_file(path), "In-core sort is selected.\r\n" + a + d + n + d);
  EXPECT_EQ(err_text, "In-core sort is selected.\r\n" + a + d + d);
}

TEST_F(MsgTest, NoDetailLinesBelowLevel6) {
  ASSERT_EQ(msg_init(ctx_, nullptr, 5, 1, 0), 0);
  testenv::CaptureFd err(2);
  msg_put(ctx_, 111, 1, 2, "a");
  EXPECT_EQ(err.text(), "Option (a) is not specified.\r\n");
}

TEST_F(MsgTest, DetailLinesGoToStandardOutputWithoutFile) {
  testenv::ScopedEnv mo("DRAVO_MSGOUT", "STDOUT");
  // Level 6 without a file: the detail lines follow their message to whichever stream is selected.
  ASSERT_EQ(msg_init(ctx_, nullptr, 6, 0, 0), 0);
  testenv::CaptureFd out(1);
  msg_put(ctx_, 5, 1, 2, "a");
  EXPECT_EQ(out.text(), "Option (a) is not specified.\r\nerrdetail is 5.\r\nsub_error_code is 0.\r\n");
}

TEST_F(MsgTest, JapaneseTextsForJapaneseUsers) {
  testenv::ScopedEnv lang("LANG", "ja_JP.UTF-8");
  ASSERT_EQ(msg_init(ctx_, nullptr, 2, 1, 0), 0);
  testenv::CaptureFd err(2);
  // Number 175 has no text, so entry 0 of the Japanese table is used. Unlike the English one it
  // ends in CR LF.
  msg_put(ctx_, 0, 175, 2);
  msg_put(ctx_, 0, 43, 2, "kzr0malcr", 116);
  EXPECT_EQ(err.text(),
            "メッセージ(No.175)の定義が見つかりません．\r\n"
            "Dravonixの処理で内部論理の矛盾を検出しました．(kzr0malcr-116) \r\n");
  EXPECT_EQ(header()->catalogue, msg_catalogue_japanese);
}

TEST_F(MsgTest, OtherLanguagesGetEnglish) {
  // The control is created once under LANG=C, and each round then changes LANG before printing.
  ASSERT_EQ(msg_init(ctx_, nullptr, 2, 1, 0), 0);
  for (const char* lang : {"ko_KR.UTF-8", "zh_CN.UTF-8", "C", "en_US.UTF-8"}) {
    testenv::ScopedEnv l("LANG", lang);
    testenv::CaptureFd err(2);
    msg_put(ctx_, 0, 43, 2, "x", 1);
    EXPECT_EQ(err.text(), "Logical error occurred at Dravonix.(x-1)\r\n") << lang;
    EXPECT_EQ(header()->catalogue, msg_catalogue_english);
  }
}

// --- event log ---------------------------------------------------------------

TEST_F(MsgTest, EventLogOnlyForSeriousCodesAndOnlyWhenEnabled) {
  ASSERT_EQ(msg_init(ctx_, nullptr, 2, 1, 0), 0);
  {
    testenv::ScopedEnv ev("DRAVO_EVENTLOG", "yes");
    testenv::CaptureFd err(2);
    msg_put(ctx_, 52, 23, 2);
    EXPECT_EQ(g_events, std::vector<uint32_t>{0xC0000034u});
    g_events.clear();
    // Code 56 goes through the same call with the log enabled, so only the choice of code keeps it
    // out.
    msg_put(ctx_, 56, 118, 2);
    EXPECT_TRUE(g_events.empty());
  }
  const int serious[] = {52, 200, 201, 224, 225, 231, 242, 243, 250, 600, 601, 602};
  const int other[] = {0, 1, 50, 53, 56, 202, 226, 251, 603};
  for (const char* value : {"YES", "Yes", "yEs"}) {
    testenv::ScopedEnv ev("DRAVO_EVENTLOG", value);
    g_events.clear();
    for (int code : other) msg_event_report(code);
    EXPECT_TRUE(g_events.empty());
    for (int code : serious) msg_event_report(code);
    // This stops the test on a size mismatch, since the loop below indexes serious by the position
    // in g_events.
    ASSERT_EQ(g_events.size(), std::size(serious)) << value;
    for (size_t i = 0; i < g_events.size(); ++i) {
      // For example 602 is 0x25A and is reported as 0xC000025A.
      EXPECT_EQ(g_events[i], static_cast<uint32_t>(serious[i]) | 0xC0000000u);
    }
  }
  // Only the whole word yes counts, in any letter case. Surrounding blanks are not trimmed, and
  // longer words that start with it do not enable the log.
  for (const char* value : {"NO", "YESS", "yes ", " yes", "", "yesyesye", "1"}) {
    testenv::ScopedEnv ev("DRAVO_EVENTLOG", value);
    g_events.clear();
    msg_event_report(52);
    EXPECT_TRUE(g_events.empty()) << "'" << value << "'";
  }
  g_events.clear();
  msg_event_report(52);  // unset
  EXPECT_TRUE(g_events.empty());
}

// --- without a context -------------------------------------------------------

TEST_F(MsgTest, PlainMessagesUseLevel2OnStandardError) {
  testenv::CaptureFd err(2);
  msg_put_plain(0, 1, 2, "p");
  msg_put_plain(0, 1, 3, "q");
  msg_put_plain(0, 176, 2);
  EXPECT_EQ(err.text(), "Option (p) is not specified.\r\nMessage(No.176) not found!!\n");
}

// A repeated msg_init needs no msg_close in between. The level-4 message would have been filtered
// out under the first call's level 2.
TEST_F(MsgTest, SecondInitReplacesTheLevel) {
  ASSERT_EQ(msg_init(ctx_, nullptr, 2, 1, 0), 0);
  ASSERT_EQ(msg_init(ctx_, nullptr, 4, 1, 0), 0);
  EXPECT_EQ(control()->level, 4);
  testenv::CaptureFd err(2);
  msg_put(ctx_, 0, 1044, 4, "1");
  EXPECT_EQ(err.text(), "Number of input records is 1.\r\n");
}

}  // namespace
}  // namespace test_msg
