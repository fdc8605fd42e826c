// The run dialog's presenter over the real engine library and the native
// plug-in: the engine calls the presenter's pump from its loops, the work
// folder is handed over through it, a Cancel pressed while the engine runs
// (or before it has its context) ends drvoopen with 1 and leaves no work
// file, and a full run reports its record counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gui/run/run_presenter.h"
#include "gui/text/message_ids.h"
#include "support/gui_fakes.h"
#include "support/testenv.h"

namespace test_run_engine {
namespace {

namespace fs = std::filesystem;

// A clock that moves on at every read, so every pump handles events.
struct RacingClock : Clock {
  uint64_t now = 0;
  uint64_t milliseconds() override { return now += kPumpIntervalMs; }
};

struct EngineView : RunView {
  int events = 0;
  int last_percent = 0;
  std::function<void()> on_events;
  void set_title(const std::string&) override {}
  void set_progress(int p) override { last_percent = p; }
  void process_events() override {
    ++events;
    if (on_events) on_events();
  }
  void post_run() override {}
  void post_close() override {}
  void destroy() override {}
  bool show_result_box(const RunCounts&, bool) override { return true; }
};

struct EngineWorld {
  testenv::TempDir dir;
  testenv::ScopedEnv hklm{"DRAVONIX_HKLM", DVX_E2E_REGISTRY};
  testenv::ScopedEnv no_tmp1{"DRAVO_TMPDIR", nullptr};
  testenv::ScopedEnv no_tmp2{"DVDBG_TMPDIR", nullptr};
  GuiWorkArea area;
  ScriptedMessages messages;
  RacingClock clock;
  StubEngine engine;
  EngineView view;
  int enabled = 0, ended = 0;
  size_t lines = 0;

