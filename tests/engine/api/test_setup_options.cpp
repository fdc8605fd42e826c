// The environment option catalogue of a classic request (kzr5cati): every
// option's accepted values, its default when unset, and the bad values that
// stop the set-up with message 93 naming the variable (result 226); the
// check level's three sources; the work folders and their sources; the
// FileSystemTable every request builds; the DRVOPRIM write-back; and the
// windowed caller's temporary-folder hand-over through the message pump.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "common/msg.h"
#include "common/pool.h"
#include "engine/api/classic/env_options.h"
#include "engine/api/classic/init_classic.h"
#include "engine/context/file_system_table.h"
#include "setup_harness.h"

namespace test_setup_options {
namespace {

using setup_test::Environment;
using setup_test::message;

// A context as kzr5init has it when it reads the options: pools and
// messages in place.
class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    memory_ = pool_create(nullptr, 0, sizeof(SortContext), 0, &status);
    ASSERT_NE(memory_, nullptr);
    ctx_ = static_cast<SortContext*>(memory_);
    ASSERT_EQ(msg_init(ctx_, nullptr, 0, 1, 0), 0);
    prim_.function = 's';
  }
  void TearDown() override {
    dvx_set_message_pump(nullptr, nullptr);
    if (memory_ != nullptr) {
      msg_close(ctx_);
      pool_free(memory_, POOL_DESTROY);
    }
  }
  int read() {
    testenv::CaptureFd capture(2);
    int r = kzr5cati(ctx_, DRVO_WORD_1160, &func_, &prim_, &rec_, &file_);
    printed_ = capture.text();
    return r;
  }

  Environment env_;
  void* memory_ = nullptr;
  SortContext* ctx_ = nullptr;
  DRVOPRIM prim_{};
  DRVOFILE file_{};
  DRVOFUNC func_{};
  DRVOREC rec_{};
  std::string printed_;
};

int current_two_digit_year() {
  using namespace std::chrono;
  return static_cast<int>(year_month_day{floor<days>(system_clock::now())}.year()) % 100;
}

TEST_F(Options, DefaultsWhenNothingIsSet) {
  ASSERT_EQ(read(), 0);
  EXPECT_EQ(ctx_->keep_work_files, 0);
  EXPECT_EQ(ctx_->work_open_max, 0u);
  EXPECT_EQ(ctx_->year_pivot, 60);
  EXPECT_EQ(ctx_->compress_off, 0);
  EXPECT_EQ(ctx_->compress_mark, 0xEEEE);
  EXPECT_EQ(ctx_->check_api_calls, 0);
  EXPECT_EQ(ctx_->check_level_bit1, 0);
  EXPECT_EQ(ctx_->user_attribute_file, nullptr);
  EXPECT_EQ(ctx_->cobol_line_sequential, 0);
  EXPECT_EQ(ctx_->sum_overflow_continue, 0);
  EXPECT_EQ(ctx_->unicode_bom, 1);
  EXPECT_EQ(ctx_->minus_zero, 0);
  EXPECT_EQ(ctx_->attributes.vql_empty_mode, 1);
  EXPECT_EQ(ctx_->zpf_server, nullptr);
  // A sort gets the first temporary folder of the environment (TEMP here).
  ASSERT_EQ(ctx_->work_directory_count, 1u);
  EXPECT_EQ(std::string(ctx_->work_directories[0]), env_.file("work"));
  EXPECT_EQ(ctx_->work_file_source, 'd');
  EXPECT_TRUE(printed_.empty()) << printed_;
}

