// A run that ends while the main window is minimized: what comes back, and
// when, against the boxes of a successful run. The user's minimize brings
// the main window back before the boxes; Iconic minimizes it at the start
// and brings it back only after the result box; a batch run never brings
// it back (its box closes itself and the program ends). A failed run's
// message comes back with the main window the same way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/ids/param_ids.h"
#include "gui/run/run_presenter.h"
#include "gui/text/message_ids.h"
#include "support/gui_fakes.h"
#include "support/run_fakes.h"
#include "support/testenv.h"

namespace test_run_minimized {
namespace {

using Timeline = std::vector<std::string>;

struct TimedMessages : ScriptedMessages {
  Timeline* timeline = nullptr;
  MsgButton show_message(int id, const MessageParams* params, int severity) override {
    timeline->push_back("message " + std::to_string(id));
    return ScriptedMessages::show_message(id, params, severity);
  }
};

struct TimedView : RunView {
  Timeline* timeline = nullptr;
  bool* minimized = nullptr;
  void set_title(const std::string&) override {}
  void set_progress(int) override {}
  void process_events() override {}
  void post_run() override {}
  void post_close() override {}
  void destroy() override {}
  bool show_result_box(const RunCounts&, bool) override {
    timeline->push_back(*minimized ? "box, main minimized" : "box");
    return true;
  }
};

// One run of a Sort: `user_minimizes` minimizes the main window while the
// engine works (after its set-up, as a user would).
// A result of -1 makes the run fail with the message of `result_code`.
Timeline run_with(bool iconic, bool batch, bool user_minimizes, int32_t result_code, int result = 0) {
  testenv::TempDir dir;
  testenv::write_file(dir.file("in"), std::string(100, 'a'));
  GuiWorkArea area;
  RunSpecText rs;
  rs.input_names = {dir.file("in")};
  rs.output_name = dir.file("out");
  rs.record_length = 10;
  rs.input_format_code = kFmtText;
  rs.output_format_code = kFmtText;
  area.current.run_spec_text = rs;

  Timeline timeline;
  bool minimized = false;
  TimedMessages messages;
  messages.timeline = &timeline;
  TimedView view;
  view.timeline = &timeline;
  view.minimized = &minimized;
  FakeClock clock;
  ScriptedEngine engine;
  engine.result_code = result_code;
  engine.result = result;
  engine.on_pump = [&](FakeRequest&, int n) {
    if (n == 1 && user_minimizes && !minimized) {
      minimized = true;
      timeline.push_back("user minimizes");
    }
  };
  RunOwner owner;
  owner.iconic = iconic;
  owner.batch_mode = batch;
  owner.minimize_main = [&] {
    minimized = true;
    timeline.push_back("minimize");
  };
  owner.activate_main = [&] {
    if (!minimized) return;
    minimized = false;
    timeline.push_back("restore");
  };
  owner.main_minimized = [&] { return minimized; };
  owner.focus_main = [&] { timeline.push_back("focus main"); };
  owner.focus_param_ok = [&] { timeline.push_back("focus OK"); };
  owner.close_main = [&] { timeline.push_back("close main"); };
  RunPresenter run(view, area, kProcSort, messages, clock, engine, owner);
  run.on_init();
  run.on_run();
  run.on_close();
  return timeline;
}

TEST(RunMinimized, WhatComesBackAroundTheBoxes) {
  struct Case {
    const char* what;
    bool iconic, batch, user_minimizes;
    int32_t result_code;
    Timeline want;
    int result = 0;
  };
  const Case cases[] = {
      {"minimized by the user: back before the box", false, false, true, 0,
       {"user minimizes", "restore", "box", "focus main"}},
      {"minimized by the user, a summation overflow: back before its message", false, false, true, 's',
       {"user minimizes", "restore", "message " + std::to_string(kMsgSumOverflow), "box", "focus main"}},
      {"never minimized: nothing to bring back", false, false, false, 0, {"box", "focus main"}},
      {"Iconic: minimized at the start, back only after the box", true, false, false, 0,
       {"minimize", "box, main minimized", "focus main", "restore"}},
      {"Iconic, the user minimizes as well: still back only after the box", true, false, true, 0,
       {"minimize", "box, main minimized", "focus main", "restore"}},
      {"batch, minimized by the user: the box closes itself, the program ends", false, true, true, 0,
       {"user minimizes", "box, main minimized", "focus main", "close main"}},
      {"minimized by the user, a run that fails: back before its message", false, false, true, 240,
       {"user minimizes", "restore", "message 1053", "focus OK"}, -1},
      {"Iconic, a run that fails: back only after its message", true, false, false, 240,
       {"minimize", "message 1053", "restore", "focus OK"}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_with(c.iconic, c.batch, c.user_minimizes, c.result_code, c.result), c.want) << c.what;
  }
}

}  // namespace
}  // namespace test_run_minimized