  EngineWorld() {
    fs::create_directories(dir.file("work"));
    std::string text;
    unsigned x = 7;
    for (lines = 0; text.size() < (6u << 20); ++lines) {
      x = x * 1103515245u + 12345u;
      text += std::to_string(x % 1000000000u) + " line of the run through the real engine\r\n";
    }
    testenv::write_file(dir.file("in"), text);
    RunSpecText rs;
    rs.input_names = {dir.file("in")};
    rs.output_name = dir.file("out");
    rs.record_length = 100;
    rs.input_fs_code = 16;
    area.current.run_spec_text = rs;
    area.drvo_prim.recform = 'v';
    area.drvo_prim.fieldmode = 244;
    area.drvo_prim.reclen = 100;
    area.drvo_file.output_fs_code = 16;
    // Little memory: the sort writes work files into the handed-over folder.
    area.environment_block = EnvironmentBlock{1024, dir.file("work")};
  }
  RunOwner owner() {
    RunOwner o;
    o.enable_param = [this] { ++enabled; };
    o.end_definition = [this] { ++ended; };
    return o;
  }
  // Work files in the handed-over folder: those with a name there, and
  // those the engine holds open whose names it removed when it made them.
  size_t work_files() {
    size_t n = 0;
    for (auto it = fs::directory_iterator(dir.file("work")); it != fs::directory_iterator(); ++it) ++n;
    const std::string folder = fs::weakly_canonical(dir.file("work")).string() + "/";
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      const std::string target = fs::read_symlink(fd.path(), ec).string();
      if (!ec && target.rfind(folder, 0) == 0 && target.find(" (deleted)") != std::string::npos) ++n;
    }
    return n;
  }
};

TEST(RunWithTheEngine, SortsReportingCountsAndUsesTheHandedOverFolder) {
  EngineWorld w;
  RunPresenter run(w.view, w.area, kProcSort, w.messages, w.clock, w.engine, w.owner());
  size_t seen_work_files = 0;
  w.view.on_events = [&] { seen_work_files = std::max(seen_work_files, w.work_files()); };
  run.on_init();
  run.on_run();
  run.on_close();
  EXPECT_TRUE(w.messages.shown.empty()) << w.messages.last().text;
  EXPECT_EQ(run.open_result(), 0);
  EXPECT_EQ(run.counts().input, w.lines);
  EXPECT_EQ(run.counts().output, w.lines);
  EXPECT_EQ(run.shown_percent(), 100);
  EXPECT_GT(w.view.events, 2);
  EXPECT_GT(seen_work_files, 0u);
  EXPECT_EQ(w.work_files(), 0u);
  EXPECT_EQ(w.ended, 1);
  EXPECT_EQ(testenv::read_file(w.dir.file("out")).size(), testenv::read_file(w.dir.file("in")).size());
}

TEST(RunWithTheEngine, CancelWhileRunningOrBeforeTheContextEndsSilently) {
  for (bool early : {false, true}) {
    SCOPED_TRACE(early ? "before the context" : "while running");
    EngineWorld w;
    RunPresenter run(w.view, w.area, kProcSort, w.messages, w.clock, w.engine, w.owner());
    run.on_init();
    if (early) {
      run.on_cancel();
    } else {
      w.view.on_events = [&] {
        if (w.view.events == 5) run.on_cancel();
      };
    }
    run.on_run();
    EXPECT_EQ(run.open_result(), 1);
    run.on_close();
    EXPECT_TRUE(w.messages.shown.empty()) << w.messages.last().text;
    EXPECT_EQ(w.enabled, 1);
    EXPECT_EQ(w.ended, 0);
    EXPECT_FALSE(w.area.run_success);
    EXPECT_EQ(w.work_files(), 0u);
  }
}

// A file the engine's checks refuse is named under the failure's message,
// which keeps its own text: an output in a folder that does not exist, an
// input that does not exist.
TEST(RunWithTheEngine, AFailureAFileCausedNamesTheFile) {
  struct Case {
    const char* what;
    bool missing_input;
    int message;
  };
  for (const Case& c : {Case{"an output in a missing folder", false, 1024}, Case{"a missing input", true, 1017}}) {
    SCOPED_TRACE(c.what);
    EngineWorld w;
    RunSpecText& rs = *w.area.current.run_spec_text;
    if (c.missing_input) {
      rs.input_names = {w.dir.file("in"), w.dir.file("no-such-input")};
    } else {
      rs.output_name = w.dir.file("no-such-folder/out");
    }
    const std::string named = c.missing_input ? rs.input_names[1] : rs.output_name;
    RunPresenter run(w.view, w.area, kProcSort, w.messages, w.clock, w.engine, w.owner());
    run.on_init();
    run.on_run();
    run.on_close();
    EXPECT_EQ(run.open_result(), -1);
    ASSERT_EQ(w.messages.ids(), std::vector<int>{kMsgWithFile}) << w.messages.last().text;
    EXPECT_EQ(w.messages.last().params.at(0).id, c.message);
    EXPECT_EQ(w.messages.last().text, std::string(string_text(c.message, GuiLanguage::kEnglish)) + "\n" + named);
    EXPECT_EQ(w.enabled, 1);
  }
}

// A line longer than the record length stops the run: the file, the
// record and the reason follow the failure's message, for the input the
// engine was reading among several, whichever process reads them.
TEST(RunWithTheEngine, ALineLongerThanTheRecordLengthIsNamed) {
  struct Case {
    const char* what;
    int kind;
    std::string second;  // the second input
    int message;
    const char* record;
  } cases[] = {
      {"sort, a long line", kProcSort, "ok\r\nfine\r\n" + std::string(150, 'z') + "\r\nok\r\n", 1011, "3"},
      {"merge, LF lines", kProcMerge, "1 a\n2 b\n3 c\n" + std::string(200, '4') + "\n", 1027, "1"},
      {"sort, LF lines", kProcSort, std::string(300, 'q') + "\n", 1027, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngineWorld w;
    RunSpecText& rs = *w.area.current.run_spec_text;
    testenv::write_file(w.dir.file("first"), "0 first\r\n5 first\r\n");
    testenv::write_file(w.dir.file("second"), c.second);
    rs.input_names = {w.dir.file("first"), w.dir.file("second")};
    w.area.drvo_prim.reclen = rs.record_length = 100;
    RunPresenter run(w.view, w.area, c.kind, w.messages, w.clock, w.engine, w.owner());
    run.on_init();
    run.on_run();
    run.on_close();
    EXPECT_EQ(run.open_result(), -1);
    ASSERT_EQ(w.messages.ids(), std::vector<int>{kMsgRecordTooLong}) << w.messages.last().text;
    EXPECT_EQ(w.messages.last().text, std::string(string_text(c.message, GuiLanguage::kEnglish)) + "\n" +
                                          rs.input_names[1] + "\nRecord " + c.record +
                                          " is longer than the record length 100.");
    EXPECT_FALSE(w.area.run_success);
  }
}

}  // namespace
}  // namespace test_run_engine
