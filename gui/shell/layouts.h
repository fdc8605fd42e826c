// The layout resources of the main window, in their large (H) and small
// (M) forms: the tool bar (ToolbarLayout) and the background picture
// (BackgroundLayout). The small forms are used when the screen is at most
// 800 pixels wide.
//
//   toolbar_layout(screen_width), background_layout(screen_width)
//       the layout of a screen width.
//   toolbar_button_positions(layout)
//       the x of each button: from the left margin, each next after the
//       button width and the gap, 4 gaps more before a button of a new
//       group: 9, 48, 87, 138, 177, 216 (H) and 6, 32, 58, 92, 118, 144 (M).
//   toolbar_button_top(layout)
//       (band height - button height) / 2: 3 (H), 2 (M).
//   main_client_size(background, toolbar_shown, band height, status height)
//       the client area of the main window: the background's width, and
//       the band with its line (band + 1) when the tool bar is shown, the
//       picture height and the status bar height.
#pragma once

#include <array>
#include <cstdint>

struct ToolbarButton {
  uint16_t command;        // command id sent
  uint16_t picture;        // picture index in the strip
  uint16_t group;          // non-zero: a wider gap before this button
};

struct ToolbarLayout {
  const char* name;        // "HTOOLBAR" or "MTOOLBAR"
  uint32_t band_height;    // pixels
  uint32_t button_count;
  uint32_t gap;            // between buttons
  uint32_t left_margin;    // x of the first button
  uint32_t button_width;
  uint32_t button_height;
  const char* strip;       // the button-strip picture: "HBTNPUSH" or "MBTNPUSH"
  std::array<ToolbarButton, 6> buttons;
};

struct BackgroundLayout {
  const char* name;        // "HBKGRND" or "MBKGRND"
  uint32_t width;
  uint32_t height;
  int32_t x;               // where the picture is drawn in the window
  int32_t y;
  const char* picture;     // "HVANTAIMAGE" or "MVANTAIMAGE"
};

constexpr int kSmallScreenWidth = 800;  // widths up to this use the M forms

inline bool small_layout(int screen_width) { return screen_width <= kSmallScreenWidth; }

const ToolbarLayout& toolbar_layout(int screen_width);
const BackgroundLayout& background_layout(int screen_width);
std::array<int, 6> toolbar_button_positions(const ToolbarLayout& layout);
int toolbar_button_top(const ToolbarLayout& layout);

struct ClientSize {
  int width;
  int height;
};
ClientSize main_client_size(const BackgroundLayout& background, bool toolbar_shown, int band_height,
                            int status_height);
