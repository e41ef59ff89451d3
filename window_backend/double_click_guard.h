#pragma once

// Keeps the second press of a double-click from reaching a window other than
// the one that took the first press, once that one has gone.  Qt pairs two
// presses into a double-click by time and place alone, whichever windows
// they land on: a viewer closed by the first press of a double-click would
// otherwise hand the second press, and the double-click Qt makes of it, to
// the cell beneath, which opens the viewer again.
//
// Installed once on the application; it looks at the events Qt hands to
// top-level windows, so each press is seen once.  The press, its
// double-click and its release are all kept from the window.

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWindow>
#include <optional>

namespace rindova::qt {

class DoubleClickGuard : public QObject {
 public:
  explicit DoubleClickGuard(QObject* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Press {
    QPointer<QWindow> window;
    quint64 timestamp = 0;
    Qt::MouseButton button = Qt::NoButton;
    QPointF global;
  };

  // Whether Qt makes a double-click of `last_` and a press so made.
  bool pairsWithLast(quint64 timestamp, Qt::MouseButton button, QPointF global) const;

  std::optional<Press> last_;
  Qt::MouseButton swallowing_ = Qt::NoButton;
};

}  // namespace rindova::qt
