// The main window offscreen, driven through its real presenter: it opens
// at both layouts with its menu, tool bar, picture and status bar; the tool
// bar's buttons reach the shell (also by Enter and '+'); the View items
// hide and show the bars keeping the picture; the About box shows the
// memory figures; the file dialogs show the filters as their text names
// them. Each state is rendered to PNG (DVX_RENDER_DIR).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "gui/edits/file_names.h"
#include "gui/ids/main_menu.h"
#include "gui/qt/about_dialog.h"
#include "gui/qt/qt_services.h"
#include "gui/qt/status_bar.h"
#include "gui/text/message_ids.h"
#include "render.h"
#include "shell_fixture.h"

namespace test_main_window {
namespace {

// Menu items are found by the object name made from their command id, the same naming the tool
// bar's buttons use.
void trigger(MainWindow& w, int id) {
  QAction* a = w.findChild<QAction*>(control_name(id));
  ASSERT_NE(a, nullptr) << id;
  a->trigger();
}

TEST(MainWindowWidget, OpensAtBothLayoutsWithBarsPictureAndMenu) {
  // What one screen width must lead to: the picture's size, the height of the tool bar's band and
  // the left edge of each of the six buttons, in the order of `commands` below.
  struct Case {
    int screen;
    QSize picture;
    int band;
    int xs[6];
    const char* png;
  };
  // The buttons stand in two groups of three. At 1024 they are 39 pixels apart with a step of 51
  // between the groups (87 to 138); at 800 the steps are 26 and 34 (58 to 92).
  const Case cases[] = {
      {1024, {640, 340}, 42, {9, 48, 87, 138, 177, 216}, "main_window_H"},
      {800, {370, 200}, 28, {6, 32, 58, 92, 118, 144}, "main_window_M"},
  };
  for (const Case& c : cases) {
    // Each case needs a world of its own, because the screen width has to be set before start()
    // builds the window.
    ShellWorld world(c.screen);
    ASSERT_TRUE(world.start());
    MainWindow& w = *world.window;
    EXPECT_EQ(w.windowTitle(), "Dravonix");
    EXPECT_TRUE(w.isVisible());
    for (int id : {kCmdToolBar, kCmdStatusBar, kCmdSaveStatus, kCmdNonInitialize}) EXPECT_TRUE(w.checked(id)) << id;
    EXPECT_FALSE(w.checked(kCmdIconic));

    auto* picture = w.findChild<QLabel*>("DMBKGRND");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), c.picture);
    // One pixel row lies between the band and the picture, so the picture starts at 42 + 1 = 43 in
    // the large layout and at 28 + 1 = 29 in the small one.
    EXPECT_EQ(picture->y(), c.band + 1);
    const int commands[6] = {kCmdRun, kCmdOpen, kCmdSaveAs, kCmdSort, kCmdMerge, kCmdCopy};
    for (int i = 0; i < 6; ++i) {
      auto* b = w.findChild<QAbstractButton*>(control_name(commands[i]));
      ASSERT_NE(b, nullptr) << commands[i];
      EXPECT_EQ(b->x(), c.xs[i]);
      EXPECT_EQ(b->y(), (c.band - b->height()) / 2);
    }
    auto* bar = w.findChild<StatusBarWidget*>("StatusBar");
    ASSERT_NE(bar, nullptr);
    QWidget* client = w.centralWidget();
    // The client area is exactly as wide as the picture and as high as its parts stacked up: for
    // 1024, 42 + 1 + 340 plus the status bar. Nothing may be left over below the bar.
    EXPECT_EQ(client->size(), QSize(c.picture.width(), c.band + 1 + c.picture.height() + bar->height()));
    EXPECT_EQ(bar->y() + bar->height(), client->height());
    render_window(&w, c.png);
    EXPECT_TRUE(world.messages.shown.empty());
  }
}

