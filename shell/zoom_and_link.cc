/*
 * Passes window outlines, the pointer and the link label's caption between the caller and
 * WindowServices, which does the drawing and the opening.
 */
#include "shell/zoom_and_link.h"

#include <limits>

namespace rindova {
namespace {

// Both corners are the same point, so this end of the outline has no width or height.
Rect pointRect(std::int16_t x, std::int16_t y) { return {x, y, x, y}; }

bool fits16(int v) {
  return v >= std::numeric_limits<std::int16_t>::min() &&
         v <= std::numeric_limits<std::int16_t>::max();
}

}  // namespace

void AnimateOpen(WindowServices& ui, const Window& window, std::int16_t x, std::int16_t y) {
  ui.animateRects(pointRect(x, y), window.outerRectPixels());
}

void AnimateClose(WindowServices& ui, const Window& window, std::int16_t x, std::int16_t y) {
  ui.animateRects(window.outerRectPixels(), pointRect(x, y));
}

void readAnchorPoint(const WindowServices& ui, std::int16_t& x, std::int16_t& y) {
  auto point = ui.cursorPosition();
  if (!point) {
    x = 0;
    y = 0;
    return;
  }
  // Each axis is tested on its own: (40000, 200) leaves x alone and sets y to 200.
  if (fits16(point->x)) x = static_cast<std::int16_t>(point->x);
  if (fits16(point->y)) y = static_cast<std::int16_t>(point->y);
}

void linkLabelClick(MainContext& ctx) {
  ctx.ui.setAppPointer(Pointer::Busy);
  ctx.ui.openUrl(ctx.controls.link.caption());
  ctx.ui.setAppPointer(Pointer::Default);
}

}  // namespace rindova
