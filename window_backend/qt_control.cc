/*
 * Keeps a control's state and pushes it to its widget when there is one. Each setter returns early
 * on an unchanged value, then stores the new one before touching the widget, so it also works with
 * no widget attached. Places stay in the container's units and become pixels only in
 * applyGeometry.
 */
#include "window_backend/qt_control.h"

#include "window_backend/qt_conversions.h"

namespace rindova::qt {

QtControl::QtControl(ControlHost& host, const ControlDesign& design, bool pixelUnits)
    : host_(host),
      design_(design),
      pixelUnits_(pixelUnits),
      enabled_(design.enabled),
      visible_(design.visible),
      position_{design.left, design.top},
      size_{design.width, design.height},
      pointer_(design.pointer) {}

QtControl::~QtControl() = default;

// The widget must be stored first, since the apply methods reach it through widget(). Showing
// comes last, so that it appears with its place and state already set.
void QtControl::attach(QWidget* widget) {
  widget_ = widget;
  applyGeometry();
  applyEnabled();
  if (pointer_ != Pointer::Default) widget->setCursor(cursorFor(pointer_));
  if (!design_.accessible_name.empty())
    widget->setAccessibleName(toQString(design_.accessible_name));
  widget->setVisible(visible_);
}

int QtControl::toPixels(int units) const { return pixelUnits_ ? units : twipsToPixels(units); }
// Not an exact inverse of toPixels in twips: 22 twips give 1 pixel, which gives back 15.
int QtControl::toUnits(int pixels) const { return pixelUnits_ ? pixels : pixelsToTwips(pixels); }

void QtControl::applyGeometry() {
  if (QWidget* w = widget())
    w->setGeometry(toPixels(position_.x), toPixels(position_.y), toPixels(size_.width),
                   toPixels(size_.height));
}

void QtControl::applyEnabled() {
  if (QWidget* w = widget()) w->setEnabled(enabled_);
}

void QtControl::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  applyEnabled();
}

void QtControl::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (QWidget* w = widget()) w->setVisible(visible);
}

void QtControl::move(Point position) {
  if (position == position_) return;
  position_ = position;
  applyGeometry();
}

void QtControl::setPointer(Pointer pointer) {
  if (pointer == pointer_) return;
  pointer_ = pointer;
  if (QWidget* w = widget()) {
    // Unsetting returns the widget to its inherited cursor, where cursorFor(Default) would force
    // the arrow.
    if (pointer == Pointer::Default)
      w->unsetCursor();
    else
      w->setCursor(cursorFor(pointer));
  }
}

void QtControl::deliver(EventKind kind, MouseButton button, Key key) {
  // The handler may destroy this control: the event must not refer to it.
  const std::string name = design_.name;
  // Must stay the last statement, as the control may be gone when it returns.
  host_.deliver(Event{name, design_.index, kind, button, key});
}

}  // namespace rindova::qt