TEST_F(Options, AcceptedValues) {
  struct Row {
    const char* variable;
    const char* value;
    std::function<void(const SortContext*)> check;
  };
  const int year = current_two_digit_year();
  const Row rows[] = {
      {"DVDBG_TMPKEEP", "ON", [](const SortContext* c) { EXPECT_EQ(c->keep_work_files, 1); }},
      {"DRAVO_TMPKEEP", "ON", [](const SortContext* c) { EXPECT_EQ(c->keep_work_files, 0); }},  // debug name only
      {"DRAVO_TMPOPENMAX", " \t12", [](const SortContext* c) { EXPECT_EQ(c->work_open_max, 12u); }},
      {"DRAVO_TMPOPENMAX", "12x", [](const SortContext* c) { EXPECT_EQ(c->work_open_max, 0u); }},
      {"DRAVO_TOPYY", "5", [](const SortContext* c) { EXPECT_EQ(c->year_pivot, 5); }},
      {"DRAVO_TOPYY", "99", [](const SortContext* c) { EXPECT_EQ(c->year_pivot, 99); }},
      {"DRAVO_TOPYY", "AUTO(10)x",
       [year](const SortContext* c) { EXPECT_EQ(c->year_pivot, (year - 10 + 100) % 100); }},
      {"DRAVO_TOPYY", "AUTO()", [year](const SortContext* c) { EXPECT_EQ(c->year_pivot, year); }},
      {"DRAVO_COMPRESS", "OFF", [](const SortContext* c) { EXPECT_EQ(c->compress_off, 1); }},
      {"DRAVO_COMPRESS", "ON", [](const SortContext* c) { EXPECT_EQ(c->compress_off, 0); }},
      {"DRAVO_CMPMARK", "12", [](const SortContext* c) { EXPECT_EQ(c->compress_mark, 0xEEEE); }},
      {"DRAVO_CMPMARK", "12abz", [](const SortContext* c) { EXPECT_EQ(c->compress_mark, 0x12AB); }},
      {"DRAVO_CMPMARK", "FfFf", [](const SortContext* c) { EXPECT_EQ(c->compress_mark, 0xFFFF); }},
      {"DRAVO_USERATTR", "attr.tbl",
       [](const SortContext* c) { EXPECT_STREQ(c->user_attribute_file, "attr.tbl"); }},
      {"DRAVO_COBFSYS_MODE", "BSAM", [](const SortContext* c) { EXPECT_EQ(c->cobol_line_sequential, 1); }},
      {"DRAVO_COBFSYS_MODE", "LBSAM", [](const SortContext* c) { EXPECT_EQ(c->cobol_line_sequential, 1); }},
      {"DRAVO_COBFSYS_MODE", "NORMAL", [](const SortContext* c) { EXPECT_EQ(c->cobol_line_sequential, 0); }},
      {"DRAVO_SUMOVERCONT", "ON", [](const SortContext* c) { EXPECT_EQ(c->sum_overflow_continue, 1); }},
      {"DRAVO_UNICODEBOM", "OFF", [](const SortContext* c) { EXPECT_EQ(c->unicode_bom, 0); }},
      {"DRAVO_MINUSZERO", "ON", [](const SortContext* c) { EXPECT_EQ(c->minus_zero, 1); }},
      {"DRAVO_VQL_EMPTY", "CONTINUE", [](const SortContext* c) { EXPECT_EQ(c->attributes.vql_empty_mode, 0); }},
      {"DRAVO_VQL_EMPTY", "ERROR", [](const SortContext* c) { EXPECT_EQ(c->attributes.vql_empty_mode, 1); }},
      {"DRAVO_CHKLEVEL", "1", [](const SortContext* c) { EXPECT_EQ(c->check_api_calls, 1); }},
      {"DRAVO_CHKLEVEL", "2", [](const SortContext* c) { EXPECT_EQ(c->check_level_bit1, 1); }},
      {"DRAVO_CHKLEVEL", "7",
       [](const SortContext* c) { EXPECT_EQ(c->check_api_calls + c->check_level_bit1, 0); }},
      {"DVDBG_TMPKEEP", "OFF", [](const SortContext* c) { EXPECT_EQ(c->keep_work_files, 0); }},
      {"DRAVO_UNICODEBOM", "ON", [](const SortContext* c) { EXPECT_EQ(c->unicode_bom, 1); }},
      {"DRAVO_SUMOVERCONT", "OFF", [](const SortContext* c) { EXPECT_EQ(c->sum_overflow_continue, 0); }},
      {"DRAVO_MINUSZERO", "OFF", [](const SortContext* c) { EXPECT_EQ(c->minus_zero, 0); }},
      {"DRAVO_TOPYY", "0", [](const SortContext* c) { EXPECT_EQ(c->year_pivot, 0); }},
      {"DRAVO_CHKLEVEL", "0", [](const SortContext* c) { EXPECT_EQ(c->check_api_calls + c->check_level_bit1, 0); }},
      // The classic interface does not read the extended interface's exit code.
      {"DRAVO_ERRCODE", "256", [](const SortContext*) {}},
      {"DRAVO_ZPFSERVER", "srv",
       [](const SortContext* c) {
         EXPECT_STREQ(c->zpf_server, "srv");
         for (uint32_t slot = 22; slot < 25; ++slot) EXPECT_EQ(c->plugin_status[slot]->server, c->zpf_server);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.variable) + "=" + row.value);
    TearDown();
    SetUp();
    testenv::ScopedEnv guard(row.variable, row.value);
    ASSERT_EQ(read(), 0) << printed_;
    row.check(ctx_);
  }
}

