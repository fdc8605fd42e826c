// The main window offscreen: it opens with its title, menu 102 and the
// background at the layout's size, and a menu action reaches the command
// handler.
#include <QAction>
#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include "gui/qt/main_window.h"
#include "gui/shell/main_menu.h"
#include "render.h"

namespace {

TEST(MainWindowWidget, OpensWithMenuAndForwardsCommands) {
  for (bool small : {false, true}) {
    MainWindow w(small);
    w.show();
    EXPECT_EQ(w.windowTitle(), "Dravonix");
    int got = 0;
    w.set_command_handler([&got](int id) { got = id; });
    QAction* sort = w.findChild<QAction*>("1200");
    ASSERT_NE(sort, nullptr);
    sort->trigger();
    EXPECT_EQ(got, kCmdSort);
    for (const MenuPopupDef& p : kMainMenu) {
      for (size_t i = 0; i < p.count; ++i) EXPECT_NE(w.findChild<QAction*>(control_name(p.items[i].id)), nullptr);
    }
    auto* bg = w.findChild<QLabel*>("DMBKGRND");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->size(), small ? QSize(370, 200) : QSize(640, 340));
    render_window(&w, small ? "main_window_M" : "main_window_H");
  }
}

}  // namespace
