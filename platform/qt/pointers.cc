#include "platform/qt/pointers.h"

#include <QPixmap>

#include "platform/qt/resources_init.h"

namespace rindova::qt {

QCursor handPointer() {
  initResources();
  return QCursor(QPixmap(QStringLiteral(":/rindova/pointers/hand.png")), 12, 1);
}

QCursor linkPointer() {
  initResources();
  return QCursor(QPixmap(QStringLiteral(":/rindova/pointers/link.png")), 1, 1);
}

}  // namespace rindova::qt
