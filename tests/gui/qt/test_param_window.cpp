// The parameter window and the run dialog as widgets, offscreen: the
// window opens from the Process command with its controls, a definition
// typed into it runs through a scripted engine (the run dialog painted
// while the engine works), and the window closes after the success; its
// place below the main window's tool bar and the run dialog's place over
// it; files dropped on its boxes; recent entries that never complete what
// is typed; closing the program during a run. PNGs of the windows for a
// person to look at.
#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gui/ids/main_menu.h"
#include "gui/ids/param_ids.h"
#include "gui/qt/param_fixture.h"
#include "gui/qt/param_window.h"
#include "gui/qt/render.h"
#include "gui/qt/run_dialog.h"
#include "gui/qt/shell_fixture.h"
#include "support/run_fakes.h"

namespace test_param_window {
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

// The Input File, Output File and Key Field boxes offer their recent
// entries in the list only: typing the start of one and leaving the box
// keeps exactly what was typed.
TEST(ParamWindowWidget, RecentEntriesNeverCompleteTheTypedText) {
  ParamWorld world;
  ASSERT_TRUE(world.open(kCmdSort));
  // Completion works in the edit that has the keyboard focus.
  world.param()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(world.param()));
  struct Row {
    int id;
    std::vector<std::string> recent;
    const char* typed;
  };
  for (const Row& r : std::vector<Row>{{kIdInputFiles, {"w/in1.txt", "w/in2.txt"}, "w/in"},
                                       {kIdOutputFile, {"w/out1.txt"}, "w/out"},
                                       {kIdKeys, {"20.5asca 11.8ascr"}, "20.5asca"}}) {
    SCOPED_TRACE(r.id);
    world.param()->controls().set_list(r.id, r.recent);
    auto* box = world.control<QComboBox>(r.id);
    ASSERT_NE(box->lineEdit(), nullptr);
    box->lineEdit()->setFocus();
    ASSERT_TRUE(box->lineEdit()->hasFocus());
    QTest::keyClicks(box->lineEdit(), r.typed);
    EXPECT_EQ(us(box->currentText()), r.typed);
    QTest::keyClick(box->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(us(box->currentText()), r.typed);
    EXPECT_EQ(world.param()->controls().text(r.id), r.typed);
    EXPECT_EQ(box->count(), static_cast<int>(r.recent.size()));
  }
}

// Files dropped from a file manager (which offers their addresses as text
// as well) reach the window's rule wherever they land on a box: the edit
// inside it, its arrow, or the window over the box. The input box gets
// the names appended, the output box the first name alone; a name with a
// blank is quoted.
TEST(ParamWindowWidget, DroppedFilesGoIntoTheBoxTextAsNames) {
  const QList<QUrl> urls = {QUrl::fromLocalFile("/d/first name.txt"), QUrl::fromLocalFile("/d/second.txt")};
  struct Row {
    int id;
    const char* where;   // "edit", "arrow" or "window"
    const char* before;
    const char* after;
  };
  for (const Row& r : std::vector<Row>{
           {kIdInputFiles, "edit", "a.txt", "a.txt \"/d/first name.txt\" /d/second.txt"},
           {kIdInputFiles, "arrow", "", "\"/d/first name.txt\" /d/second.txt"},
           {kIdInputFiles, "window", "a.txt", "a.txt \"/d/first name.txt\" /d/second.txt"},
           {kIdOutputFile, "edit", "old.txt", "\"/d/first name.txt\""},
           {kIdOutputFile, "arrow", "old.txt", "\"/d/first name.txt\""},
           {kIdOutputFile, "window", "", "\"/d/first name.txt\""}}) {
    SCOPED_TRACE(std::string(r.where) + " " + std::to_string(r.id));
    ParamWorld world;
    ASSERT_TRUE(world.open(kCmdSort));
    ParamWindow* w = world.param();
    auto* box = world.control<QComboBox>(r.id);
    box->setEditText(r.before);
    QMimeData data;
    data.setUrls(urls);
    data.setText(urls[0].toString() + "\r\n" + urls[1].toString());
    QWidget* target = w;
    QPoint at;
    if (std::string(r.where) == "edit") {
      target = box->lineEdit();
      at = target->rect().center();
    } else if (std::string(r.where) == "arrow") {
      target = box;
      at = QPoint(box->width() - 6, box->height() / 2);
    } else {
      at = box->mapTo(w, QPoint(box->width() / 2, box->height() / 2));
    }
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(box->currentText(), r.after);
  }
}

// A text dragged onto a box (no files) is the box's own business.
TEST(ParamWindowWidget, DraggedTextStillGoesIntoTheEdit) {
  ParamWorld world;
  ASSERT_TRUE(world.open(kCmdSort));
  auto* box = world.control<QComboBox>(kIdKeys);
  QMimeData data;
  data.setText("0.3asc");
  QPoint at = box->lineEdit()->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box->lineEdit(), &enter);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box->lineEdit(), &drop);
  EXPECT_EQ(box->currentText(), "0.3asc");
}

