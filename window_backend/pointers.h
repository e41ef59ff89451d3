#pragma once

// The program's own pointer images, compiled in.  Need a QGuiApplication.

#include <QCursor>

namespace rindova::qt {

// A 32 x 32 hand with the index finger up, hot spot (12, 1) at the fingertip:
// the pointer over filled thumbnail cells, the type check boxes and the viewer.
QCursor handPointer();

// The link label's pointer: an arrow with a chain link, hot spot (1, 1) at
// the arrow's tip.
QCursor linkPointer();

}  // namespace rindova::qt