TEST_F(Options, BadValuesNameTheirVariable) {
  struct Row {
    const char* variable;
    const char* value;
    const char* named;  // the name message 93 gives
  };
  const Row rows[] = {
      {"DVDBG_TMPKEEP", "on", "DVDBG_TMPKEEP"},
      {"DRAVO_TOPYY", "100", "DRAVO_TOPYY"},
      {"DVDBG_TOPYY", "7x", "DVDBG_TOPYY"},
      {"DRAVO_TOPYY", "AUTO(123)", "DRAVO_TOPYY"},
      {"DRAVO_COMPRESS", "on", "DRAVO_COMPRESS"},
      {"DRAVO_CHKLEVEL", "8", "DRAVO_CHKLEVEL"},
      {"DVDBG_CHKLEVEL", "12", "DVDBG_CHKLEVEL"},
      {"DRAVO_COBFSYS_MODE", "bsam", "DRAVO_COBFSYS_MODE"},
      {"DRAVO_SUMOVERCONT", "YES", "DRAVO_SUMOVERCONT"},
      {"DRAVO_UNICODEBOM", "", nullptr},  // empty counts as unset
      {"DRAVO_MINUSZERO", "1", "DRAVO_MINUSZERO"},
      {"DRAVO_VQL_EMPTY", "x", "DRAVO_VQL_EMPTY"},
      {"DRAVO_TMPDIR", "/w1;;", "DRAVO_TMPDIR/TEMP/TMP"},
      {"DRAVO_TMPDIR", ";/w1", "DRAVO_TMPDIR/TEMP/TMP"},
      {"DVDBG_TMPDIR", "/w1;", "DRAVO_TMPDIR/TEMP/TMP"},
      {"DRAVO_TMPKEEP", "ON", nullptr},  // not read: TMPKEEP has only its debug name
      {"DRAVO_TOPYY", "5a", "DRAVO_TOPYY"},
      {"DRAVO_TOPYY", "AUTO(1x)", "DRAVO_TOPYY"},
      {"DRAVO_TOPYY", "auto(1)", "DRAVO_TOPYY"},
      {"DRAVO_COMPRESS", "OFF ", "DRAVO_COMPRESS"},  // keywords match the whole value
      {"DRAVO_CHKLEVEL", "a", "DRAVO_CHKLEVEL"},
      {"DRAVO_CHKLEVEL", "12", "DRAVO_CHKLEVEL"},
      {"DRAVO_UNICODEBOM", "on", "DRAVO_UNICODEBOM"},
      {"DVDBG_VQL_EMPTY", "continue", "DVDBG_VQL_EMPTY"},
      {"DRAVO_TMPDIR", ";", "DRAVO_TMPDIR/TEMP/TMP"},
      {"DRAVO_TMPDIR", "/w1;;/w2", "DRAVO_TMPDIR/TEMP/TMP"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.variable) + "=" + row.value);
    TearDown();
    SetUp();
    testenv::ScopedEnv guard(row.variable, row.value);
    if (row.named == nullptr) {
      EXPECT_EQ(read(), 0);
      continue;
    }
    EXPECT_EQ(read(), -1);
    EXPECT_EQ(ctx_->header.result_code, 226);
    EXPECT_NE(printed_.find(message(93, row.named)), std::string::npos) << printed_;
  }
}

