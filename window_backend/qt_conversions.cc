#include "window_backend/qt_conversions.h"

#include "window_backend/pointers.h"

namespace rindova::qt {

QCursor cursorFor(Pointer pointer) {
  switch (pointer) {
    case Pointer::Hand:
      return handPointer();
    case Pointer::Link:
      return linkPointer();
    case Pointer::Busy:
      return QCursor(Qt::WaitCursor);
    case Pointer::Default:
      break;
  }
  return QCursor(Qt::ArrowCursor);
}

}  // namespace rindova::qt
