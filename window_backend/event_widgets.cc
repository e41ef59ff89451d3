/*
 * Turns Qt's close, key and mouse handlers into signals, leaving the reaction to whoever is
 * connected. Both mouse-driven widgets share one pattern: the press sets a flag and the release
 * consumes it, so a click needs both halves in order. The flag is settled before the signal goes
 * out, so a slot finds the state up to date.
 */
#include "window_backend/event_widgets.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "window_backend/qt_conversions.h"

namespace rindova::qt {

WindowSurface::WindowSurface(Qt::WindowFlags flags) : QWidget(nullptr, flags) {}

void WindowSurface::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->accept();
    return;
  }
  event->ignore();
  emit closeRequested();
}

void WindowSurface::keyPressEvent(QKeyEvent* event) {
  const Key key = toKey(*event);
  if (key == Key::None) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  emit keyPressed(key);
}

bool WindowSurface::onSurface(const QPointF& position) const {
  return rect().contains(position.toPoint()) && childAt(position.toPoint()) == nullptr;
}

void WindowSurface::mousePressEvent(QMouseEvent* event) {
  pressed_ = onSurface(event->position());
  event->accept();
}

void WindowSurface::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && onSurface(event->position());
  pressed_ = false;
  event->accept();
  if (click) emit surfaceClicked(toMouseButton(event->button()));
}

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent) {}

void ClickLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
  event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  // Releasing another button leaves a held left press standing: left down, right click, left up is
  // still one click.
  if (event->button() == Qt::LeftButton) pressed_ = false;
  event->accept();
  if (click) emit clicked();
}

ValueCheckBox::ValueCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

void ValueCheckBox::nextCheckState() {
  // Replaces Qt's own cycle, which in a tristate box steps through the greyed state.
  setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

}  // namespace rindova::qt
