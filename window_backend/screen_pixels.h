#pragma once

// The persistent surfaces of the skinned controls hold screen pixels: on a
// screen scaled to 200 % a 40 x 25 button is drawn on 80 x 50 pixels, and
// shown one surface pixel to one screen pixel.

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "platform/window_services.h"

namespace rindova::qt {

// The widget's size in screen pixels (its size at ratio 1).
Size screenPixelsOf(const QWidget& widget);

// Draws `image` from the widget's top-left corner, one image pixel to one
// screen pixel.
void drawScreenPixels(QPainter& painter, const QImage& image);

}  // namespace rindova::qt
