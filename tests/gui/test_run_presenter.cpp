// The run dialog's presenter with a scripted engine: the records it hands
// over, the hand-over of the temporary directory, progress, Cancel before
// and after the engine has its context, the outcomes and their messages,
// and what happens to the definition after a run. Also the outcome table
// and the count format.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "dravonix/dvxfield.h"
#include "gui/ids/param_ids.h"
#include "gui/param/definition_store.h"
#include "gui/run/progress.h"
#include "gui/run/result_messages.h"
#include "gui/run/run_presenter.h"
#include "gui/sum/summation.h"
#include "gui/text/message_ids.h"
#include "support/gui_fakes.h"
#include "support/run_fakes.h"
#include "support/testenv.h"

namespace test_run_presenter {
namespace {

// Stands in for the dialog window and keeps what the presenter tells it, so a test can look at it
// after the run. post_run and post_close merely count: nothing is queued and nothing comes back by
// itself, so a test has to call on_run and on_close on the presenter, as RunWorld::go does.
struct FakeRunView : RunView {
  std::string title;
  std::vector<int> progress;
  int events = 0;
  int runs_posted = 0, closes_posted = 0, destroyed = 0;
  std::vector<RunCounts> result_boxes;
  // Called from process_events after the counter has gone up, so a test can act as the user at a
  // chosen moment: a hook that tests events == 3 acts during the third call, while the presenter
  // is still inside on_run.
  std::function<void()> on_events;
  void set_title(const std::string& s) override { title = s; }
  void set_progress(int p) override { progress.push_back(p); }
  void process_events() override {
    ++events;
    if (on_events) on_events();
  }
  void post_run() override { ++runs_posted; }
  void post_close() override { ++closes_posted; }
  void destroy() override { ++destroyed; }
  bool show_result_box(const RunCounts& c, bool) override {
    result_boxes.push_back(c);
    return true;
  }
};

// Everything a presenter needs for one run, wired together. run is declared last, so it is
// destroyed first, while the view, area, messages, clock and engine handed to it still exist; keep
// it last when adding members. The owner callbacks capture this, so the object must stay where it
// was built.
struct RunWorld {
  testenv::TempDir dir;
  GuiWorkArea area;
  ScriptedMessages messages;
  FakeClock clock;
  ScriptedEngine engine;
  FakeRunView view;
  RunOwner owner;
  // Counters of the owner callbacks, which tell the two endings apart. A successful run ends the
  // definition (ended 1, enabled 0); a cancelled, failed or refused one gives the parameter window
  // back (enabled 1, ended 0).
  int enabled = 0, ended = 0, main_closed = 0;
  // The windows focused at the end of the run, in order ("OK": the
  // parameter window's OK once the dialog has gone).
  std::vector<std::string> focused;
  std::unique_ptr<RunPresenter> run;