// The debug name is looked up first; when it is set, the ordinary name is
// not read at all, so a bad ordinary value goes unnoticed and a bad debug
// value is named as such.
TEST_F(Options, TheDebugNameHidesTheOrdinaryOne) {
  struct Row {
    const char* option;     // without its prefix
    const char* debug;      // DVDBG_ value
    const char* plain;      // DRAVO_ value
    const char* named;      // the variable message 93 names; nullptr: accepted
  };
  const Row rows[] = {
      {"COMPRESS", "OFF", "bad", nullptr},
      {"TOPYY", "7", "100", nullptr},
      {"MINUSZERO", "bad", "ON", "DVDBG_MINUSZERO"},
      {"TMPDIR", "/d1", ";", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.option);
    TearDown();
    SetUp();
    testenv::ScopedEnv debug((std::string("DVDBG_") + row.option).c_str(), row.debug);
    testenv::ScopedEnv plain((std::string("DRAVO_") + row.option).c_str(), row.plain);
    if (row.named == nullptr) {
      EXPECT_EQ(read(), 0) << printed_;
    } else {
      EXPECT_EQ(read(), -1);
      EXPECT_NE(printed_.find(message(93, row.named)), std::string::npos) << printed_;
    }
  }
  // The value kept is the debug one.
  TearDown();
  SetUp();
  testenv::ScopedEnv debug("DVDBG_TOPYY", "7");
  testenv::ScopedEnv plain("DRAVO_TOPYY", "100");
  ASSERT_EQ(read(), 0);
  EXPECT_EQ(ctx_->year_pivot, 7);
}

TEST_F(Options, CheckLevelSources) {
  struct Row {
    uint8_t caller;         // DRVOPRIM.chklevel
    const char* debug;      // DVDBG_CHKLEVEL
    const char* plain;      // DRAVO_CHKLEVEL
    int api_calls;          // check level 2
    int order_check;        // check level 3
  };
  const Row rows[] = {
      {2, nullptr, "2", 1, 0},  // the caller's level comes before DRAVO_CHKLEVEL
      {2, "2", nullptr, 0, 1},  // the debug variable comes before the caller
      {0, nullptr, "1", 1, 0},
      {3, nullptr, nullptr, 0, 1},
      {5, nullptr, nullptr, 0, 0},  // other levels act as 1
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.caller));
    TearDown();
    SetUp();
    testenv::ScopedEnv debug("DVDBG_CHKLEVEL", row.debug);
    testenv::ScopedEnv plain("DRAVO_CHKLEVEL", row.plain);
    prim_.chklevel = row.caller;
    ASSERT_EQ(read(), 0) << printed_;
    EXPECT_EQ(ctx_->check_api_calls, row.api_calls);
    EXPECT_EQ(ctx_->check_level_bit1, row.order_check);
  }
  TearDown();
  SetUp();
  prim_.chklevel = 9;
  EXPECT_EQ(read(), -1);
  EXPECT_EQ(ctx_->header.result_code, 56);
  EXPECT_NE(printed_.find(message(14, "chklevel")), std::string::npos);
}

