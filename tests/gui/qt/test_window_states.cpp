// Minimizing and restoring, and where the focus goes at the end of a run,
// offscreen: the main window's minimize takes the parameter window and the
// run dialog along (minimized with it, never withdrawn) and its restore
// brings them back; a minimize of the parameter window is the main
// window's; an open record or index dialog takes a minimize instead, and
// the browse dialog makes it do nothing; the run dialog of an Iconic run is
// never shown; a run that failed or was cancelled leaves the parameter
// window active with its OK focused, whichever window was active before,
// and a finished run the main window. (The same as a window manager sees
// it: tests/gui/xvfb_windows.sh.)
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_driver.h"
#include "gui/ids/main_menu.h"
#include "gui/ids/param_ids.h"
#include "gui/qt/run_dialog.h"
#include "param_fixture.h"
#include "record_dialogs.h"

namespace test_window_states {
namespace {

void minimize(QWidget* w) { w->setWindowState(w->windowState() | Qt::WindowMinimized); }
void restore(QWidget* w) { w->setWindowState(w->windowState() & ~Qt::WindowMinimized); }

// Presses OK and waits for the run's end.
void run(ParamWorld& world) {
  ParamWindow* w = world.param();
  const int opens = world.engine.opens;
  click(w, kIdParamOk);
  for (int i = 0; i < 100 && (world.engine.opens == opens || (world.param() && world.param()->run_dialog())); ++i) {
    QTest::qWait(10);
  }
  QTest::qWait(20);
}

TEST(WindowStates, TheMainWindowsMinimizeTakesTheParameterWindowAlong) {
  ParamWorld world;
  ASSERT_TRUE(world.open(kCmdSort));
  MainWindow* main = world.window.get();
  ParamWindow* param = world.param();
  // Minimized from the main window, or from the parameter window's own
  // minimize box: both are minimized, the parameter window still there.
  for (QWidget* from : std::vector<QWidget*>{main, param}) {
    SCOPED_TRACE(from == main ? "the main window" : "the parameter window");
    minimize(from);
    EXPECT_TRUE(main->isMinimized());
    EXPECT_TRUE(param->isVisible());
    EXPECT_TRUE(param->isMinimized());
    restore(main);
    EXPECT_FALSE(main->isMinimized());
    EXPECT_TRUE(param->isVisible());
    EXPECT_FALSE(param->isMinimized());
    EXPECT_FALSE(world.shell->state().params_hidden_by_minimize);
  }
}

TEST(WindowStates, AnOpenDialogTakesAMinimizeInstead) {
  ParamWorld world;
  ASSERT_TRUE(world.open(kCmdSort));
  MainWindow* main = world.window.get();
  ParamWindow* param = world.param();
  ready_for_record_dialogs(param);
  for (const RecordDialog& r : record_dialogs()) {
    SCOPED_TRACE(r.name);
    bool seen = false;
    when_up(r.name, [&](QWidget* d) {
      seen = true;
      for (QWidget* from : std::vector<QWidget*>{main, param}) {
        main->activateWindow();
        QTest::qWait(20);
        minimize(from);
        QTest::qWait(20);
        EXPECT_FALSE(main->isMinimized());
        EXPECT_FALSE(param->isMinimized());
        EXPECT_EQ(QApplication::activeWindow(), d);
      }
      click(d, r.cancel);
    });
    open_record_dialog(world, r);
    EXPECT_TRUE(seen);
  }
  // The browse dialog up: the minimize does nothing.
  world.shell->state().browse_dialog_open = true;
  minimize(main);
  EXPECT_FALSE(main->isMinimized());
  EXPECT_FALSE(param->isMinimized());
  world.shell->state().browse_dialog_open = false;
}

TEST(WindowStates, TheRunDialogGoesAndComesWithTheMainWindowAndNeverShowsWhenIconic) {
  for (bool iconic : {false, true}) {
    SCOPED_TRACE(iconic ? "Iconic" : "not Iconic");
    ParamWorld world;
    ASSERT_TRUE(world.open(kCmdSort));
    MainWindow* main = world.window.get();
    world.fill_runnable_definition();
    main->findChild<QAction*>(control_name(kCmdIconic))->setChecked(iconic);
    world.engine.result = 1;
    bool looked = false;
    world.engine.on_pump = [&](FakeRequest&, int n) {
      if (n != 2) return;
      looked = true;
      RunDialog* dialog = world.param()->run_dialog();
      ASSERT_NE(dialog, nullptr);
      // An Iconic run minimized the main window as it started.
      EXPECT_EQ(main->isMinimized(), iconic);
      if (!iconic) minimize(main);
      EXPECT_EQ(dialog->isVisible(), !iconic);
      EXPECT_EQ(dialog->isMinimized(), !iconic);
      restore(main);
      EXPECT_EQ(dialog->isVisible(), !iconic);
      EXPECT_FALSE(dialog->isMinimized());
    };
    run(world);
    EXPECT_TRUE(looked);
  }
}

TEST(WindowStates, AFailedOrCancelledRunLeavesTheParameterWindowActiveWithOKFocused) {
  struct Case {
    const char* what;
    int result;
    int32_t code;
  };
  for (const Case& c : {Case{"cancelled", 1, 0}, Case{"failed", -1, 215}}) {
    SCOPED_TRACE(c.what);
    ParamWorld world;
    ASSERT_TRUE(world.open(kCmdSort));
    world.fill_runnable_definition();
    world.engine.result = c.result;
    world.engine.result_code = c.code;
    // The user clicks the main window while the run goes on.
    world.engine.on_pump = [&](FakeRequest&, int n) {
      if (n == 2) world.window->activateWindow();
    };
    run(world);
    ParamWindow* param = world.param();
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(QApplication::activeWindow(), param);
    EXPECT_EQ(param->focusWidget(), child<QPushButton>(param, kIdParamOk));
  }
  // A finished run closes the parameter window and focuses the main window.
  ParamWorld world;
  ASSERT_TRUE(world.open(kCmdSort));
  world.fill_runnable_definition();
  when_up("DMSUCCESS", [](QWidget* box) { static_cast<QDialog*>(box)->accept(); });
  run(world);
  for (int i = 0; i < 20 && world.param(); ++i) QTest::qWait(10);
  EXPECT_EQ(world.param(), nullptr);
  EXPECT_EQ(QApplication::activeWindow(), world.window.get());
}

}  // namespace
}  // namespace test_window_states
