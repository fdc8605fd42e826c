// A classic request's life through kzr5init and kzr5term: a sort with files
// on both sides runs inside kzr5init and leaves the request complete, with
// the record entries switched and the banner and statistics reported; the
// record entries refuse every call on a request that passes no records; the
// request end judges normal, failed, cancelled and abandoned requests; and
// the caller's DRVOPRIM is written back only when it names no memory area.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/pool.h"
#include "engine/api/classic/init_classic.h"
#include "setup_harness.h"

namespace test_setup_request {
namespace {

namespace fs = std::filesystem;
using setup_test::Environment;
using setup_test::key_entry;
using setup_test::message;
using setup_test::Request;

TEST(Request, SortsFilesOnBothSides) {
  struct Row {
    const char* name;
    uint8_t recform;
    uint8_t fieldmode;
    uint32_t reclen;
    std::vector<KeyEntry> keys;
    std::string input;
    std::string output;
  };
  const Row rows[] = {
      {"fixed records, whole record", 'f', 0, 4, {}, "dddbbbbbcccaaaaa", "aaaabbbbcccadddb"},
      {"fixed records, descending key on bytes 1..2", 'f', 0, 4, {key_entry(1, 2, 161, 0x20)},
       "a12xb34xc23x", "b34xc23xa12x"},
      {"text lines, whole line", 0, 244, 8, {}, "pear\napple\nfig\n", "apple\nfig\npear\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Environment env;
    testenv::write_file(env.file("in"), row.input);
    Request r;
    r.inputs({env.file("in")});
    r.output(env.file("out"));
    r.prim.recform = row.recform;
    r.prim.fieldmode = row.fieldmode;
    r.prim.linedlmt = 1;
    r.prim.reclen = row.reclen;
    if (!row.keys.empty()) r.keys(row.keys);
    ASSERT_EQ(r.init(), 0) << r.printed();
    SortContext* ctx = r.context();
    EXPECT_EQ(ctx->state, 5);
    EXPECT_EQ(r.rec.result_code, 0);
    EXPECT_EQ(ctx->final_output_count, ctx->output_count);
    EXPECT_GT(ctx->final_output_count, 0u);
    EXPECT_EQ(r.term(), 0) << r.printed();
    EXPECT_EQ(testenv::read_file(env.file("out")), row.output);
  }
}

TEST(Request, SwitchesTheRecordEntriesAndReports) {
  Environment env;
  testenv::write_file(env.file("in"), "dddbbbbbcccaaaaa");
  Request r;
  r.inputs({env.file("in")});
  r.output(env.file("out"));
  r.prim.reclen = 4;
  r.prim.msglevel = 4;
  r.message_file(env.file("messages"));
  r.func.put = kzr5chkp;
  r.func.get = kzr5chkg;
  r.func.merge = kzr5chkm;
  ASSERT_EQ(r.init(), 0) << r.printed();
  EXPECT_EQ(r.func.put, drvoput);
  EXPECT_EQ(r.func.get, drvoget);
  EXPECT_EQ(r.func.merge, drvomrge);
  // Without a memory area of its own the caller learns the context and the
  // pool limit.
  EXPECT_EQ(r.prim.memarea, static_cast<void*>(r.context()));
  EXPECT_EQ(r.prim.memsize, pool_limit(r.context()));
  EXPECT_STREQ(r.context()->current_directory, fs::current_path().c_str());
  EXPECT_EQ(r.term(), 0);

  const std::string text = testenv::read_file(env.file("messages"));
  const std::string banner = "Dravo Kernel  <<< TESTVER >>>  DATE ";
  ASSERT_NE(text.find(banner), std::string::npos) << text;
  EXPECT_NE(text.find(banner, text.find(banner) + 1), std::string::npos) << "closing banner\n" << text;
  EXPECT_NE(text.find(message(1048, env.file("out").c_str(), "4")), std::string::npos) << text;
  EXPECT_NE(text.find(message(1045, "4")), std::string::npos) << text;
  EXPECT_NE(text.find("ELAPSED TIME is 0 : "), std::string::npos) << text;
}

TEST(Request, CheckLevelTwoKeepsTheCheckedEntries) {
  Environment env;
  env.set("DRAVO_CHKLEVEL", "1");
  testenv::write_file(env.file("in"), "dddbbbbbcccaaaaa");
  Request r;
  r.inputs({env.file("in")});
  r.output(env.file("out"));
  r.prim.reclen = 4;
  r.func.put = kzr5chkp;
  r.func.get = kzr5chkg;
  r.func.merge = kzr5chkm;
  ASSERT_EQ(r.init(), 0) << r.printed();
  EXPECT_EQ(r.func.put, kzr5chkp);
  EXPECT_EQ(r.func.get, kzr5chkg);
  EXPECT_EQ(r.func.merge, kzr5chkm);
}

TEST(Request, OutputFolderGetsTheDefaultName) {
  Environment env;
  testenv::write_file(env.file("in"), "bbbbaaaa");
  fs::create_directory(env.file("outdir"));
  Request r;
  r.inputs({env.file("in")});
  r.output(env.file("outdir/"));
  r.file.output_option = 1;
  r.prim.reclen = 4;
  ASSERT_EQ(r.init(), 0) << r.printed();
  EXPECT_STREQ(r.context()->output_group->file->path, env.file("outdir/dravoout").c_str());
  EXPECT_EQ(r.term(), 0);
  EXPECT_EQ(testenv::read_file(env.file("outdir/dravoout")), "aaaabbbb");
}

TEST(Request, RecordEntriesRefuseEveryCall) {
  struct Row {
    DrvoRecordProc entry;
    int rc;
    int msg;
  };
  const Row rows[] = {{drvoput, 101, 18}, {kzr5chkp, 101, 18}, {drvoget, 102, 19},
                      {kzr5chkg, 102, 19}, {drvomrge, 103, 20}, {kzr5chkm, 103, 20}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.msg);
    EXPECT_EQ(row.entry(nullptr), -1);
    DRVOREC lone{};
    EXPECT_EQ(row.entry(&lone), -1);
    EXPECT_EQ(lone.result_code, row.rc);

    Environment env;
    testenv::write_file(env.file("in"), "bbbbaaaa");
    Request r;
    r.inputs({env.file("in")});
    r.output(env.file("out"));
    r.prim.reclen = 4;
    ASSERT_EQ(r.init(), 0);
    testenv::CaptureFd capture(2);
    EXPECT_EQ(row.entry(&r.rec), -1);
    EXPECT_EQ(r.rec.result_code, row.rc);
    EXPECT_NE(capture.text().find(message(row.msg)), std::string::npos);
  }
}

TEST(Request, CapabilityProbes) {
  EXPECT_EQ(drvounicode(), 0);
  EXPECT_EQ(drvomanagedmem(), 0);
  EXPECT_EQ(drvothrsafe(), 0);
}

TEST(Request, EndOfRequests) {
  // No request to end.
  DRVOREC empty{};
  EXPECT_EQ(kzr5term(nullptr, &empty), 0);

  // Failed in its parameter check: nothing bound, no statistics; the
  // elapsed time and the closing banner are printed.
  {
    Environment env;
    Request r;
    r.prim.function = 'x';
    r.prim.msglevel = 4;
    r.message_file(env.file("messages"));
    EXPECT_EQ(r.init(), -1);
    EXPECT_EQ(r.term(), 0);
    const std::string text = testenv::read_file(env.file("messages"));
    EXPECT_NE(text.find("ELAPSED TIME is"), std::string::npos) << text;
    EXPECT_EQ(text.find("Number of"), std::string::npos) << text;
  }

  // Abandoned before completion (here: the state of a sort whose output was
  // not yet taken): result 1, no statistics.
  {
    Environment env;
    testenv::write_file(env.file("in"), "bbbbaaaa");
    Request r;
    r.inputs({env.file("in")});
    r.output(env.file("out"));
    r.prim.reclen = 4;
    r.prim.msglevel = 4;
    r.message_file(env.file("messages"));
    ASSERT_EQ(r.init(), 0);
    r.context()->state = 3;
    EXPECT_EQ(r.term(), 1);
    EXPECT_EQ(testenv::read_file(env.file("messages")).find("Number of output records is"), std::string::npos);
  }

  // Counts that do not add up fail the end with message 43.
  {
    Environment env;
    testenv::write_file(env.file("in"), "bbbbaaaa");
    Request r;
    r.inputs({env.file("in")});
    r.output(env.file("out"));
    r.prim.reclen = 4;
    ASSERT_EQ(r.init(), 0);
    r.context()->input_count += 1;
    EXPECT_EQ(r.term(), -1);
    EXPECT_EQ(r.rec.result_code, 250);
    EXPECT_NE(r.printed().find(message(43, "kzr5term", 72)), std::string::npos) << r.printed();
  }
}

// The caller cancels while the initialiser pumps its one message after the
// banner.
struct CancelPump {
  DRVOREC* rec;
  int calls;
};

int cancel_on_second_message(void* user) {
  auto* p = static_cast<CancelPump*>(user);
  auto* ctx = static_cast<SortContext*>(p->rec->request_handle);
  p->calls += 1;
  if (p->calls == 1) ctx->gui_temp_directory = "\x03";  // no folder to hand over
  if (p->calls == 2) ctx->cancel_requested = 1;
  return 1;
}

TEST(Request, CancelledWhilePumping) {
  Environment env;
  testenv::write_file(env.file("in"), "bbbbaaaa");
  Request r;
  r.inputs({env.file("in")});
  r.output(env.file("out"));
  r.prim.reclen = 4;
  CancelPump pump{&r.rec, 0};
  dvx_set_message_pump(cancel_on_second_message, &pump);
  EXPECT_EQ(r.init(), 1);
  dvx_set_message_pump(nullptr, nullptr);
  EXPECT_EQ(pump.calls, 2);
  EXPECT_EQ(r.rec.result_code, 0);
  EXPECT_EQ(r.context()->state, 0);
  EXPECT_EQ(r.term(), 1);  // closed before completion, no failure recorded
}

TEST(Request, CallersMemoryAreaIsNotRewritten) {
  Environment env;
  static uint64_t area[(8u << 20) / 8];
  Request r;
  r.prim.memarea = area;
  r.prim.memsize = sizeof area;
  r.prim.function = 'x';
  EXPECT_EQ(r.init(), -1);
  EXPECT_EQ(r.rec.request_handle, static_cast<void*>(area));
  EXPECT_EQ(r.prim.memarea, static_cast<void*>(area));
  EXPECT_EQ(r.prim.memsize, sizeof area);
  EXPECT_EQ(r.term(), 0);
}

TEST(Request, ContextThatCannotBeCreated) {
  Request r;
  static uint64_t tiny[4];
  r.prim.memarea = tiny;
  r.prim.memsize = sizeof tiny;
  EXPECT_EQ(r.init(), -1);
  EXPECT_EQ(r.rec.result_code, 53);
  EXPECT_EQ(r.rec.request_handle, nullptr);
}

}  // namespace
}  // namespace test_setup_request
