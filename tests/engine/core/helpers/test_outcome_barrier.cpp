// The output write-behind's barrier (helpers/outcome_barrier.h) and the
// guard over what the request's thread shows while it is open
// (platform/show_guard.h): a fault found meanwhile comes after the write's
// after-step, or not at all when the write ended the request; a wait's or
// a read's window message and the after-step's own messages pass; and, in
// a build with assertions, a message put, a window message pumped or a
// work file made before the close stops the program (death tests; a build
// without assertions skips them).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/core/helpers/executor.h"
#include "engine/core/helpers/outcome_barrier.h"
#include "engine/core/request_test_support.h"
#include "engine/core/workfiles/runs_internal.h"
#include "platform/msgpump.h"
#include "platform/show_guard.h"
#include "platform/test_seam.h"
#include "platform/workfile.h"

namespace test_outcome_barrier {
namespace {

using reqtest::PoolRequest;

// No helper: each job is done when posted, and nothing runs beside the
// test (or beside a death test's child).
class OneProcessor {
 public:
  OneProcessor() { test_seam_set(TEST_KNOB_THREAD_BUDGET, 1); }
  ~OneProcessor() { test_seam_set(TEST_KNOB_THREAD_BUDGET, 0); }
};

// A block's write as the write-behind posts it; its after-step puts a
// message of its own and pumps, as kzr3fdivide's after-step does.
struct Write {
  HelperJob job{};
  SortContext* ctx = nullptr;
  int after_calls = 0;
  int answer = 0;  // what the after-step answers: -1 ends the request
};

void write_block(void*) {}

int after_write(void* arg, bool /*cancelled*/) {
  auto* w = static_cast<Write*>(arg);
  ++w->after_calls;
  msg_put(w->ctx, 0, msg_statistics(MSG_PHASE_ELAPSED), MSGLEVEL_DEBUG, 9, 0, 0);
  msgpump_once();
  return w->answer;
}

// The barrier opened over a posted write.
void open_over(SortContext* ctx, Write* w) {
  w->ctx = ctx;
  w->job.work = write_block;
  w->job.arg = w;
  ASSERT_TRUE(barrier_ready(ctx));
  exec_post(ctx, &w->job);
  barrier_open(ctx, &w->job, after_write, w);
}

constexpr char kAfterStep[] = "ELAPSED TIME of 9 phase is 0 : 00.";
constexpr char kFault[] = "Logical error occurred at Dravonix.(test-7)";

TEST(OutcomeBarrier, AFaultFoundWhileTheWriteIsOpenComesAfterItsAfterStep) {
  OneProcessor one;
  for (int answer : {0, -1}) {
    SCOPED_TRACE(answer);
    PoolRequest r;
    Write w;
    w.answer = answer;
    open_over(r.ctx, &w);
    EXPECT_NE(barrier_number(r.ctx), 0u);
    EXPECT_EQ(runs_logic_error(r.ctx, "test", 7), -1);
    EXPECT_EQ(w.after_calls, 1);
    EXPECT_EQ(barrier_number(r.ctx), 0u);
    EXPECT_FALSE(show_guard_held());
    const std::string messages = r.messages();
    const size_t after = messages.find(kAfterStep);
    const size_t fault = messages.find(kFault);
    ASSERT_NE(after, std::string::npos) << messages;
    if (answer == 0) {
      ASSERT_NE(fault, std::string::npos) << messages;
      EXPECT_LT(after, fault) << messages;
    } else {
      EXPECT_EQ(fault, std::string::npos) << "the write ended the request: " << messages;
      EXPECT_EQ(barrier_close(r.ctx), -1);
    }
  }
}

TEST(OutcomeBarrier, WindowMessagesOfWaitsAndReadsPassWhileTheWriteIsOpen) {
  OneProcessor one;
  PoolRequest r;
  Write w;
  open_over(r.ctx, &w);
  EXPECT_EQ(show_guard_held(), kShowGuardChecked);
  {
    ShowGuardAside read_ahead;
    EXPECT_FALSE(show_guard_held());
    msgpump_once();
  }
  EXPECT_EQ(show_guard_held(), kShowGuardChecked) << "held again after the read's window message";
  EXPECT_EQ(barrier_close(r.ctx), 0);  // the after-step's own message and window message pass
  EXPECT_EQ(w.after_calls, 1);
  EXPECT_FALSE(show_guard_held());
  msg_put(r.ctx, 0, msg_statistics(MSG_PHASE_ELAPSED), MSGLEVEL_DEBUG, 1, 0, 0);
  EXPECT_EQ(barrier_close(r.ctx), 0) << "closed: nothing to take over";
  EXPECT_EQ(w.after_calls, 1);
}

// Each sink, reached while the write is open, stops the program with its
// name.
TEST(OutcomeBarrierDeathTest, ASinkReachedWhileTheWriteIsOpenStopsTheProgram) {
  if (!kShowGuardChecked) GTEST_SKIP() << "a build without assertions checks nothing";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  OneProcessor one;
  PoolRequest r;
  const struct {
    const char* sink;
    std::function<void()> reach;
  } sinks[] = {
      {"msg_put", [&] { msg_put(r.ctx, 0, msg_statistics(MSG_PHASE_ELAPSED), MSGLEVEL_DEBUG, 1, 0, 0); }},
      {"msgpump_once", [] { msgpump_once(); }},
      {"workfile_create_unnamed",
       [&] {
         std::string path;
         workfile_create_unnamed(r.dir().c_str(), "DM", ".tmp", &path);
       }},
      {"workfile_create", [&] { workfile_create(r.dir().c_str(), "DM", ".tmp", nullptr); }},
  };
  for (const auto& s : sinks) {
    SCOPED_TRACE(s.sink);
    EXPECT_DEATH(
        {
          Write w;
          open_over(r.ctx, &w);
          s.reach();
        },
        std::string("show_guard: ") + s.sink + " reached while held back");
  }
}

}  // namespace
}  // namespace test_outcome_barrier
