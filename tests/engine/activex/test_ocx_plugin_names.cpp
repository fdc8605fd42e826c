// The sort control's edition renames a failed plug-in to its own copy in
// every slot that carries the failed name, underlying library included,
// and leaves slots without a copy alone.
#include <gtest/gtest.h>

#include <string>

#include "engine/activex/ocx_plugin_names.h"
#include "engine/api/setup_harness.h"

namespace test_ocx_plugin_names {
namespace {

using setup_test::Environment;
using setup_test::Request;

// A request whose context holds the classic slot table (a copy of a small
// native file, so set-up and run succeed).
void start(Request& r, const Environment& env) {
  testenv::write_file(env.file("in"), "b\na\n");
  r.prim.function = 'c';
  r.prim.recform = 0;
  r.prim.fieldmode = 244;
  r.prim.linedlmt = 1;
  r.prim.reclen = 10;
  r.inputs({env.file("in")});
  r.output(env.file("out"));
  ASSERT_EQ(r.init(), 0) << r.printed();
}

std::string text(const char* s) { return s == nullptr ? "(null)" : s; }

struct Case {
  const char* failed;
  uint32_t slot;
  const char* library;     // the slot's plug-in afterwards
  const char* underlying;  // its status block's library afterwards
};

TEST(OcxPluginNames, EachOrdinaryNameBecomesItsCopy) {
  const Case cases[] = {
      {"dvxvql.dll", 4, "dvxocxfa09.dll", ""},
      {"dvxcblrt.dll", 9, "dvxocxfa02.dll", "COBOL File System"},
      {"dvxcblrl.dll", 10, "dvxocxfa03.dll", "COBOL File System"},
      {"dvxcblidx.dll", 11, "dvxocxfa04.dll", "COBOL File System"},
      {"dvxmfcblrt.dll", 12, "dvxocxfa05.dll", "dvxocxfa01.dll"},
      {"dvxmfcblrl.dll", 13, "dvxocxfa06.dll", "dvxocxfa01.dll"},
      {"dvxmfcblidx.dll", 14, "dvxocxfa07.dll", "dvxocxfa01.dll"},
      {"dvxntfs.dll", 16, "dvxocxfa01.dll", "(null)"},
      {"dvxbtrieve.dll", 18, "dvxocxfa08.dll", "DVXBTRV.DLL"},
      {"dvxcblrtl.dll", 19, "dvxocxfa10.dll", "COBOL File System"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failed);
    Environment env;
    Request r;
    start(r, env);
    SortContext* ctx = r.context();
    rename_ocx_plugin(ctx, c.failed);
    EXPECT_EQ(text(ctx->plugin_tables[c.slot]->library_name), c.library);
    EXPECT_EQ(text(ctx->plugin_status[c.slot]->library_name), c.underlying);
    // No other slot changed its plug-in.
    for (uint32_t s = 0; s < FS_SLOT_COUNT; ++s) {
      if (s == c.slot || ctx->plugin_tables[s] == nullptr) continue;
      EXPECT_NE(text(ctx->plugin_tables[s]->library_name).rfind("dvxocxfa", 0), 0u) << s;
    }
  }
}

TEST(OcxPluginNames, NamesAreComparedExactlyAndSlotsWithoutACopyKeepTheirs) {
  Environment env;
  Request r;
  start(r, env);
  SortContext* ctx = r.context();

  rename_ocx_plugin(ctx, "DVXNTFS.DLL");  // case counts
  EXPECT_EQ(text(ctx->plugin_tables[FS_SLOT_NATIVE]->library_name), "dvxntfs.dll");

  // Slot 0 carries the native name too but has no copy; slot 16 gets its.
  rename_ocx_plugin(ctx, "dvxntfs.dll");
  EXPECT_EQ(text(ctx->plugin_tables[FS_SLOT_NATIVE_0]->library_name), "dvxntfs.dll");
  EXPECT_EQ(text(ctx->plugin_tables[FS_SLOT_NATIVE]->library_name), "dvxocxfa01.dll");
  // The Micro Focus status block names the native library as its underlying
  // one; only a failed Micro Focus plug-in changes that.
  EXPECT_EQ(text(ctx->plugin_status[FS_SLOT_MF_SEQ]->library_name), "dvxntfs.dll");

  // A user-defined slot has no table, and an unknown name changes nothing.
  for (uint32_t s : {1u, 2u, 3u, 5u, 6u, 7u}) EXPECT_EQ(ctx->plugin_tables[s], nullptr) << s;
  rename_ocx_plugin(ctx, "userfs.dll");
  EXPECT_EQ(text(ctx->plugin_tables[FS_SLOT_BTRIEVE]->library_name), "dvxbtrieve.dll");
}

}  // namespace
}  // namespace test_ocx_plugin_names
