// A caller's cancel at every point where the engine looks for one: the
// message-pump hook (as the windowed front end's) sets
// SortContext.cancel_requested at its k-th call, for every k a whole run
// of the request pumps (or an even spread of them across every phase of a
// long one): the set-up's hand-over wait and banner, the input reads, the
// in-memory sort, the work-file transfers of run generation and merge, the
// output writes, the copy and the merge of pre-sorted inputs.
//
// Each cancel ends the request at once, prints no message and records no
// result code; kzr5init answers 1 (the classic drvoopen result), kzr5ex_init
// -1; kzr5term reports the request as closed before completion (1) and no
// work file is left behind. Through the load stub, drvoopen answers 1 on
// the classic interface and -1 on the extended one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/api_ex/ex_direct.h"
#include "fault_support.h"
#include "platform/dynlib.h"
#include "platform/msgpump.h"

namespace test_request_cancel {
namespace {

using namespace fault_test;

// The hook: counts its calls, hands over "no folder" at the first one the
// set-up makes, and sets the cancel flag at call cancel_at (0 never). It
// notes the request's state and work phase at each call, so the test can
// tell which phases it has cancelled in.
struct Pump {
  DRVOREC* rec = nullptr;
  int calls = 0;
  int cancel_at = 0;
  std::vector<std::pair<int, int>> phases;  // (state, work phase) at each call
};

int pump_hook(void* user) {
  auto* p = static_cast<Pump*>(user);
  auto* ctx = static_cast<SortContext*>(p->rec->request_handle);
  p->calls += 1;
  if (ctx != nullptr) {
    if (ctx->gui_temp_directory == nullptr) ctx->gui_temp_directory = "\x03";
    p->phases.emplace_back(ctx->state, static_cast<int>(ctx->work_phase));
    if (p->calls == p->cancel_at) ctx->cancel_requested = 1;
  }
  return 1;  // a message was handled
}

class PumpGuard {
 public:
  explicit PumpGuard(Pump* p) { msgpump_set(pump_hook, p); }
  ~PumpGuard() { msgpump_set(nullptr, nullptr); }
};

// The cancel points to try out of n pump calls: all of them for a short
// run; else the first call of every phase seen and an even spread.
std::vector<int> cancel_points(const Pump& full) {
  const int n = full.calls;
  std::set<int> points;
  const int step = n <= 120 ? 1 : n / 100;
  for (int k = 1; k <= n; k += step) points.insert(k);
  points.insert(n);
  for (size_t i = 0; i < full.phases.size(); ++i) {
    if (i == 0 || full.phases[i] != full.phases[i - 1]) {
      points.insert(static_cast<int>(i) + 1);
      points.insert(static_cast<int>(i) + 2 <= n ? static_cast<int>(i) + 2 : n);
    }
  }
  return std::vector<int>(points.begin(), points.end());
}

struct Kind {
  const char* name;
  char function;          // 's' sort, 'm' merge of pre-sorted inputs, 'c' copy
  uint32_t memory_kb;     // 0: the default
};

// Sets up a classic request of the kind over the files in env.
void classic(Request& r, const Environment& env, const Kind& kind) {
  text_sort(r, env, {"out"}, kind.memory_kb);
  r.prim.function = static_cast<uint8_t>(kind.function);
  if (kind.function == 'm') {
    r.inputs({env.file("in"), env.file("in2")});
    r.prim.input_string = 2;
  }
}

void write_inputs(const Environment& env, const Kind& kind, const std::string& text) {
  if (kind.function == 'm') {
    std::vector<std::string> lines = lines_of(sorted(text));
    std::string a, b;
    for (size_t i = 0; i < lines.size(); ++i) (i % 2 ? a : b) += lines[i];
    testenv::write_file(env.file("in"), a);
    testenv::write_file(env.file("in2"), b);
  } else {
    testenv::write_file(env.file("in"), text);
  }
}

TEST(Cancel, EveryPumpOfEveryPhaseEndsTheRequestQuietly) {
  const std::string text = scrambled_lines(6000, 5);
  const Kind kinds[] = {
      {"sort in memory", 's', 0},
      {"sort through work files", 's', 128},
      {"merge of pre-sorted inputs", 'm', 0},
      {"copy", 'c', 0},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    // A whole run first: how often it pumps, and in which phases.
    Pump full;
    {
      Environment env;
      write_inputs(env, kind, text);
      Request r;
      classic(r, env, kind);
      full.rec = &r.rec;
      PumpGuard guard(&full);
      ASSERT_EQ(r.init(), 0) << r.printed();
      ASSERT_EQ(r.term(), 0) << r.printed();
      EXPECT_EQ(r.printed(), "");
    }
    ASSERT_GT(full.calls, 2);
    std::set<std::pair<int, int>> phases_cancelled;
    for (int k : cancel_points(full)) {
      SCOPED_TRACE("cancel at pump call " + std::to_string(k) + " of " + std::to_string(full.calls));
      Environment env;
      write_inputs(env, kind, text);
      Request r;
      classic(r, env, kind);
      Pump pump;
      pump.rec = &r.rec;
      pump.cancel_at = k;
      {
        PumpGuard guard(&pump);
        ASSERT_EQ(r.init(), 1) << r.printed();
      }
      EXPECT_EQ(pump.calls, k) << "the engine went on after the cancel";
      phases_cancelled.insert(pump.phases.back());
      EXPECT_EQ(r.rec.result_code, 0);
      EXPECT_EQ(r.printed(), "") << "a cancel prints no message";
      EXPECT_NE(r.context()->state, 5);
      EXPECT_EQ(r.context()->final_output_count, 0u);
      EXPECT_EQ(r.term(), 1) << r.printed();
      EXPECT_EQ(r.printed(), "");
      expect_no_work_files(env);
    }
    // Every phase the whole run pumped in saw a cancel.
    std::set<std::pair<int, int>> phases_seen(full.phases.begin(), full.phases.end());
    EXPECT_EQ(phases_cancelled, phases_seen);
    std::string seen;
    for (const auto& [state, work_phase] : phases_seen) {
      seen += " (state " + std::to_string(state) + ", work phase " + std::to_string(work_phase) + ")";
    }
    std::printf("%s: %d pump calls, cancelled at %zu of them, phases%s\n", kind.name, full.calls,
                cancel_points(full).size(), seen.c_str());
  }
}

// The extended interface has no cancelled result of its own: the request
// fails (-1) with the result code the phase left (none), and prints nothing.
TEST(Cancel, TheExtendedInterfaceAnswersMinusOne) {
  const std::string text = scrambled_lines(6000, 9);
  Pump full;
  auto make = [&](ex_test::Direct& r, const Environment& env, uint32_t memory_kb) {
    r.prim.function = 's';
    r.prim.recform = 0;
    r.prim.fieldmode = 244;
    r.prim.reclen = 100;
    r.prim.memsize = memory_kb * 1024;
    r.input({env.file("in")}, 100);
    r.output({env.file("out")});
  };
  {
    Environment env;
    testenv::write_file(env.file("in"), text);
    ex_test::Direct r;
    make(r, env, 128);
    full.rec = &r.rec;
    PumpGuard guard(&full);
    ASSERT_EQ(r.init(), 0) << r.printed();
    ASSERT_EQ(r.term(), 0) << r.printed();
    ASSERT_EQ(testenv::read_file(env.file("out")), sorted(text));
  }
  ASSERT_GT(full.calls, 2);
  for (int k : cancel_points(full)) {
    SCOPED_TRACE("cancel at pump call " + std::to_string(k) + " of " + std::to_string(full.calls));
    Environment env;
    testenv::write_file(env.file("in"), text);
    ex_test::Direct r;
    make(r, env, 128);
    Pump pump;
    pump.rec = &r.rec;
    pump.cancel_at = k;
    {
      PumpGuard guard(&pump);
      ASSERT_EQ(r.init(), -1) << r.printed();
    }
    EXPECT_EQ(pump.calls, k);
    EXPECT_EQ(r.rec.result_code, 0);
    EXPECT_EQ(r.printed(), "");
    EXPECT_EQ(r.term(), 1) << r.printed();
    expect_no_work_files(env);
  }
}

// Through the load stub and the real engine library: the hook goes into
// the library's own copy of the pump (dvx_set_message_pump), and drvoopen
// answers 1 on the classic interface, -1 on the extended one.
TEST(Cancel, DrvoopenAnswersOneClassicAndMinusOneExtended) {
  Environment env;
  const std::string engine = std::string(DVX_TEST_LIB_DIR) + "/dvxsort.so";
  const std::string store = env.file("hklm-stub.ini");
  testenv::write_file(store, "[SOFTWARE\\Talvera\\Dravomat]\nDLL_Name=sz:" + engine +
                                 "\nProduct_Directory=sz:" DVX_TEST_LIB_DIR "\nVer=sz:TESTVER\n");
  env.set("DRAVONIX_HKLM", store.c_str());
  testenv::write_file(env.file("in"), scrambled_lines(3000, 3));
  // Holding the library keeps the stub's load on this copy.
  void* library = dl_open_path(engine.c_str());
  ASSERT_NE(library, nullptr) << dl_last_error();
  auto set_pump = reinterpret_cast<void (*)(int (*)(void*), void*)>(dl_symbol(library, "dvx_set_message_pump"));
  ASSERT_NE(set_pump, nullptr);

  {
    Request r;
    text_sort(r, env, {"out"}, 0);
    Pump pump;
    pump.rec = &r.rec;
    pump.cancel_at = 3;
    set_pump(pump_hook, &pump);
    testenv::CaptureFd err(2);
    EXPECT_EQ(drvoopen(DRVO_WORD_1160, &r.func, &r.prim, &r.rec, nullptr, &r.file, &r.opt), 1);
    EXPECT_EQ(pump.calls, 3);
    EXPECT_EQ(drvoclse(DRVO_WORD_1160, &r.func, &r.prim, &r.rec), 1);
    set_pump(nullptr, nullptr);
    EXPECT_EQ(err.text(), "");
  }
  {
    ex_test::ExRequest r;
    r.prim.function = 's';
    r.prim.recform = 0;
    r.prim.fieldmode = 244;
    r.prim.reclen = 100;
    r.input({env.file("in")}, 100);
    r.output({env.file("out")});
    r.finish();
    Pump pump;
    pump.rec = &r.rec;
    pump.cancel_at = 3;
    set_pump(pump_hook, &pump);
    testenv::CaptureFd err(2);
    EXPECT_EQ(drvoopen(DRVO_WORD_2020, &r.func, &r.prim, &r.rec, r.key, &r.file, &r.opt), -1);
    EXPECT_EQ(pump.calls, 3);
    EXPECT_EQ(r.rec.result_code, 0);
    drvoclse(DRVO_WORD_2020, &r.func, &r.prim, &r.rec);
    set_pump(nullptr, nullptr);
    EXPECT_EQ(err.text(), "");
  }
  dl_close(library);
  expect_no_work_files(env);
}

}  // namespace
}  // namespace test_request_cancel