TEST_F(Options, WorkFolders) {
  struct Row {
    const char* debug;       // DVDBG_TMPDIR
    const char* plain;       // DRAVO_TMPDIR
    bool caller_list;        // a work-file list in DRVOFILE
    uint8_t function;
    std::vector<std::string> folders;  // expected; empty: no folder list
  };
  const Row rows[] = {
      {nullptr, "/w1/;/w2", false, 's', {"/w1", "/w2"}},
      {nullptr, "/w1; /w2", false, 's', {"/w1", " /w2"}},  // blanks after ';' stay in the name
      {nullptr, "/w1;:x", false, 's', {"/w1"}},            // ':' cannot start a folder: the count stops
      {nullptr, "\\", false, 's', {"\\"}},                 // a single separator is kept
      {nullptr, "/w1\n/w2", false, 's', {"/w1"}},          // a line feed ends the list
      {nullptr, "/w1", true, 's', {}},                     // the caller's names come before DRAVO_TMPDIR
      {"/d1", "/w1", true, 's', {"/d1"}},                  // ... but after DVDBG_TMPDIR
      {nullptr, "/w1;;", false, 'm', {}},                  // merges read no folders at all
      {nullptr, nullptr, false, 'c', {}},
  };
  static const char* kNames[] = {"/n1"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.plain != nullptr ? row.plain : "-");
    TearDown();
    SetUp();
    testenv::ScopedEnv debug("DVDBG_TMPDIR", row.debug);
    testenv::ScopedEnv plain("DRAVO_TMPDIR", row.plain);
    setup_test::Block list(sizeof(NameList) + sizeof(char*));
    if (row.caller_list) {
      list.as<NameList>()->count = 1;
      list.as<NameList>()->names[0] = kNames[0];
      file_.work_file_list = list.as<NameList>();
    }
    prim_.function = row.function;
    ASSERT_EQ(read(), 0) << printed_;
    ASSERT_EQ(ctx_->work_directory_count, row.folders.size());
    for (size_t i = 0; i < row.folders.size(); ++i) EXPECT_EQ(std::string(ctx_->work_directories[i]), row.folders[i]);
    EXPECT_EQ(ctx_->work_file_source, row.folders.empty() ? 0 : 'd');
  }
}

TEST_F(Options, TemporaryFolderFallbacks) {
  // Without TEMP: TMP, then TMPDIR, then the system folder.
  testenv::ScopedEnv temp("TEMP", nullptr);
  testenv::ScopedEnv tmp("TMP", "/from-tmp");
  ASSERT_EQ(read(), 0);
  EXPECT_STREQ(ctx_->work_directories[0], "/from-tmp");

  TearDown();
  SetUp();
  testenv::ScopedEnv no_tmp("TMP", nullptr);
  testenv::ScopedEnv tmpdir("TMPDIR", nullptr);
  ASSERT_EQ(read(), 0);
  EXPECT_STREQ(ctx_->work_directories[0], "/tmp");
}

TEST_F(Options, FileSystemTable) {
  ASSERT_EQ(read(), 0);
  struct Slot {
    uint32_t slot;
    const char* library;     // nullptr: the slot is not built
    const char* underlying;  // nullptr: none
  };
  const Slot slots[] = {
      {0, "dvxntfs.dll", nullptr},       {1, nullptr, nullptr},
      {4, "dvxvql.dll", ""},             {8, "", ""},
      {9, "dvxcblrt.dll", "COBOL File System"}, {10, "dvxcblrl.dll", "COBOL File System"},
      {11, "dvxcblidx.dll", "COBOL File System"}, {12, "dvxmfcblrt.dll", "dvxntfs.dll"},
      {13, "dvxmfcblrl.dll", "dvxntfs.dll"}, {14, "dvxmfcblidx.dll", "dvxntfs.dll"},
      {15, "", nullptr},                 {16, "dvxntfs.dll", nullptr},
      {17, nullptr, nullptr},            {18, "dvxbtrieve.dll", "DVXBTRV.DLL"},
      {19, "dvxcblrtl.dll", "COBOL File System"}, {20, "", "COBOL File System"},
      {22, "", ""},                      {24, "", ""},
  };
  for (const Slot& s : slots) {
    SCOPED_TRACE(s.slot);
    if (s.library == nullptr) {
      EXPECT_EQ(ctx_->plugin_tables[s.slot], nullptr);
      EXPECT_EQ(ctx_->plugin_status[s.slot], nullptr);
      continue;
    }
    ASSERT_NE(ctx_->plugin_tables[s.slot], nullptr);
    EXPECT_STREQ(ctx_->plugin_tables[s.slot]->library_name, s.library);
    EXPECT_EQ(ctx_->plugin_tables[s.slot]->use_count, 0);
    if (s.underlying == nullptr) {
      EXPECT_EQ(ctx_->plugin_status[s.slot]->library_name, nullptr);
    } else {
      EXPECT_STREQ(ctx_->plugin_status[s.slot]->library_name, s.underlying);
    }
    // The status block lies right behind its entry table, in one block.
    EXPECT_EQ(static_cast<void*>(ctx_->plugin_status[s.slot]), static_cast<void*>(ctx_->plugin_tables[s.slot] + 1));
  }
}