// The parameter window opens below the main window's tool bar (below its
// menu bar when the tool bar is hidden), at the main window frame's left,
// in both layouts; a Copy window is no taller than what it shows.
TEST(ParamWindowWidget, OpensBelowTheMainWindowsToolBar) {
  for (int width : {1024, 800}) {
    for (bool toolbar : {true, false}) {
      SCOPED_TRACE(std::to_string(width) + (toolbar ? " with" : " without") + " tool bar");
      ParamWorld world(width);
      ASSERT_TRUE(world.start());
      world.use_param_windows();
      if (!toolbar) world.shell->on_command(kCmdToolBar);
      world.window->move(37, 21);
      world.window->QMainWindow::show();
      QApplication::processEvents();
      world.shell->on_command(kCmdCopy);
      ParamWindow* w = world.param();
      ASSERT_NE(w, nullptr);
      QApplication::processEvents();
      QWidget* band = world.window->findChild<QWidget*>(world.shell->toolbar().name);
      EXPECT_EQ(band != nullptr, toolbar);
      // (The band's height holds its line.)
      const int below = band ? band->mapToGlobal(QPoint(0, band->height())).y()
                             : world.window->centralWidget()->mapToGlobal(QPoint(0, 0)).y();
      EXPECT_EQ(w->frameGeometry().topLeft(), QPoint(world.window->frameGeometry().x(), below));
      EXPECT_EQ(w->size(), w->sizeHint());
      render_window(w, QString("param_copy_%1%2").arg(small_layout(width) ? "M" : "H").arg(toolbar ? "" : "_notool"));
    }
  }
}

// Each run of a parameter window shows its progress at the same place,
// over the middle of that window.
TEST(ParamWindowWidget, RunDialogStandsOverTheParameterWindowEveryRun) {
  ParamWorld world;
  ASSERT_TRUE(world.open(kCmdSort));
  const std::string in = world.dir.file("in.txt");
  testenv::write_file(in, std::string(100, 'x'));
  world.control<QComboBox>(kIdInputFiles)->setEditText(qs(in));
  world.control<QComboBox>(kIdOutputFile)->setEditText(qs(world.dir.file("out.txt")));
  world.control<QComboBox>(kIdKeys)->setEditText("0.3asc");
  world.control<QLineEdit>(kIdRecordLength)->setText("80");
  world.engine.result = 1;   // stopped: the window stays for the next run
  std::vector<QRect> places;
  world.engine.on_pump = [&](FakeRequest&, int n) {
    if (n != 2) return;
    RunDialog* run = world.param()->run_dialog();
    places.push_back(run->frameGeometry());
    // Placed by the program, not left to the window manager's choice.
    EXPECT_TRUE(run->testAttribute(Qt::WA_Moved));
  };
  for (int run = 0; run < 2; ++run) {
    world.control<QPushButton>(kIdParamOk)->click();
    for (int i = 0; i < 50 && (world.param()->run_dialog() || world.engine.opens <= run); ++i) QTest::qWait(20);
  }
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[0], places[1]);
  const QRect owner = world.param()->frameGeometry();
  EXPECT_LE(std::abs(places[0].center().x() - owner.center().x()), 1);
  EXPECT_LE(std::abs(places[0].center().y() - owner.center().y()), 1);
}

// Closing the program during a run (the close box, File > Exit) cancels
// the run and ends the main loop; the engine request is closed when the
// windows go, as main() lets them.
TEST(ParamWindowWidget, ClosingDuringARunCancelsItAndEndsTheProgram) {
  for (const char* how : {"close box", "File > Exit"}) {
    SCOPED_TRACE(how);
    ParamWorld world;
    ASSERT_TRUE(world.open(kCmdSort));
    world.window->QMainWindow::show();
    const std::string in = world.dir.file("in.txt");
    testenv::write_file(in, std::string(100, 'x'));
    world.control<QComboBox>(kIdInputFiles)->setEditText(qs(in));
    world.control<QComboBox>(kIdOutputFile)->setEditText(qs(world.dir.file("out.txt")));
    world.control<QComboBox>(kIdKeys)->setEditText("0.3asc");
    world.control<QLineEdit>(kIdRecordLength)->setText("80");
    world.engine.pumps_after_context = 1000000;   // never done by itself
    world.engine.on_pump = [&](FakeRequest&, int n) {
      world.clock.now += kPumpIntervalMs;
      if (n != 3) return;
      if (std::string(how) == "close box") {
        world.window->QMainWindow::close();
      } else {
        world.window->findChild<QAction*>(control_name(kCmdExit))->trigger();
      }
    };
    QTimer::singleShot(0, [&] { world.control<QPushButton>(kIdParamOk)->click(); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(20000);
    EXPECT_EQ(QApplication::exec(), 0);
    watchdog.stop();
    EXPECT_TRUE(world.engine.cancelled);
    EXPECT_FALSE(world.window->isVisible());
    for (ParamWindow* w : world.window->findChildren<ParamWindow*>()) delete w;
    EXPECT_EQ(world.engine.opens, 1);
    EXPECT_EQ(world.engine.closes, 1);
  }
}

}  // namespace
}  // namespace test_param_window