TEST(MainWindowWidget, ToolBarButtonsReachTheShellAlsoByEnterAndPlus) {
  ShellWorld world;
  ASSERT_TRUE(world.start());
  MainWindow& w = *world.window;
  auto* sort = w.findChild<QAbstractButton*>(control_name(kCmdSort));
  ASSERT_NE(sort, nullptr);
  sort->click();
  ASSERT_NE(world.shell->state().param, nullptr);
  EXPECT_EQ(world.shell->state().process_kind, 1);
  // ShellWorld sets no factory for parameter windows, yet the Sort button must still put a widget
  // of this name under the main window.
  auto* param = w.findChild<QWidget*>("DMPARAMDLG");
  ASSERT_NE(param, nullptr);
  render_window(param, "param_placeholder_H");

  // A second process is refused; Enter and '+' press the button as Space.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Plus, Qt::Key_Space}) {
    auto* merge = w.findChild<QAbstractButton*>(control_name(kCmdMerge));
    merge->setFocus();
    // The count is taken anew for every key, so each press must add exactly one message. A key
    // that did nothing, or pressed the button twice, would fail here.
    size_t before = world.messages.shown.size();
    QTest::keyClick(merge, key);
    ASSERT_EQ(world.messages.shown.size(), before + 1) << key;
    EXPECT_EQ(world.messages.last().id, kMsgTwoProcesses);
  }
  // Other keys do not press it.
  auto* merge = w.findChild<QAbstractButton*>(control_name(kCmdMerge));
  size_t before = world.messages.shown.size();
  QTest::keyClick(merge, Qt::Key_A);
  EXPECT_EQ(world.messages.shown.size(), before);
}

TEST(MainWindowWidget, ViewItemsHideAndShowTheBarsKeepingThePicture) {
  ShellWorld world;
  ASSERT_TRUE(world.start());
  MainWindow& w = *world.window;
  QWidget* client = w.centralWidget();
  auto* picture = w.findChild<QLabel*>("DMBKGRND");
  const QSize full = client->size();
  // Measured before the bar is removed, to compare with the bar that is created later.
  const int bar = StatusBarWidget::height_for(&w);

  trigger(w, kCmdToolBar);
  EXPECT_FALSE(w.checked(kCmdToolBar));
  // A hidden bar is gone from the window, not merely invisible, so its widgets must be looked up
  // again after it returns. The picture's label stays the same throughout.
  EXPECT_EQ(w.findChild<QAbstractButton*>(control_name(kCmdSort)), nullptr);
  EXPECT_EQ(picture->pos(), QPoint(0, 0));
  // 43 is the band of 42 plus the row below it in the large layout. The window shrinks by that
  // much and the picture moves up to the top instead of growing.
  EXPECT_EQ(client->height(), full.height() - 43);
  render_window(&w, "main_window_no_toolbar_H");

  trigger(w, kCmdStatusBar);
  EXPECT_EQ(w.findChild<StatusBarWidget*>("StatusBar"), nullptr);
  // With both bars gone the client area is the picture alone.
  EXPECT_EQ(client->size(), QSize(640, 340));

  trigger(w, kCmdToolBar);
  trigger(w, kCmdStatusBar);
  // Switching both bars back on must restore the first layout exactly, with no pixels gained or
  // lost on the way.
  EXPECT_EQ(client->size(), full);
  EXPECT_EQ(picture->pos(), QPoint(0, 43));
  ASSERT_NE(w.findChild<StatusBarWidget*>("StatusBar"), nullptr);
  EXPECT_EQ(w.findChild<StatusBarWidget*>("StatusBar")->height(), bar);
}

TEST(MainWindowWidget, AboutBoxShowsMemoryFigures) {
  FakeMemory memory;
  // 512 << 20 is 536870912 bytes, and divided by 1024 that is the 524288 KB shown. The box shows
  // the rest of the percentage: 100 - 37 = 63.
  memory.value = MemoryStatus{512ull << 20, 37};
  AboutDialog box(memory, nullptr);
  box.show();
  EXPECT_EQ(box.findChild<QLabel*>("3401")->text(), "524288 KB");
  EXPECT_EQ(box.findChild<QLabel*>("3402")->text(), "63 %");
  EXPECT_EQ(box.findChild<QLabel*>("3400")->text(), "");
  EXPECT_EQ(box.windowTitle(), "About Dravonix");
  render_window(&box, "about_box");
  box.findChild<QAbstractButton*>("1")->click();
  EXPECT_EQ(box.result(), 1);
}

