#pragma once

// The frame a window manager puts around a top-level window, learnt before
// the window is first shown: Qt knows a window's frame only once some window
// has been framed, so the first opening of each window would miss it.
//
// On X11 the window manager is asked with _NET_REQUEST_FRAME_EXTENTS and
// answers with _NET_FRAME_EXTENTS on an unmapped window made for the
// question, with the flags and size limits of the window asked about (they
// decide its decorations).  The window itself stays as it is: a native
// window made before its first show would take a move as the place of its
// client area rather than of its frame.

#include <QMargins>
#include <QWidget>
#include <optional>

namespace rindova::qt {

// The frame `window` will have, in Qt's pixels: no margins when no window
// manager runs; nullopt when it cannot be told (not X11, a manager that does
// not answer the request within half a second).
std::optional<QMargins> requestFrameExtents(QWidget& window);

}  // namespace rindova::qt
