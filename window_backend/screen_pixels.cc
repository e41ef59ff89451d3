/*
 * Sizes a widget in device pixels and paints an image one image pixel to one device pixel,
 * whatever the scaling.
 */
#include "window_backend/screen_pixels.h"

#include <cmath>

namespace rindova::qt {

Size screenPixelsOf(const QWidget& widget) {
  const double ratio = widget.devicePixelRatioF();
  // Rounded to nearest: 101 wide at ratio 1.5 is 151.5, giving 152.
  return {static_cast<int>(std::lround(widget.width() * ratio)),
          static_cast<int>(std::lround(widget.height() * ratio))};
}

void drawScreenPixels(QPainter& painter, const QImage& image) {
  const double ratio = painter.device()->devicePixelRatioF();
  if (ratio == 1.0) {
    painter.drawImage(0, 0, image);
    return;
  }
  painter.save();
  // Combined with the transform already set, not replacing it; at ratio 2 the half scale cancels
  // the device's doubling.
  painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio), true);
  painter.drawImage(0, 0, image);
  painter.restore();
}

}  // namespace rindova::qt