TEST_F(Options, MemoryWordsWrittenBackOnlyWithoutAnArea) {
  ASSERT_EQ(read(), 0);
  EXPECT_EQ(prim_.memarea, static_cast<void*>(ctx_));
  EXPECT_EQ(prim_.memsize, pool_limit(ctx_));

  TearDown();
  SetUp();
  static char area[8];
  prim_.memarea = area;
  prim_.memsize = 1234;
  ASSERT_EQ(read(), 0);
  EXPECT_EQ(prim_.memarea, static_cast<void*>(area));
  EXPECT_EQ(prim_.memsize, 1234u);
}

// The windowed front end hands over its temporary folder while the set-up
// pumps its messages.
struct Pump {
  SortContext* ctx;
  int calls;
  int set_on_call;         // the call on which the folder is handed over (0 never)
  const char* folder;
  int cancel_on_call;      // the call on which the caller cancels (0 never)
};

int pump(void* user) {
  auto* p = static_cast<Pump*>(user);
  p->calls += 1;
  if (p->calls == p->set_on_call) p->ctx->gui_temp_directory = p->folder;
  if (p->calls == p->cancel_on_call) p->ctx->cancel_requested = 1;
  return 1;
}

TEST_F(Options, HandOverOfTheTemporaryFolder) {
  Pump p{ctx_, 0, 3, "/gui/work", 0};
  dvx_set_message_pump(pump, &p);
  testenv::ScopedEnv no_tmpdir("DRAVO_TMPDIR", nullptr);
  ASSERT_EQ(read(), 0);
  EXPECT_EQ(p.calls, 3);  // the pump stops as soon as the folder is there
  EXPECT_STREQ(ctx_->work_directories[0], "/gui/work");

  // A first byte 3 means "no folder": TEMP is used.
  TearDown();
  SetUp();
  static const char none[] = "\x03";
  Pump q{ctx_, 0, 1, none, 0};
  dvx_set_message_pump(pump, &q);
  ASSERT_EQ(read(), 0);
  EXPECT_EQ(std::string(ctx_->work_directories[0]), env_.file("work"));

  // A caller that never hands over is waited for 1000 messages at most.
  TearDown();
  SetUp();
  Pump never{ctx_, 0, 0, nullptr, 0};
  dvx_set_message_pump(pump, &never);
  ASSERT_EQ(read(), 0);
  EXPECT_EQ(never.calls, 1000);

  // A bad hand-over string fails the set-up with message 93.
  TearDown();
  SetUp();
  Pump bad{ctx_, 0, 1, ";", 0};
  dvx_set_message_pump(pump, &bad);
  EXPECT_EQ(read(), -1);
  EXPECT_EQ(ctx_->header.result_code, 226);
  EXPECT_NE(printed_.find(message(93, "GuiTmpDirHandOver")), std::string::npos) << printed_;

  // A cancel while pumping ends the step without a message.
  TearDown();
  SetUp();
  Pump cancel{ctx_, 0, 0, nullptr, 2};
  dvx_set_message_pump(pump, &cancel);
  EXPECT_EQ(read(), -1);
  EXPECT_EQ(ctx_->header.result_code, 0);
  EXPECT_TRUE(printed_.empty()) << printed_;
}

TEST(OptionParsers, YearPivotAndCompressMark) {
  uint16_t pivot = 0;
  EXPECT_EQ(parse_year_pivot("AUTO(10)", 2005, &pivot), 0);
  EXPECT_EQ(pivot, 95);
  EXPECT_EQ(parse_year_pivot("AUTO(5)", 2005, &pivot), 0);
  EXPECT_EQ(pivot, 0);
  EXPECT_EQ(parse_year_pivot("AUTO(10", 2005, &pivot), -1);
  EXPECT_EQ(parse_year_pivot("07", 2005, &pivot), 0);
  EXPECT_EQ(pivot, 7);
  EXPECT_EQ(parse_year_pivot("", 2005, &pivot), -1);
  EXPECT_EQ(parse_compress_mark("abcd"), 0xABCD);
  EXPECT_EQ(parse_compress_mark("abc"), 0xEEEE);
}

}  // namespace
}  // namespace test_setup_options
