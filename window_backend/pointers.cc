#include "window_backend/pointers.h"

#include <QPixmap>

#include "window_backend/resources_init.h"

namespace rindova::qt {
namespace {

// Decoded once, since every thumbnail cell asks for the hand on each fill.
// Never destroyed: a pixmap must not outlive the application object.
const QCursor& loadOnce(QCursor*& slot, const char* resource, int hot_x, int hot_y) {
  if (!slot) {
    initResources();
    slot = new QCursor(QPixmap(QString::fromLatin1(resource)), hot_x, hot_y);
  }
  return *slot;
}

}  // namespace

QCursor handPointer() {
  static QCursor* cursor = nullptr;
  return loadOnce(cursor, ":/rindova/pointers/hand.png", 12, 1);
}

QCursor linkPointer() {
  static QCursor* cursor = nullptr;
  return loadOnce(cursor, ":/rindova/pointers/link.png", 1, 1);
}

}  // namespace rindova::qt
