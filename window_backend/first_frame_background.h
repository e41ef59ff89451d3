#pragma once

// A window that appears whole the moment it is mapped.
//
// Qt gives its X windows no background: between the map and the end of the
// first paint, which waits for the expose to come back from the X server
// and then paints every control, the window shows black (10 to 15 ms for
// the main window under openbox, 2 ms for a window with one label).  The X
// server fills an exposed window from its background pixmap itself, before
// any client hears of the expose.  A frame painted ahead, before the
// window is first shown, is made that background; once Qt's own first
// paint of the exposed window is done, the background is taken away again,
// so that a later expose does not flash the old picture.

#include <QImage>

class QWindow;

namespace rindova::qt {

// `frame` is the window's picture at its size in device pixels.  Does
// nothing, and says so, unless the window is an X window whose pixels are
// 24-bit RGB in 32 bits, as the frame's are, of the frame's size.
bool showOnMap(QWindow& window, const QImage& frame);

}  // namespace rindova::qt
