#include "platform/qt/pointers.h"

#include <QPixmap>

#include "platform/qt/resources_init.h"

namespace rindova::qt {
namespace {

// Decoded once: every thumbnail cell asks for the hand on each fill.
const QCursor& cached(const char* resource, int hot_x, int hot_y, QCursor& slot, bool& made) {
  if (!made) {
    initResources();
    slot = QCursor(QPixmap(QString::fromLatin1(resource)), hot_x, hot_y);
    made = true;
  }
  return slot;
}

}  // namespace

QCursor handPointer() {
  static QCursor cursor;
  static bool made = false;
  return cached(":/rindova/pointers/hand.png", 12, 1, cursor, made);
}

QCursor linkPointer() {
  static QCursor cursor;
  static bool made = false;
  return cached(":/rindova/pointers/link.png", 1, 1, cursor, made);
}

}  // namespace rindova::qt
