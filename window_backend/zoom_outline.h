#pragma once

// The zoom animation: an outline travelling from one screen rectangle to
// another, drawn by a frameless top-level window shaped to the outline.

#include <functional>

#include "platform/window_services.h"

namespace rindova::qt {

inline constexpr int kZoomFrames = 8;
inline constexpr int kZoomMilliseconds = 150;

// The rectangle of frame `frame` (0 .. frames) on the way from `from` to `to`.
Rect zoomFrame(const Rect& from, const Rect& to, int frame, int frames);

// Draws the outline and returns when it has arrived.  Runs the event loop
// for window-system events only (no user input); the caller keeps handlers
// from running meanwhile.  `meanwhile` runs once, as soon as the first
// frame is on the screen, in the time the outline waits for the next.
void drawZoomOutline(const Rect& from, const Rect& to, const std::function<void()>& meanwhile = {});

}  // namespace rindova::qt
