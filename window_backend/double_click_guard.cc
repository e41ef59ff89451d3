/*
 * Keeps the second half of a double-click from whatever lies beneath a window that went away after
 * the first press. The filter remembers the last press; when a pairing press finds that window
 * gone, it is dropped and swallowing_ is set, so that the double-click event and release that
 * follow are dropped too.
 */
#include "window_backend/double_click_guard.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <cmath>

namespace rindova::qt {

DoubleClickGuard::DoubleClickGuard(QObject* parent) : QObject(parent) {}

// Positions are global because the presses may land in different windows. An earlier timestamp is
// refused first, as the unsigned difference would wrap. With a 400 ms interval, presses at 1000
// and 1399 pair; 1000 and 1400 do not.
bool DoubleClickGuard::pairsWithLast(quint64 timestamp, Qt::MouseButton button,
                                     QPointF global) const {
  if (!last_ || last_->button != button || timestamp < last_->timestamp) return false;
  const QStyleHints* hints = QGuiApplication::styleHints();
  const auto interval = static_cast<quint64>(hints->mouseDoubleClickInterval());
  const qreal distance = hints->mouseDoubleClickDistance();
  return timestamp - last_->timestamp < interval &&
         std::abs(global.x() - last_->global.x()) <= distance &&
         std::abs(global.y() - last_->global.y()) <= distance;
}

bool DoubleClickGuard::eventFilter(QObject* watched, QEvent* event) {
  // A widget's copy of a press would pair with the one just stored, so only window events count.
  if (!watched->isWindowType()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const auto* press = static_cast<QMouseEvent*>(event);
      if (pairsWithLast(press->timestamp(), press->button(), press->globalPosition())) {
        const bool gone = !last_->window || !last_->window->isVisible();
        // Qt starts afresh after a double-click: a third press pairs with none.
        last_.reset();
        if (gone) {
          swallowing_ = press->button();
          return true;
        }
        return false;
      }
      last_ = Press{qobject_cast<QWindow*>(watched), press->timestamp(), press->button(),
                    press->globalPosition()};
      return false;
    }
    case QEvent::MouseButtonDblClick:
      // swallowing_ stays set, as the release is still to come.
      return swallowing_ != Qt::NoButton &&
             static_cast<QMouseEvent*>(event)->button() == swallowing_;
    case QEvent::MouseButtonRelease:
      if (swallowing_ != Qt::NoButton &&
          static_cast<QMouseEvent*>(event)->button() == swallowing_) {
        swallowing_ = Qt::NoButton;
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace rindova::qt
