// The parameter window and the run dialog as widgets, offscreen: the
// window opens from the Process command with its controls, a definition
// typed into it runs through a scripted engine (the run dialog painted
// while the engine works), and the window closes after the success. PNGs
// of the windows for a person to look at.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "gui/param/param_ids.h"
#include "gui/qt/param_window.h"
#include "gui/qt/run_dialog.h"
#include "gui/shell/main_menu.h"
#include "gui/qt/render.h"
#include "gui/qt/param_fixture.h"
#include "gui/qt/shell_fixture.h"
#include "support/run_fakes.h"

namespace {

TEST(ParamWindowWidget, OpensWithItsControlsAndRenders) {
  for (int command : {int{kCmdSort}, int{kCmdCopy}}) {
    ParamWorld world;
    ASSERT_TRUE(world.open(command));
    ParamWindow* w = world.param();
    for (int id : {int{kIdInputFiles}, int{kIdOutputFile}, int{kIdKeys}, int{kIdInputFormat},
                   int{kIdOutputFormat}}) {
      EXPECT_NE(world.control<QComboBox>(id), nullptr) << id;
    }
    EXPECT_EQ(world.control<QComboBox>(kIdInputFormat)->count(), 8);
    EXPECT_EQ(world.control<QComboBox>(kIdOutputFormat)->currentText(), "Text");
    EXPECT_EQ(world.control<QComboBox>(kIdKeys)->isVisibleTo(w), command == kCmdSort);
    EXPECT_FALSE(world.window->findChild<QMenu*>(control_name(kPopupProcess))->isEnabled());
    render_window(w, command == kCmdSort ? "param_sort" : "param_copy");
    w->close();
    EXPECT_EQ(world.shell->state().param, nullptr);
    EXPECT_TRUE(world.window->findChild<QMenu*>(control_name(kPopupProcess))->isEnabled());
  }
}

TEST(ParamWindowWidget, ScrollArrowsStepTheRecordLength) {
  ParamWorld world;
  ASSERT_TRUE(world.open(kCmdSort));
  world.control<QLineEdit>(kIdRecordLength)->setText("79");
  auto* bar = world.control<QScrollBar>(kIdRecordLengthScroll);
  ASSERT_NE(bar, nullptr);
  bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(world.control<QLineEdit>(kIdRecordLength)->text(), "80");
  world.clock.now = 5000;
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(world.control<QLineEdit>(kIdRecordLength)->text(), "79");
}

TEST(ParamWindowWidget, OkRunsTheDefinitionAndTheWindowClosesAfter) {
  ParamWorld world;
  ASSERT_TRUE(world.open(kCmdSort));
  const std::string in = world.dir.file("in.txt");
  testenv::write_file(in, std::string(1000, 'x'));
  world.control<QComboBox>(kIdInputFiles)->setEditText(qs(in));
  world.control<QComboBox>(kIdOutputFile)->setEditText(qs(world.dir.file("out.txt")));
  world.control<QComboBox>(kIdKeys)->setEditText("0.3asc");
  world.control<QLineEdit>(kIdRecordLength)->setText("80");
  world.engine.request.ctx.block_records = 100;
  world.engine.request.ctx.record_sequence = 12;
  world.engine.request.ctx.output_count = 12;
  world.engine.pumps_after_context = 4;
  QSize run_size;
  world.engine.on_pump = [&](FakeRequest& r, int n) {
    r.in_files[0].blocks = static_cast<uint64_t>(n) * 2;  // 20 % a pump
    world.clock.now += kPumpIntervalMs;
    if (n == 3) {
      RunDialog* run = world.param()->run_dialog();
      ASSERT_NE(run, nullptr);
      EXPECT_EQ(run->windowTitle(), "Processing status - Sort");
      EXPECT_NE(world.shell->state().execution, nullptr);
      EXPECT_FALSE(world.control<QPushButton>(kIdParamOk)->isEnabled());
      run_size = render_window(run, "run_dialog");
    }
  };
  // The result box closes itself as in batch mode; the main window stays.
  world.shell->state().batch_mode = true;
  world.control<QPushButton>(kIdParamOk)->click();
  for (int i = 0; i < 50 && world.param(); ++i) QTest::qWait(20);
  EXPECT_EQ(world.engine.opens, 1);
  EXPECT_EQ(world.engine.closes, 1);
  EXPECT_EQ(world.engine.inputs_seen, std::vector<std::string>{in});
  EXPECT_EQ(world.engine.temp_seen, "\x03");
  EXPECT_TRUE(world.messages.shown.empty()) << world.messages.last().text;
  EXPECT_GT(run_size.width(), 0);
  EXPECT_EQ(world.param(), nullptr);
  EXPECT_EQ(world.shell->state().execution, nullptr);
  // The definition is the Sort copy now.
  ASSERT_TRUE(world.shell->area().copy_of(kProcSort).run_spec_text.has_value());
  EXPECT_EQ(world.shell->area().copy_of(kProcSort).run_spec_text->key_text, "0.3asc");

  // With Non Initialize on, Sort opens again with every control as it was.
  ASSERT_TRUE(world.window->checked(kCmdNonInitialize));
  world.control_reset();
  world.shell->on_command(kCmdSort);
  ASSERT_NE(world.param(), nullptr);
  EXPECT_EQ(us(world.control<QComboBox>(kIdInputFiles)->currentText()), in);
  EXPECT_EQ(us(world.control<QComboBox>(kIdOutputFile)->currentText()), world.dir.file("out.txt"));
  EXPECT_EQ(world.control<QComboBox>(kIdKeys)->currentText(), "0.3asc");
  EXPECT_EQ(world.control<QComboBox>(kIdInputFormat)->currentText(), "Text");
  EXPECT_EQ(world.control<QComboBox>(kIdOutputFormat)->currentText(), "Text");
  EXPECT_EQ(world.control<QLineEdit>(kIdRecordLength)->text(), "80");
  // Merge keeps its own (empty) definition.
  world.param()->close();
  world.shell->on_command(kCmdMerge);
  ASSERT_NE(world.param(), nullptr);
  EXPECT_EQ(world.control<QLineEdit>(kIdRecordLength)->text(), "");
}

TEST(ParamWindowWidget, ResultBoxShowsTheCounts) {
  ResultBox box(RunCounts{1234567, 2147483647, 0}, nullptr);
  EXPECT_EQ(box.findChild<QLabel*>(control_name(kIdResultInput))->text(), "1,234,567");
  EXPECT_EQ(box.findChild<QLabel*>(control_name(kIdResultOutput))->text(), "2,147,483,647");
  render_window(&box, "result_box");
}

}  // namespace