  explicit RunWorld(int kind = kProcSort) {
    // The sizes matter: 600 + 400 bytes make the total of 1000 that the Sort test expects from
    // total(). A test that needs other contents overwrites the files before go().
    testenv::write_file(dir.file("a"), std::string(600, 'a'));
    testenv::write_file(dir.file("b"), std::string(400, 'b'));
    RunSpecText rs;
    rs.input_names = {dir.file("a"), dir.file("b")};
    rs.output_name = dir.file("out");
    rs.record_length = 10;
    rs.input_fs_code = 16;
    rs.input_format_code = kFmtText;
    rs.output_format_code = kFmtText;
    area.current.run_spec_text = rs;
    owner.enable_param = [this] { ++enabled; };
    // The text is chosen at the moment of the call, so it records the order of focus and
    // destroy(). The tests expect the plain "OK" or "main": the focus has to move while the dialog
    // still exists.
    owner.focus_param_ok = [this] { focused.push_back(view.destroyed ? "OK after the dialog" : "OK"); };
    owner.focus_main = [this] { focused.push_back(view.destroyed ? "main after the dialog" : "main"); };
    owner.end_definition = [this] { ++ended; };
    owner.close_main = [this] { ++main_closed; };
    make(kind);
  }
  void make(int kind) {
    // Also used to replace a presenter. The new one is constructed before the old one is
    // destroyed, and both refer to the same view, area and engine. After a change to owner, call
    // this again so that the presenter is built from the changed owner.
    run = std::make_unique<RunPresenter>(view, area, kind, messages, clock, engine, owner);
  }
  // The whole life: init, run, close.
  void go() {
    // The three steps in the order the dialog takes them. Tests that look at a state in between,
    // or at a run refused before the engine starts, call the steps themselves.
    run->on_init();
    run->on_run();
    run->on_close();
  }
};

TEST(RunPresenter, SortRunsThroughTheEngineAndReportsCounts) {
  RunWorld w;
  KeyEntry key{};
  key.position = 0;
  key.length = 3;
  key.type = 161;
  key.order = 0x10;
  w.area.current.run_spec_text->has_keys = true;
  w.area.current.run_spec_text->keys = {key};
  w.area.environment_block = EnvironmentBlock{0, "/work/tmp"};
  // Any address that is not null will do here. The engine must see nullptr, so the presenter has
  // to clear the field before the open; otherwise the engine would be handed a pointer that
  // belongs to a finished run.
  w.area.drvo_prim.memarea = &w;  // left from an earlier run
  // The box is worked out from these counters: input 9 is 7 + 2, deleted 3 is 2 dropped by the
  // selection + 1 suppressed. The output of 3000000000 lies above 2147483647, so a count squeezed
  // through a signed 32-bit integer on its way to the box would fail here.
  w.engine.request.ctx.record_sequence = 7;
  w.engine.request.ctx.dropped_by_select = 2;
  w.engine.request.ctx.output_count = 3000000000ull;
  w.engine.request.ctx.suppressed_by_suppress = 1;
  w.go();
  EXPECT_EQ(w.view.title, "Processing status - Sort");
  EXPECT_EQ(w.run->total(), 1000u);
  EXPECT_EQ(w.engine.opens, 1);
  EXPECT_EQ(w.engine.closes, 1);
  EXPECT_EQ(w.engine.prim_seen.function, 's');
  EXPECT_EQ(w.engine.prim_seen.memarea, nullptr);
  EXPECT_EQ(w.engine.prim_seen.recoprat, 12);
  EXPECT_EQ(w.engine.prim_seen.cdmode, 237);
  EXPECT_EQ(w.engine.prim_seen.input_string, 0u);
  EXPECT_EQ(w.engine.inputs_seen, w.area.current.run_spec_text->input_names);
  EXPECT_EQ(std::string(w.engine.file_seen.output_name), w.dir.file("out"));
  // The single file system code of the run specification, 16, reaches the engine as a list of one.
  EXPECT_EQ(w.engine.file_seen.input_fs_codes->count, 1u);
  EXPECT_EQ(w.engine.file_seen.input_fs_codes->codes[0], 16);
  ASSERT_EQ(w.engine.keys_seen.size(), 1u);
  EXPECT_EQ(w.engine.keys_seen[0].length, 3u);
  EXPECT_EQ(w.engine.temp_seen, "/work/tmp");
  ASSERT_EQ(w.view.result_boxes.size(), 1u);
  EXPECT_EQ(w.view.result_boxes[0].input, 9u);
  EXPECT_EQ(w.view.result_boxes[0].output, 3000000000ull);
  EXPECT_EQ(w.view.result_boxes[0].deleted, 3u);
  EXPECT_EQ(w.view.progress.back(), 100);
  EXPECT_EQ(w.ended, 1);
  EXPECT_EQ(w.enabled, 0);
  EXPECT_TRUE(w.area.run_success);
  EXPECT_TRUE(w.messages.shown.empty());
  EXPECT_EQ(w.view.destroyed, 1);
  EXPECT_EQ(w.focused, std::vector<std::string>{"main"});
}

// The caption names the process in the window's language.
TEST(RunPresenter, TheCaptionNamesTheProcess) {
  struct Case {
    int kind;
    const char* language;
    const char* title;
  };
  // LC_ALL is set before the world is built and outlives it within the loop body, so construction
  // and on_init both run in the chosen language. on_init alone must set the title; no run is
  // needed.
  for (const Case& c : {Case{kProcSort, "C", "Processing status - Sort"},
                        Case{kProcMerge, "C", "Processing status - Merge"},
                        Case{kProcCopy, "C", "Processing status - Copy"},
                        Case{kProcSort, "ja_JP.UTF-8", "処理状況 - ソート"},
                        Case{kProcMerge, "ja_JP.UTF-8", "処理状況 - マージ"},
                        Case{kProcCopy, "ja_JP.UTF-8", "処理状況 - コピー"}}) {
    testenv::ScopedEnv lang("LC_ALL", c.language);
    RunWorld w(c.kind);
    w.run->on_init();
    EXPECT_EQ(w.view.title, c.title);
  }
}

TEST(RunPresenter, MergeAndCopyCountsAndFunction) {
  RunWorld merge(kProcMerge);
  merge.go();
  EXPECT_EQ(merge.engine.prim_seen.function, 'm');
  // The world has two inputs, and a merge hands over 2 where the sort above hands over 0.
  EXPECT_EQ(merge.engine.prim_seen.input_string, 2u);
  RunWorld copy(kProcCopy);
  // A copy takes its input count straight from input_count, where a sort adds up record_sequence
  // and the dropped records. Deleted must be the 4 dropped ones: 4 + 99 = 103 would mean that a
  // summation counter had leaked into a copy.
  copy.engine.request.ctx.input_count = 10;
  copy.engine.request.ctx.dropped_by_select = 4;
  copy.engine.request.ctx.output_count = 6;
  copy.engine.request.ctx.suppressed_by_sum = 99;  // not a copy's
  copy.go();
  EXPECT_EQ(copy.engine.prim_seen.function, 'c');
  ASSERT_EQ(copy.view.result_boxes.size(), 1u);
  EXPECT_EQ(copy.view.result_boxes[0].input, 10u);
  EXPECT_EQ(copy.view.result_boxes[0].deleted, 4u);
}

TEST(RunPresenter, HandOverHappensOnTheFirstPumpWithoutAPaint) {
  RunWorld w;  // no environment block: no directory chosen
  w.run->on_init();
  // The hand-over is still open once on_init has returned and must be done by the time on_run
  // returns. No paint is ever delivered here, so it must not depend on one. With no directory
  // chosen, the engine gets the one-character text \x03 in place of a path.
  EXPECT_TRUE(w.run->handover_pending());
  w.run->on_run();
  EXPECT_EQ(w.engine.temp_seen, "\x03");
  EXPECT_FALSE(w.run->handover_pending());
}

TEST(RunPresenter, CancelAfterTheContextStopsTheRunSilently) {
  RunWorld w;
  w.engine.pumps_after_context = 10;
  w.clock.now = 0;
  // Moves the clock with the pumps: pump n stands at n intervals, so neighbouring pumps lie one
  // kPumpIntervalMs apart. With the clock standing still, a presenter that limits its event
  // handling by time might not reach the third process_events, where Cancel is pressed.
  w.engine.on_pump = [&](FakeRequest&, int n) {
    w.clock.now = static_cast<uint64_t>(n) * kPumpIntervalMs;
  };
  w.view.on_events = [&] {
    // Cancel arrives nested, from process_events inside on_run, as a click does. on_cancel
    // therefore returns into a run that is still going on and must leave the presenter usable.
    if (w.view.events == 3) w.run->on_cancel();
  };
  w.go();
  EXPECT_TRUE(w.engine.cancelled);
  // 1 is the result of a cancelled run. error_to_message has a message for it, 1001, so the
  // silence expected next is the presenter's doing: it must not pass its own user's cancel on to
  // the message table.
  EXPECT_EQ(w.run->open_result(), 1);
  EXPECT_TRUE(w.messages.shown.empty());
  EXPECT_TRUE(w.view.result_boxes.empty());
  EXPECT_EQ(w.enabled, 1);
  EXPECT_EQ(w.ended, 0);
  EXPECT_FALSE(w.area.run_success);
  // A cancelled run has still been opened, so the engine must be closed, and exactly once.
  EXPECT_EQ(w.engine.closes, 1);
  // The parameter window is where the user goes on.
  EXPECT_EQ(w.focused, std::vector<std::string>{"OK"});
}

TEST(RunPresenter, CancelBeforeTheContextIsKeptAndEndsTheSetUp) {
  RunWorld w;
  // One pump comes before the engine has its context, and Cancel is pressed during the first
  // process_events. At that point there is no context to cancel, so the request has to be
  // remembered; cancelled being true shows that it reached the engine later.
  w.engine.pumps_before_context = 1;
  w.view.on_events = [&] {
    if (w.view.events == 1) w.run->on_cancel();
  };
  w.go();
  EXPECT_TRUE(w.engine.cancelled);
  EXPECT_EQ(w.run->open_result(), 1);  // the set-up's -1 is a cancel
  EXPECT_TRUE(w.messages.shown.empty());
  EXPECT_EQ(w.enabled, 1);
}

TEST(RunPresenter, FailuresShowTheirMessageAndGiveTheWindowBack) {
  struct Case {
    int result;
    int32_t code, sub;
    int message;
    // How often the engine must be closed: after a result of -1 once, after -2 not at all.
    // Treating both results alike would either leave a failed run open or close one that calls for
    // no close.
    int closes;
  } cases[] = {{-1, 215, 0, 1017, 1}, {-2, 2, 0, 1002, 0}, {-1, 243, 53, 1064, 1}};
  for (const Case& c : cases) {
    RunWorld w;
    w.engine.result = c.result;
    w.engine.result_code = c.code;
    w.engine.sub_error = c.sub;
    w.go();
    ASSERT_EQ(w.messages.ids(), std::vector<int>{c.message}) << c.code;
    EXPECT_EQ(w.engine.closes, c.closes) << c.code;
    EXPECT_EQ(w.enabled, 1);
    EXPECT_EQ(w.ended, 0);
    EXPECT_FALSE(w.area.run_success);
    EXPECT_EQ(w.focused, std::vector<std::string>{"OK"}) << c.code;
  }
  RunWorld w;  // a failing close is reported and ends without a result box
  // Here the open succeeds and the close fails, so the message must come from the close's result:
  // -1 with code 210 gives 1026. The definition is kept, as after a run that failed at the open.
  w.engine.close_result = -1;
  w.engine.result_code = 210;
  w.go();
  EXPECT_EQ(w.messages.ids(), std::vector<int>{1026});
  EXPECT_TRUE(w.view.result_boxes.empty());
  EXPECT_EQ(w.enabled, 1);
  EXPECT_EQ(w.focused, std::vector<std::string>{"OK"});
}

TEST(RunPresenter, SummationOutcomeComesBeforeTheResultBoxAndBatchEnds) {
  RunWorld w;
  w.owner.batch_mode = true;
  // The constructor has already made a presenter, before batch_mode was set, so a new one is made
  // from the changed owner.
  w.make(kProcSort);
  // The result stays a success while the code reports the overflow. That is why the message is
  // mere information, the result box still appears, and the batch run goes on to close the main
  // window.
  w.engine.result_code = 's';
  w.go();
  ASSERT_EQ(w.messages.ids(), std::vector<int>{kMsgSumOverflow});
  EXPECT_EQ(w.messages.last().severity, kSevInformation);
  EXPECT_EQ(w.view.result_boxes.size(), 1u);
  EXPECT_EQ(w.main_closed, 1);
}

TEST(RunPresenter, CopyWithSuppressOrReverseNeverCallsTheEngine) {
  for (int which : {0, 1}) {
    RunWorld w(kProcCopy);
    w.area.key_option_block = KeyOptionBlock{};
    // The two options a copy refuses: an equal_key of 2 is named as suppress in the message, an
    // order of 1 as reverse. They are tried one at a time, so each must be enough for a refusal.
    if (which == 0) w.area.key_option_block->equal_key = 2;
    if (which == 1) w.area.key_option_block->order = 1;
    // on_close is left out on purpose: the refusal itself must destroy the dialog and enable the
    // parameter window, with the engine never opened.
    w.run->on_init();
    w.run->on_run();
    EXPECT_EQ(w.engine.opens, 0);
    ASSERT_EQ(w.messages.ids(), std::vector<int>{kMsgKeyInfoRefused});
    EXPECT_EQ(w.messages.last().params.at(0).id, kStrCopy);
    EXPECT_EQ(w.messages.last().params.at(1).id, which == 0 ? kStrSuppress : kStrReverse);
    EXPECT_EQ(w.view.destroyed, 1);
    EXPECT_EQ(w.enabled, 1);
  }
}

TEST(RunPresenter, UnbuiltBlocksRefuseTheRun) {
  RunWorld w;
  EngineBlock placeholder;
  // The count claims two entries while the entry bytes are empty. Handed on like this, the engine
  // would be told of two conditions with nothing behind them, so the run has to stop with message
  // 1009 before the open.
  placeholder.count = 2;  // a kept text whose dialog has not built its block
  w.area.current.selection_block = placeholder;
  w.run->on_init();
  w.run->on_run();
  EXPECT_EQ(w.engine.opens, 0);
  EXPECT_EQ(w.messages.ids(), std::vector<int>{1009});
}

TEST(RunPresenter, BuiltBlocksReachTheEngine) {
  RunWorld w;
  EngineBlock recon;
  recon.count = 1;
  ReconstructionItem item{};
  item.source.position = 2;
  item.length = 3;
  item.kind = 240;
  // Entries are raw bytes in the engine's layout, so an item is copied in with memcpy, and count
  // must agree with the number of items the bytes hold.
  recon.entries.resize(sizeof item);
  std::memcpy(recon.entries.data(), &item, sizeof item);
  w.area.current.recon_block = recon;
  // The index block is the whole description, as the index dialog keeps it.
  EngineBlock index;
  index.count = 1;
  // Room for the head up to items and for exactly one key item. This block carries its own head,
  // unlike the reconstruction block above, which holds bare items; the two must not be built the
  // same way.
  index.entries.resize(offsetof(IndexDescription, items) + sizeof(IndexKeyItem));
  IndexDescription head{};
  head.idx_flag = INDEX_FLAG_INDEX_COMPRESSION;
  head.count = 1;
  // Copies only the part of the head before items. The key item then goes to that same offset
  // below, where items[0] is read from.
  std::memcpy(index.entries.data(), &head, offsetof(IndexDescription, items));
  IndexKeyItem key{};
  key.position = 4;
  key.length = 6;
  key.flags = INDEX_KEY_PRIMARY | INDEX_KEY_LAST_SEGMENT;
  std::memcpy(index.entries.data() + offsetof(IndexDescription, items), &key, sizeof key);
  w.area.current.index_block = index;
  // x2C is the byte 0x2C in hexadecimal, the ASCII comma, and must reach the engine as the
  // separator text ",".
  w.area.record_definition = RecordDefinition{kFieldFormFloating, "x2C", 2};
  // A value already in the work area. The engine must see 243 instead, so the floating record
  // definition has to win over what was there before.
  w.area.drvo_prim.fieldmode = 244;
  w.go();
  ASSERT_NE(w.engine.opt_seen.reconstruction, nullptr);
  EXPECT_EQ(w.engine.opt_seen.reconstruction->count, 1u);
  EXPECT_EQ(w.engine.opt_seen.reconstruction->items[0].length, 3u);
  EXPECT_EQ(w.engine.prim_seen.optionfunc & 0x10, 0x10);
  EXPECT_EQ(w.engine.prim_seen.fieldmode, 243);
  EXPECT_EQ(w.engine.prim_seen.linedlmt, 1);
  EXPECT_STREQ(w.engine.prim_seen.fldsep, ",");
  ASSERT_NE(w.engine.file_seen.index_description, nullptr);
  EXPECT_EQ(w.engine.file_seen.index_description->idx_flag, INDEX_FLAG_INDEX_COMPRESSION);
  EXPECT_EQ(w.engine.file_seen.index_description->count, 1u);
  EXPECT_EQ(w.engine.file_seen.index_description->items[0].length, 6u);
}

TEST(Progress, ArithmeticInSixtyFourBits) {
  // Kind 1 gives half of the range to reading and half to writing; kinds 2 and 3 give the whole
  // range to reading. First row: 5 blocks of 100 are 500 of 1000, half of the reading half, so 25;
  // the same figures under kind 2 give 50. Second row: 15 * 100 = 1500 is cut to 1000, so reading
  // stops at 50. A total of 0 gives 0 and must not be divided by. Last row: 10 GiB read gives 50,
  // 5 GiB written gives 25, together 75.
  struct Case {
    int kind;
    uint64_t total, per_in, per_out, read, written;
    uint32_t phase;
    int percent;
  } cases[] = {
      {1, 1000, 100, 0, 5, 0, 0, 25},
      {1, 1000, 100, 0, 15, 0, 1, 50},   // capped while writing runs
      {1, 1000, 100, 100, 10, 10, 2, 100},
      {1, 0, 100, 100, 10, 10, 0, 0},
      {2, 1000, 100, 0, 5, 0, 0, 50},
      {3, 1000, 100, 0, 20, 0, 0, 100},  // never above 100
      {3, 6ull << 30, 1u << 20, 0, 3072, 0, 0, 50},  // above 4 GiB
      {1, 10ull << 30, 1u << 20, 1u << 20, 10240, 5120, 3, 75},
  };
  for (const Case& c : cases) {
    ProgressInput in;
    in.process_kind = c.kind;
    in.have_context = true;
    in.total = c.total;
    in.block_records = c.per_in;
    in.block_size = c.per_out;
    in.blocks_read = c.read;
    in.blocks_written = c.written;
    in.work_phase = c.phase;
    EXPECT_EQ(progress_percent(in), c.percent) << c.kind << " " << c.read;
  }
  // A total alone, with no context and no blocks counted, must stay at 0.
  ProgressInput none;
  none.total = 1000;
  EXPECT_EQ(progress_percent(none), 0);
}

TEST(Progress, ReadsBlocksOfEveryInputAndTheOutput) {
  FakeRequest r;
  r.ctx.block_records = 100;
  r.ctx.block_size = 50;
  r.in_files[0].blocks = 2;
  r.in_files[1].blocks = 3;
  r.out_file.blocks = 4;
  // Blocks are summed over the two inputs, 2 + 3 = 5. Read: 5 * 100 = 500 of 1000, halved to 25.
  // Written: 4 * 50 = 200 of 1000, halved to 10. Together 35. For kind 2 the output's blocks are
  // left out, and a null context is allowed and gives an input without a context.
  ProgressInput in = read_progress(&r.ctx, 2, 1, 1000);
  EXPECT_EQ(in.blocks_read, 5u);
  EXPECT_EQ(in.blocks_written, 4u);
  EXPECT_EQ(progress_percent(in), 35);
  EXPECT_EQ(read_progress(&r.ctx, 2, 2, 1000).blocks_written, 0u);
  EXPECT_FALSE(read_progress(nullptr, 2, 1, 1000).have_context);
}

TEST(ResultMessages, OutcomeTable) {
  // The sub error changes more than the parameter: code 243 gives 1064 with a sub error and 1063
  // without. It is shown in hexadecimal for 243 (53 is 0x35) but in decimal for 242 (46). Results
  // outside the known ones, such as 2 and -3, fall to 1059, and a success with code 0 shows
  // nothing.
  struct Case {
    int result;
    int32_t code, sub;
    int message;
    std::string param;
    int severity;
  } cases[] = {
      {-2, 2, 0, 1002, "", kSevWarning},
      {-1, 243, 53, 1064, "0x35", kSevInformation},
      {-1, 243, 0, 1063, "", kSevWarning},
      {-1, 242, 46, 1062, "46", kSevInformation},
      {-1, 250, 0, 1058, "", kSevWarning},
      {-1, 251, 0, 1200, "", kSevWarning},
      {-1, 372, 0, 1321, "", kSevWarning},
      {-1, 373, 0, 1058, "", kSevWarning},
      {-1, 0, 0, 1058, "", kSevWarning},
      {-1, 52, 0, 1004, "", kSevWarning},
      {-1, 228, 0, 1057, "", kSevWarning},
      {-1, 234, 0, 1024, "", kSevWarning},
      {1, 0, 0, 1001, "", kSevWarning},
      {0, 'w', 0, 1060, "", kSevInformation},
      {0, 't', 0, 1038, "", kSevInformation},
      {0, 0, 0, 0, "", kSevWarning},
      {2, 0, 0, 1059, "", kSevWarning},
      {-3, 0, 0, 1059, "", kSevWarning},
  };
  for (const Case& c : cases) {
    ScriptedMessages m;
    error_to_message(m, c.result, c.code, c.sub);
    if (c.message == 0) {
      EXPECT_TRUE(m.shown.empty());
      continue;
    }
    ASSERT_EQ(m.ids(), std::vector<int>{c.message}) << c.result << " " << c.code;
    EXPECT_EQ(m.last().severity, c.severity) << c.code;
    if (!c.param.empty()) {
      EXPECT_EQ(m.last().params.at(0).text, c.param) << c.code;
    }
    // A %s left in the text would mean that a message was shown without its parameter filled in.
    EXPECT_EQ(m.last().text.find("%s"), std::string::npos) << c.code;
  }
}

// A run that stopped at an input record names the file, the record and
// why: the first record longer than the record length in the inputs the
// engine opened (text records, CR LF lines here), under the failure's own
// message. Without such a record the reason the file system gave is shown
// with the file when there is only one input; else the message stays as
// it was.
TEST(RunPresenter, AReadFailureNamesTheFileAndTheRecord) {
  const std::string read_failed = "An error was occurred while a record was being input from a file.";
  const std::string bad_length = "There is an error in the specified record length.";
  struct Case {
    const char* what;
    int32_t code;
    std::string a, b;       // the inputs' contents
    uint8_t fieldmode;      // 0 binary records
    // Decides whether the second input may be blamed. In the fourth case its 12-byte record is
    // longer than 10, but with state 0 the engine never got that far, so naming it would point the
    // user at the wrong file.
    int state_b;            // the second input's state in the context (0 never opened)
    const char* reason;     // the file system's text
    bool one_input;
    std::string text;       // with A and B for the inputs' names
  } cases[] = {
      {"a long line in the second input", 200, "abc\r\n", "x\r\n0123456789ab\r\n", 244, 1,
       "record is longer than buffer", false,
       read_failed + "\nB\nRecord 2 is longer than the record length 10."},
      {"LF lines read as CR LF lines", 200, "", "abc\ndef\nghi\n", 244, 2, "", false,
       read_failed + "\nB\nRecord 1 is longer than the record length 10."},
      {"a record-length failure", 111, "0123456789x\r\n", "", 244, 1, "", false,
       bad_length + "\nA\nRecord 1 is longer than the record length 10."},
      {"an input the engine did not reach is not read", 200, "abc\r\n", "0123456789ab\r\n", 244, 0,
       "", false, read_failed},
      {"binary records: the file system's reason", 200, std::string(25, 'r'), "", 0, 1,
       "record-length is not fixed", true, read_failed + "\nA\n(record-length is not fixed)"},
      {"binary records of two inputs: which one is not known", 200, std::string(25, 'r'), "", 0, 1,
       "record-length is not fixed", false, read_failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunWorld w;
    ASSERT_FALSE(w.dir.path().empty());
    testenv::write_file(w.dir.file("a"), c.a);
    testenv::write_file(w.dir.file("b"), c.b);
    if (c.one_input) w.area.current.run_spec_text->input_names = {w.dir.file("a")};
    w.area.drvo_prim.fieldmode = c.fieldmode;
    w.engine.result = -1;
    w.engine.result_code = c.code;
    w.engine.request.in_files[0].state = 2;
    w.engine.request.in_files[1].state = static_cast<uint8_t>(c.state_b);
    // Both inputs share one status, so the reason text cannot tell which of them failed; it may be
    // shown with a file name only when there is a single input. The request keeps plain pointers
    // to it, so it has to live until go() has returned.
    PluginStatusBlock status{};
    std::snprintf(status.error_text, sizeof status.error_text, "%s", c.reason);
    w.engine.request.inputs[0].status = &status;
    w.engine.request.inputs[1].status = &status;
    w.go();
    // The details belong to the failure's own message: one box, not a second one after it.
    ASSERT_EQ(w.messages.shown.size(), 1u);
    std::string text = c.text;
    // A letter counts as a placeholder only when it fills a whole line, so the A of "An error"
    // stays. Putting the path in removes the match, which is what ends the loop.
    for (size_t at; (at = text.find("\nA\n")) != std::string::npos;) text.replace(at + 1, 1, w.dir.file("a"));
    for (size_t at; (at = text.find("\nB\n")) != std::string::npos;) text.replace(at + 1, 1, w.dir.file("b"));
    EXPECT_EQ(w.messages.last().text, text);
    EXPECT_EQ(w.messages.last().severity, kSevWarning);
    EXPECT_EQ(w.enabled, 1);
  }
}

// A summation stopped at invalid data names its field: the only one; of
// several at byte positions in text records, the first one an input
// record breaks; else all of them.
TEST(RunPresenter, InvalidSumDataNamesTheField) {
  const std::string note =
      "There was an illegal code in the sum field.  Or, there were no numeric at the specified place in the sum "
      "field.";
  auto field = [](uint32_t position, uint32_t length, uint8_t type) {
    SummationField f{};
    f.position = position;
    f.length = length;
    f.type = type;
    return f;
  };
  struct Case {
    const char* what;
    // Runs parallel to fields: items[i] is the text the user typed for fields[i], and it is this
    // text, not the position, that the message shows.
    std::vector<std::string> items;
    std::vector<SummationField> fields;
    uint8_t fieldmode;
    std::string text;
  } cases[] = {
      {"one field", {"4.3asc"}, {field(4, 3, FT_ASC)}, 244, note + "\nSum field: 4.3asc"},
      {"the second of two", {"0.3asc", "4.3asc"}, {field(0, 3, FT_ASC), field(4, 3, FT_ASC)}, 244,
       note + "\nSum field: 4.3asc"},
      {"floating fields: all", {"0.3asc", "1.3asc"}, {field(0, 3, FT_ASC), field(1, 3, FT_ASC)}, FIELDMODE_SPLIT,
       note + "\nSum fields: 0.3asc, 1.3asc"},
      {"binary records: all", {"0.3zdl", "4.3zdl"}, {field(0, 3, FT_ZDL), field(4, 3, FT_ZDL)}, 0,
       note + "\nSum fields: 0.3zdl, 4.3zdl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunWorld w;
    ASSERT_FALSE(w.dir.path().empty());
    // The one broken field lies in b's second record: 002 at position 0 is a number, 0x5 at
    // position 4 is not, so the second field is named. In the floating case the positions 0 and 1
    // are no byte offsets, and the binary case has no text lines to search, so both list their
    // fields in full.
    testenv::write_file(w.dir.file("a"), "001 002\r\n001 003\r\n");
    testenv::write_file(w.dir.file("b"), "002 004\r\n002 0x5\r\n");
    w.area.drvo_prim.fieldmode = c.fieldmode;
    w.area.current.sum_text = SpecText{c.items, 0};
    EngineBlock block;
    block.count = static_cast<uint32_t>(c.fields.size());
    block.entries.resize(c.fields.size() * sizeof(SummationField));
    std::memcpy(block.entries.data(), c.fields.data(), block.entries.size());
    w.area.current.sum_block = block;
    w.engine.result_code = 'w';
    w.go();
    ASSERT_EQ(w.messages.ids().size(), 1u);
    EXPECT_EQ(w.messages.last().text, c.text);
    EXPECT_EQ(w.messages.last().severity, kSevInformation);
    // Invalid data stops the summation, not the run: the result box still follows the message.
    EXPECT_EQ(w.view.result_boxes.size(), 1u);
  }
}

// A summation stopped at a record without its field names the first
// record that ends before the field that ends last, in text records at
// byte positions; otherwise the message stays as it was.
TEST(RunPresenter, ASumStoppedAtAShortRecordNamesTheRecord) {
  const std::string note = "Sum processing was interrupted because a record without a sum field was input.";
  struct Case {
    const char* what;
    uint8_t fieldmode;
    // The fields end at byte 11 (8.3) and byte 7 (4.3). The record "002 004" has 7 bytes, so it
    // holds the second field but ends before the first. With floating fields the same bytes say
    // nothing about a missing field, so no record is named.
    std::string b;  // the second input
    bool named;
  } cases[] = {
      {"the second input's second record", 244, "002 004 005\r\n002 004\r\n", true},
      {"no record is short", 244, "002 004 005\r\n", false},
      {"floating fields", FIELDMODE_SPLIT, "002 004\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunWorld w;
    ASSERT_FALSE(w.dir.path().empty());
    testenv::write_file(w.dir.file("a"), "001 002 003\r\n");
    testenv::write_file(w.dir.file("b"), c.b);
    w.area.drvo_prim.fieldmode = c.fieldmode;
    // The field that ends last stands first in the list, so taking the last item instead of the
    // largest end would name 4.3asc and miss the 7-byte record.
    const std::vector<std::string> items = {"8.3asc", "4.3asc"};
    ASSERT_EQ(build_summation_block(items, &w.area.current.sum_block.emplace()), 0);
    w.area.current.sum_text = SpecText{items, 0};
    w.engine.result_code = 't';
    w.go();
    ASSERT_EQ(w.messages.ids().size(), 1u);
    EXPECT_EQ(w.messages.last().text,
              c.named ? note + "\n" + w.dir.file("b") + "\nRecord 2 ends before the sum field 8.3asc." : note);
    EXPECT_EQ(w.messages.last().severity, kSevInformation);
  }
}

TEST(ResultMessages, CountsShowTheirTrueValueGrouped) {
  // The values sit at the edges: 999 and 1000 around the first comma, 2147483646 and 2147483647 at
  // the signed 32-bit limit, where no value may be treated specially, and the largest 64-bit
  // value.
  struct Case {
    uint64_t n;
    const char* text;
  } cases[] = {{0, "0"},
               {999, "999"},
               {1000, "1,000"},
               {1234567, "1,234,567"},
               {2147483646, "2,147,483,646"},
               {2147483647, "2,147,483,647"},
               {5000000000ull, "5,000,000,000"},
               {18446744073709551615ull, "18,446,744,073,709,551,615"}};
  for (const Case& c : cases) EXPECT_EQ(format_count(c.n), c.text);
}

TEST(DefinitionStore, NonInitializeBringsTheDefinitionBack) {
  testenv::TempDir dir;
  GuiWorkArea a;
  RunSpecText rs;
  rs.input_names = {"/in/a b", "/in/c"};
  rs.output_name = "/out x";
  rs.has_keys = true;
  rs.key_text = "0.3ascr";
  rs.input_format_code = kFmtBinaryFix;
  rs.output_format_code = kFmtCobolIdxOut;
  rs.record_length = 80;
  a.current.run_spec_text = rs;
  EngineBlock sel;
  sel.count = 1;
  sel.values = {{'A', 'B', 0}};
  sel.entries.resize(sizeof(SelectionCondition));
  a.current.selection_block = sel;
  // The block inside the area, not the local sel: assigning sel copied its values, so a constant
  // pointing into sel would refer to the wrong buffer.
  EngineBlock& held = *a.current.selection_block;
  SelectionCondition cond{};
  // Points at the 'B', one byte into the value. An offset other than 0 shows that copying a block
  // keeps the place within the value and not just its start.
  cond.operand2.constant = held.values[0].data() + 1;
  std::memcpy(held.entries.data(), &cond, sizeof cond);
  a.current.sum_block = EngineBlock{};
  FakeView param;
  // The history file must get this text from the window's control; the run specification holds
  // other input names.
  param.set_text(kIdInputFiles, "x");
  a.run_success = true;
  // After a successful run the definition moves to the saved set of its process and the current
  // one becomes empty. The checks that follow depend on run_success having been set before this
  // call.
  end_definition(a, kProcSort, param, dir.file("hist.ini"));
  EXPECT_FALSE(a.current.run_spec_text.has_value());
  ASSERT_TRUE(a.copy_of(kProcSort).run_spec_text.has_value());
  EXPECT_NE(testenv::read_file(dir.file("hist.ini")).find("Inputfile0=x"), std::string::npos);

  restore_process_set(a, kProcSort);
  FakeView fresh;
  ASSERT_TRUE(fill_param_controls(fresh, *a.current.run_spec_text, kProcSort));
  // Names are joined with blanks, so a name that contains a blank is put in quotes and one without
  // stays bare.
  EXPECT_EQ(fresh.text(kIdInputFiles), "\"/in/a b\" /in/c");
  EXPECT_EQ(fresh.text(kIdOutputFile), "\"/out x\"");
  EXPECT_EQ(fresh.text(kIdKeys), "0.3ascr");
  EXPECT_EQ(fresh.selected(kIdInputFormat), std::vector<int>{1});
  EXPECT_EQ(fresh.selected(kIdOutputFormat), std::vector<int>{3});
  EXPECT_TRUE(fresh.is_enabled(kPopupParamIndex));
  EXPECT_EQ(fresh.text(kIdRecordLength), "80");
  // The copy's constant points into the copy, not the saved block.
  SelectionCondition copied;
  std::memcpy(&copied, a.current.selection_block->entries.data(), sizeof copied);
  EXPECT_EQ(copied.operand2.constant, a.current.selection_block->values[0].data() + 1);
  EXPECT_TRUE(a.current.sum_block.has_value());

  // Copy keeps no summation; a window closed without a run drops it all.
  a.run_success = false;
  // Without a success the current definition is thrown away, but the set saved by the earlier
  // successful run must survive.
  end_definition(a, kProcSort, param, dir.file("hist.ini"));
  EXPECT_FALSE(a.current.selection_block.has_value());
  EXPECT_TRUE(a.copy_of(kProcSort).selection_block.has_value());
  // Gives Copy a saved set that still has a summation block, so that the restore has something to
  // leave out.
  a.copy_of(kProcCopy) = a.copy_of(kProcSort);
  restore_process_set(a, kProcCopy);
  EXPECT_FALSE(a.current.sum_block.has_value());
}

}  // namespace
}  // namespace test_run_presenter