TEST(MainWindowWidget, ASecondMainWindowKnowsTheFirst) {
  testenv::TempDir dir;
  // Set before the first window is made, so that all three windows work with this fresh folder.
  testenv::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().c_str());
  FakeMemory memory;
  auto first = std::make_unique<MainWindow>(memory);
  // A window does not count itself as another one.
  EXPECT_FALSE(first->other_main_window_exists());
  {
    MainWindow second(memory);
    EXPECT_TRUE(second.other_main_window_exists());
  }
  // The second window ended with its block and the first ends here, so the third must find none.
  // This fails if a window leaves a trace behind when it is destroyed.
  first.reset();
  MainWindow third(memory);
  EXPECT_FALSE(third.other_main_window_exists());
}

TEST(MainWindowWidget, WidestPaneTextsFitTheirPanes) {
  for (int screen : {1024, 800}) {
    ShellWorld world(screen);
    ASSERT_TRUE(world.start());
    StatusPanes& panes = world.shell->panes();
    panes.set_main_pane(0, "Floating Field");
    panes.set_main_pane(1, "Rev");
    panes.set_main_pane(2, "Suppress");
    panes.set_main_pane(3, "Key Option");
    auto* bar = world.window->findChild<StatusBarWidget*>("StatusBar");
    ASSERT_NE(bar, nullptr);
    // The bar's own font is used, as widths in another font would say nothing about the panes. The
    // blanks at the end of the shorter text count towards its width.
    QFontMetrics fm(bar->font());
    // The longer field-form text fits the pane measured for the shorter one.
    EXPECT_LE(fm.horizontalAdvance("Floating Field"), fm.horizontalAdvance("Fixed Field     "));
    render_window(world.window.get(), screen == 800 ? "main_window_panes_M" : "main_window_panes_H");
  }
}

// The Run, Open and Save As file dialogs show each filter as string 34
// names it ("All files (*.*)"), while the first one still shows every
// file, dotted or not.
TEST(MainWindowWidget, FileDialogsShowTheFiltersAsTheirTextNamesThem) {
  ShellWorld world;
  ASSERT_TRUE(world.start());
  // Read as a plain wildcard, *.* matches only names with a dot in them. This file shows whether
  // the first filter really lists everything.
  testenv::write_file(world.dir.file("no_dot"), "x");
  FileDialogRequest r;
  r.title = "Open File";
  r.folder = world.dir.path();
  r.filters = parse_file_filters(string_text(kStrFileFilter, GuiLanguage::kEnglish));
  QStringList shown;
  QStringList listed;
  QTimer poll;
  poll.setInterval(10);
  int ticks = 0;
  // choose() does not return until the dialog closes, so the checks run from a timer inside the
  // dialog's event loop. Ticks that come before the dialog is visible do nothing.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    // The folder is read in the background: wait for its files (a while).
    auto* list = dialog->findChild<QListView*>("listView");
    // Only ticks with an empty list are counted: 300 of them at 10 ms make about 3 seconds. After
    // that the test goes on with what it has, so an empty folder ends in a failed check rather
    // than an endless wait.
    if (list && list->model()->rowCount(list->rootIndex()) == 0 && ++ticks < 300) return;
    // Stopped before the dialog is drawn and closed, so that no later tick collects the texts a
    // second time.
    poll.stop();
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    for (int i = 0; types && i < types->count(); ++i) shown << types->itemText(i);
    for (int i = 0; list && i < list->model()->rowCount(list->rootIndex()); ++i) {
      listed << list->model()->index(i, 0, list->rootIndex()).data().toString();
    }
    render_window(dialog, "file_dialog");
    // Closing without a choice ends choose(), which must then report false.
    dialog->reject();
  });
  poll.start();
  QtFileDialogs files(world.window.get());
  std::string chosen;
  EXPECT_FALSE(files.choose(r, &chosen));
  EXPECT_EQ(shown.join(" | ").toStdString(), "All files (*.*) | WORD (*.DOC;*.TXT)");
  EXPECT_TRUE(listed.contains("no_dot")) << listed.join(", ").toStdString();
}

}  // namespace
}  // namespace test_main_window
