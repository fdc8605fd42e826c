// Where a window placed over its owner goes: centred and kept inside the
// screen, and, for a dialog beside which the main window stays usable,
// clear of the main window's title, menu bar and tool bar where the screen
// has room for that.
#include <gtest/gtest.h>

#include "gui/shell/placement.h"

namespace test_shell_placement {
namespace {

const ScreenRect kScreen{0, 0, 1280, 1024};

TEST(ShellPlacement, CentredOverTheOwnerAndKeptInsideTheScreen) {
  struct Case {
    const char* what;
    ScreenSize size;
    ScreenRect owner;
    ScreenPoint at;
  };
  const Case cases[] = {
      {"room on both axes", {200, 100}, {100, 100, 400, 300}, {200, 200}},
      {"past the left and top edges", {600, 500}, {10, 10, 200, 100}, {0, 0}},
      {"past the right and bottom edges", {300, 200}, {1100, 950, 200, 100}, {980, 824}},
      {"larger than the screen", {1400, 1100}, {100, 100, 400, 300}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(centred_over(c.size, c.owner, kScreen), c.at);
  }
}

TEST(ShellPlacement, ADialogBesideTheMainWindowLeavesItsMenuAndToolBarInSight) {
  // The main window's frame at 40,30, 642x460; its title, menu bar and tool
  // bar reach down to y 112, where the parameter window (609x254) stands.
  const ScreenRect band{40, 30, 642, 82};
  const ScreenRect sort{40, 112, 609, 254};
  struct Case {
    const char* what;
    ScreenSize size;
    ScreenRect area;
    ScreenPoint at;
  };
  const Case cases[] = {
      // Small enough to stand centred below the band: it stays centred.
      {"a small dialog stays centred", {300, 100}, kScreen, {194, 189}},
      // The key field dialog (653x458 framed) centred would cover the band:
      // it moves down below it, still centred across the Sort window.
      {"below the band", {653, 458}, kScreen, {18, 112}},
      // On a screen too low for that, beside the main window on its right.
      {"beside on the right", {473, 720}, {0, 0, 1280, 768}, {682, 0}},
      // No room on the right either: on its left.
      {"beside on the left", {473, 720}, {-600, 0, 1280, 768}, {-433, 0}},
      // Room for none of them: as low as the screen allows, centred across.
      {"as low as the screen allows", {700, 720}, {0, 0, 1024, 768}, {0, 48}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScreenPoint at = place_in_sight_of(c.size, sort, band, c.area);
    EXPECT_EQ(at, c.at) << at.x << "," << at.y;
    const ScreenRect frame{at.x, at.y, c.size.width, c.size.height};
    EXPECT_TRUE(frame.inside(c.area));
  }
  // Without a band to keep in sight, it is centred as any owned window.
  EXPECT_EQ(place_in_sight_of({653, 458}, sort, ScreenRect{}, kScreen), centred_over({653, 458}, sort, kScreen));
}

}  // namespace
}  // namespace test_shell_placement
