// The H and M layouts: which screen widths use which, the tool-bar button
// positions and the main window's client size; and the status bar panes'
// geometry and texts.
#include <gtest/gtest.h>

#include "gui/ids/main_menu.h"
#include "gui/ids/status_panes.h"
#include "gui/shell/layouts.h"

namespace test_shell_layouts {
namespace {

TEST(ShellLayouts, ScreenWidthChoosesTheLayout) {
  struct Case {
    int width;
    const char* toolbar;
    const char* background;
    std::array<int, 6> xs;
    int top;
  };
  const Case cases[] = {
      {640, "MTOOLBAR", "MBKGRND", {6, 32, 58, 92, 118, 144}, 2},
      {800, "MTOOLBAR", "MBKGRND", {6, 32, 58, 92, 118, 144}, 2},
      {801, "HTOOLBAR", "HBKGRND", {9, 48, 87, 138, 177, 216}, 3},
      {1920, "HTOOLBAR", "HBKGRND", {9, 48, 87, 138, 177, 216}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const ToolbarLayout& t = toolbar_layout(c.width);
    EXPECT_STREQ(t.name, c.toolbar);
    EXPECT_STREQ(background_layout(c.width).name, c.background);
    EXPECT_EQ(toolbar_button_positions(t), c.xs);
    EXPECT_EQ(toolbar_button_top(t), c.top);
  }
  // The buttons send Run, Open, Save As, Sort, Merge, Copy; Sort starts a
  // group.
  const ToolbarLayout& h = toolbar_layout(1024);
  const int commands[6] = {kCmdRun, kCmdOpen, kCmdSaveAs, kCmdSort, kCmdMerge, kCmdCopy};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(h.buttons[static_cast<size_t>(i)].command, commands[i]);
    EXPECT_EQ(h.buttons[static_cast<size_t>(i)].picture, i);
    EXPECT_EQ(h.buttons[static_cast<size_t>(i)].group != 0, i == 3);
  }
  EXPECT_STREQ(h.strip, "HBTNPUSH");
  EXPECT_EQ(h.button_width * h.button_count, 216u);
  EXPECT_EQ(toolbar_layout(800).button_width * 6, 144u);
}

TEST(ShellLayouts, ClientSizeAddsBandLineAndStatusBar) {
  const BackgroundLayout& h = background_layout(1024);
  EXPECT_EQ(main_client_size(h, true, 42, 20).height, 42 + 1 + 340 + 20);
  EXPECT_EQ(main_client_size(h, false, 42, 20).height, 340 + 20);
  EXPECT_EQ(main_client_size(h, false, 42, 0).height, 340);
  EXPECT_EQ(main_client_size(background_layout(800), true, 28, 0).width, 370);
}

TEST(ShellLayouts, StatusPanes) {
  // Pane widths from their measured texts: 8b apart, each text + 8b wide.
  std::vector<PaneGeometry> g = pane_positions({100, 30, 60}, 1);
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[0].x, 8);
  EXPECT_EQ(g[0].width, 108);
  EXPECT_EQ(g[1].x, 8 + 108 + 8);
  EXPECT_EQ(g[2].x, g[1].x + 38 + 8);
  EXPECT_EQ(bar_height(1, 15), 22);
  EXPECT_EQ(pane_measure_text(kMainStatusBar, 0), "Fixed Field     ");
  EXPECT_EQ(pane_measure_text(kMainStatusBar, 3).size(), 22u);
  EXPECT_EQ(pane_measure_text(kParamStatusBar, 1), "Record Reconst");
  EXPECT_EQ(painted_pane_count(kParamStatusBar, 3), 2);
  EXPECT_EQ(painted_pane_count(kParamStatusBar, 1), 3);
  EXPECT_EQ(painted_pane_count(kMainStatusBar, 3), 4);

  StatusPanes panes;
  EXPECT_EQ(panes.painted_text(kMainStatusBar, 2), "");           // not shown at first
  EXPECT_EQ(panes.painted_text(kParamStatusBar, 0), "Record Select");
  int notified = -1;
  panes.notify = [&notified](StatusBarKind, int pane) { notified = pane; };
  panes.set_main_pane(2, "FIFO");
  EXPECT_EQ(notified, 2);
  EXPECT_EQ(panes.painted_text(kMainStatusBar, 2), "FIFO");
  panes.set_param_pane(5, "x");  // no such pane
  EXPECT_EQ(notified, 2);
}

}  // namespace
}  // namespace test_shell_layouts
