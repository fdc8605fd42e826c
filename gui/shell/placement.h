// Where a window the front end places over another one goes: arithmetic
// over screen rectangles (window frames, in pixels), so that the rule is
// tested without a display.
//
//   keep_inside(frame, area)
//       the top-left corner that keeps a frame of that size inside the
//       area; on an axis where the frame is larger than the area, the
//       area's own edge.
//   centred_over(size, owner, area)
//       a frame of that size centred over the owner's frame, kept inside
//       the area.
//   place_in_sight_of(size, owner, keep_clear, area)
//       a dialog over its owner while another window stays usable beside
//       it (the main window, beside a dialog of the parameter window):
//       centred over the owner as centred_over places it, unless it would
//       cover `keep_clear` (the main window's title, menu bar and tool
//       bar). Then, in this order, the first place that leaves keep_clear
//       uncovered and stands inside the area: still centred across the
//       owner but just below keep_clear; beside keep_clear on its right,
//       then on its left, at the centred height. Where the area has room
//       for none of them, the dialog stands as low as the area allows
//       below keep_clear's top, so that as much of keep_clear as possible
//       shows. An empty keep_clear changes nothing.
#pragma once

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  int right() const { return x + width; }    // one past the last column
  int bottom() const { return y + height; }  // one past the last row
  bool empty() const { return width <= 0 || height <= 0; }
  bool overlaps(const ScreenRect& o) const {
    return !empty() && !o.empty() && x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
  }
  bool inside(const ScreenRect& o) const {
    return x >= o.x && y >= o.y && right() <= o.right() && bottom() <= o.bottom();
  }
};

struct ScreenPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

struct ScreenSize {
  int width = 0;
  int height = 0;
};

ScreenPoint keep_inside(const ScreenRect& frame, const ScreenRect& area);
ScreenPoint centred_over(ScreenSize size, const ScreenRect& owner, const ScreenRect& area);
ScreenPoint place_in_sight_of(ScreenSize size, const ScreenRect& owner, const ScreenRect& keep_clear,
                              const ScreenRect& area);
