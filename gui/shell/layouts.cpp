// The H and M layouts of the tool bar and the background (layouts.h).
#include "gui/shell/layouts.h"

#include "gui/ids/main_menu.h"

namespace {

// Keeps the large and small forms of the main window as constant tables and computes positions and
// sizes from them. Both tool bars share this button list, so only their measures differ; the
// lookups return references to the static tables.
constexpr std::array<ToolbarButton, 6> kButtons = {{
    {kCmdRun, 0, 0}, {kCmdOpen, 1, 0}, {kCmdSaveAs, 2, 0}, {kCmdSort, 3, 1}, {kCmdMerge, 4, 0}, {kCmdCopy, 5, 0},
}};

const ToolbarLayout kLargeToolbar = {"HTOOLBAR", 42, 6, 3, 9, 36, 36, "HBTNPUSH", kButtons};
const ToolbarLayout kSmallToolbar = {"MTOOLBAR", 28, 6, 2, 6, 24, 24, "MBTNPUSH", kButtons};
const BackgroundLayout kLargeBackground = {"HBKGRND", 640, 340, 0, 0, "HVANTAIMAGE"};
const BackgroundLayout kSmallBackground = {"MBKGRND", 370, 200, 0, 0, "MVANTAIMAGE"};

}  // namespace

const ToolbarLayout& toolbar_layout(int screen_width) {
  return small_layout(screen_width) ? kSmallToolbar : kLargeToolbar;
}

const BackgroundLayout& background_layout(int screen_width) {
  return small_layout(screen_width) ? kSmallBackground : kLargeBackground;
}

std::array<int, 6> toolbar_button_positions(const ToolbarLayout& layout) {
  std::array<int, 6> xs{};
  int x = static_cast<int>(layout.left_margin);
  for (size_t i = 0; i < layout.buttons.size(); ++i) {
    // The group gap adds to the normal one: in the large form the fourth button would stand at
    // 126, and 4 * 3 more moves it to 138.
    if (layout.buttons[i].group) x += 4 * static_cast<int>(layout.gap);
    xs[i] = x;
    x += static_cast<int>(layout.button_width + layout.gap);
  }
  return xs;
}

int toolbar_button_top(const ToolbarLayout& layout) {
  return static_cast<int>(layout.band_height - layout.button_height) / 2;
}

ClientSize main_client_size(const BackgroundLayout& background, bool toolbar_shown, int band_height,
                            int status_height) {
  int h = static_cast<int>(background.height) + status_height;
  // The large form with its tool bar takes 340 + 42 + 1 = 383 pixels plus the status bar.
  if (toolbar_shown) h += band_height + 1;
  return ClientSize{static_cast<int>(background.width), h};
}
