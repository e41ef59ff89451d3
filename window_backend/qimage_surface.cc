/*
 * Draws shapes, gradients and stretched pictures straight into the pixels of a 32-bit QImage, and
 * reads and writes single pixels. Rectangles and rounded rectangles share one path: the rasteriser
 * hands back horizontal spans, which are filled with the pen or fill colour set beforehand.
 * Drawing takes effect at once, so pen, width and fill must be set before the shape that uses
 * them. Coordinates may lie outside the image: each operation clips or ignores what falls beyond
 * it.
 */
#include "window_backend/qimage_surface.h"

#include <algorithm>

#include "controls/raster_shapes.h"

namespace rindova::qt {
// Colour keeps red in its low byte (0x00BBGGRR) while QRgb keeps blue there: 0x000000FF, pure red,
// becomes 0xFFFF0000. qRgb also sets the alpha byte to 0xFF.
QRgb toQRgb(Colour colour) { return qRgb(redOf(colour), greenOf(colour), blueOf(colour)); }

// The alpha byte is dropped. The function needs its namespace here because the parameter rgb hides
// it.
Colour fromQRgb(QRgb rgb) { return rindova::rgb(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

QImagePicture::QImagePicture(QImage image) : image_(std::move(image)) {}

Size QImagePicture::size() const { return {image_.width(), image_.height()}; }

QImageSurface::QImageSurface(Size size) { resize(size); }

// Old contents are lost. Negative sides count as 0, and a zero side gives a null image, on which
// the fill does nothing. A new QImage has uninitialised pixels, so the fill is needed.
void QImageSurface::resize(Size size) {
  image_ = QImage(std::max(0, size.width), std::max(0, size.height), QImage::Format_RGB32);
  image_.fill(toQRgb(background_));
}

Size QImageSurface::size() const { return {image_.width(), image_.height()}; }

void QImageSurface::clear(Colour background) {
  background_ = background;
  image_.fill(toQRgb(background));
}

// The colour is kept for both styles but only a Solid fill paints it; otherwise the inside of a
// shape keeps the pixels it had.
void QImageSurface::setFill(FillStyle style, Colour colour) {
  fill_style_ = style;
  fill_ = toQRgb(colour);
}

void QImageSurface::rectangle(int left, int top, int right, int bottom) {
  shape(left, top, right, bottom, 0, 0);
}

void QImageSurface::roundRect(int left, int top, int right, int bottom, int ellipse_width,
                              int ellipse_height) {
  shape(left, top, right, bottom, ellipse_width, ellipse_height);
}

void QImageSurface::shape(int left, int top, int right, int bottom, int ellipse_width,
                          int ellipse_height) {
  if (image_.isNull()) return;
  // fillSpan does no bounds check, so the image's size goes to the rasteriser along with the
  // shape.
  rasteriseShape(left, top, right, bottom, ellipse_width, ellipse_height, pen_width_,
                 image_.width(), image_.height(),
                 [this](SpanKind kind, int y, int x_begin, int x_end) {
                   if (kind == SpanKind::Outline)
                     fillSpan(y, x_begin, x_end, pen_);
                   else if (fill_style_ == FillStyle::Solid)
                     fillSpan(y, x_begin, x_end, fill_);
                 });
}

// Covers x_begin up to but not including x_end. scanLine detaches first, so a QImage copied from
// image() earlier keeps its old pixels.
void QImageSurface::fillSpan(int y, int x_begin, int x_end, QRgb colour) {
  auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
  std::fill(line + x_begin, line + x_end, colour);
}

Colour QImageSurface::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return kNoPixel;
  return fromQRgb(reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x]);
}

void QImageSurface::setPixel(int x, int y, Colour colour) {
  if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
  reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = toQRgb(colour);
}

// A picture of another class than QImagePicture draws nothing, nor does an empty or reversed
// rectangle, so both extents passed to stretchedSource are above zero.
void QImageSurface::drawPicture(const Picture& picture, const Rect& source, const Rect& target) {
  const auto* held = dynamic_cast<const QImagePicture*>(&picture);
  if (held == nullptr || held->image().isNull() || image_.isNull()) return;
  if (source.right <= source.left || source.bottom <= source.top) return;
  if (target.right <= target.left || target.bottom <= target.top) return;
  // Pixel by pixel rather than through QPainter, whose stretch rounds the
  // centres its own way: every surface takes the same source pixels.
  const QImage& from = held->image();
  const long long sw = static_cast<long long>(source.right) - source.left;
  const long long sh = static_cast<long long>(source.bottom) - source.top;
  const long long tw = static_cast<long long>(target.right) - target.left;
  const long long th = static_cast<long long>(target.bottom) - target.top;
  // Only the loop bounds are clipped. Offsets still count from the target's own corner, so a
  // target with top -10 starts at row 0 with offset 10 and the picture does not shift.
  const int y_begin = std::max(target.top, 0);
  const int y_end = std::min(target.bottom, image_.height());
  const int x_begin = std::max(target.left, 0);
  const int x_end = std::min(target.right, image_.width());
  for (int y = y_begin; y < y_end; ++y) {
    const int sy = source.top + stretchedSource(y - target.top, th, sh);
    // Where the source rectangle reaches beyond the picture, the surface keeps its pixels.
    if (sy < 0 || sy >= from.height()) continue;
    auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
    for (int x = x_begin; x < x_end; ++x) {
      const int sx = source.left + stretchedSource(x - target.left, tw, sw);
      // Nothing is blended: a source pixel 0x80FF0000 is stored as opaque 0xFFFF0000.
      if (sx >= 0 && sx < from.width()) line[x] = from.pixel(sx, sy) | 0xFF000000;
    }
  }
}

void QImageSurface::fillVerticalGradient(const Rect& area, Colour top_colour,
                                         Colour bottom_colour) {
  // The full height, not the clipped one, so that the shades stay in place: with top -20 and
  // bottom 80 the span is 100 and the first visible row takes the colour of step 20.
  const int span = area.bottom - area.top;
  const int y_begin = std::max(area.top, 0);
  const int y_end = std::min(area.bottom, image_.height());
  const int x_begin = std::max(area.left, 0);
  const int x_end = std::min(area.right, image_.width());
  // A reversed range must not reach std::fill. This also covers a null image, whose width is 0.
  if (x_begin >= x_end) return;
  for (int y = y_begin; y < y_end; ++y)
    fillSpan(y, x_begin, x_end,
             toQRgb(verticalGradientColour(top_colour, bottom_colour, y - area.top, span)));
}

}  // namespace rindova::qt
