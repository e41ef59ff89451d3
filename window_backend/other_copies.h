#pragma once

// The windows of the other copies of this program on the same display, so
// that a copy started where another already stands can move off it.
//
// On X11 a copy is told by its process: the window's _NET_WM_PID names a
// process, other than this one, running the same program file as this one.
// Its place is that of its frame, when the window manager frames it
// (_NET_FRAME_EXTENTS), else of the window itself.

#include <QPoint>
#include <vector>

namespace rindova::qt {

// The outer top-left corners, in X pixels, of the shown top-level windows of
// the other copies; none when not on X11 or when nothing can be read.
std::vector<QPoint> otherCopiesWindowCorners();

}  // namespace rindova::qt
