// Window placement over an owner (placement.h).
#include "gui/shell/placement.h"

#include <algorithm>

// Places one window over another by pure rectangle arithmetic: centred_over works out the middle
// position, place_in_sight_of tries alternatives when that covers keep_clear, and keep_inside
// clamps to the area.
ScreenPoint keep_inside(const ScreenRect& frame, const ScreenRect& area) {
  const int x = std::min(frame.x, area.right() - frame.width);
  const int y = std::min(frame.y, area.bottom() - frame.height);
  // The max comes last so the near edge wins: a frame 1200 wide in an area from 0 to 1000 gives
  // -200, then 0.
  return ScreenPoint{std::max(x, area.x), std::max(y, area.y)};
}

ScreenPoint centred_over(ScreenSize size, const ScreenRect& owner, const ScreenRect& area) {
  const ScreenRect wanted{owner.x + owner.width / 2 - size.width / 2, owner.y + owner.height / 2 - size.height / 2,
                          size.width, size.height};
  return keep_inside(wanted, area);
}

ScreenPoint place_in_sight_of(ScreenSize size, const ScreenRect& owner, const ScreenRect& keep_clear,
                              const ScreenRect& area) {
  const ScreenPoint centred = centred_over(size, owner, area);
  auto frame_at = [size](ScreenPoint p) { return ScreenRect{p.x, p.y, size.width, size.height}; };
  if (!frame_at(centred).overlaps(keep_clear)) return centred;
  const ScreenPoint candidates[] = {
      {centred.x, keep_clear.bottom()},
      {keep_clear.right(), centred.y},
      {keep_clear.x - size.width, centred.y},
  };
  for (const ScreenPoint& p : candidates) {
    const ScreenRect f = frame_at(p);
    if (f.inside(area) && !f.overlaps(keep_clear)) return p;
  }
  // With keep_clear ending at 100, a dialog 700 high in an area 750 high moves up to 50.
  return keep_inside(frame_at(candidates[0]), area);
}
