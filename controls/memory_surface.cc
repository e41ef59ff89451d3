/*
 * Draws into a row-by-row array of pixels, where (x, y) sits at y * width + x. Rectangles and
 * rounded rectangles share shape(), which lets rasteriseShape cut them into clipped spans and
 * fills these with the current pen or fill colour. Gradients use the same span fill, while
 * pictures are copied pixel by pixel. Pen, pen width and fill stay in force until set again.
 */
#include "controls/memory_surface.h"

#include <algorithm>
#include <utility>

#include "controls/raster_shapes.h"

namespace rindova {
namespace {

bool inside(Size size, int x, int y) {
  return x >= 0 && y >= 0 && x < size.width && y < size.height;
}

}  // namespace

// The resize makes the array match the size: missing pixels become 0 and surplus ones are dropped.
// The lookup in pixel() relies on this once its bounds test has passed.
MemoryPicture::MemoryPicture(Size size, std::vector<Colour> pixels)
    : size_(size), pixels_(std::move(pixels)) {
  pixels_.resize(static_cast<size_t>(std::max(0, size_.width)) *
                 static_cast<size_t>(std::max(0, size_.height)));
}

Colour MemoryPicture::pixel(int x, int y) const {
  if (!inside(size_, x, y)) return kNoPixel;
  return pixels_[static_cast<size_t>(y) * size_.width + x];
}

// Negative dimensions become 0, which gives an empty array that the bounds tests and clipping keep
// untouched.
MemorySurface::MemorySurface(Size size) : size_{std::max(0, size.width), std::max(0, size.height)} {
  pixels_.assign(static_cast<size_t>(size_.width) * size_.height, 0x00FFFFFF);
}

// background_ keeps the colour as passed, while the pixels get only its low 24 bits, so
// background() and a cleared pixel can differ in the top byte.
void MemorySurface::clear(Colour background) {
  background_ = background;
  std::fill(pixels_.begin(), pixels_.end(), background & 0x00FFFFFF);
}

void MemorySurface::setFill(FillStyle style, Colour colour) {
  fill_style_ = style;
  fill_ = colour & 0x00FFFFFF;
}

void MemorySurface::rectangle(int left, int top, int right, int bottom) {
  shape(left, top, right, bottom, 0, 0);
}

void MemorySurface::roundRect(int left, int top, int right, int bottom, int ellipse_width,
                              int ellipse_height) {
  shape(left, top, right, bottom, ellipse_width, ellipse_height);
}

// With a fill style other than Solid the interior spans are skipped and the old pixels show
// through. For a rounded shape with a one-pixel pen the interior run may cover outline pixels, so
// the spans must be painted in the order they arrive, interior first.
void MemorySurface::shape(int left, int top, int right, int bottom, int ellipse_width,
                          int ellipse_height) {
  rasteriseShape(left, top, right, bottom, ellipse_width, ellipse_height, pen_width_, size_.width,
                 size_.height, [this](SpanKind kind, int y, int x_begin, int x_end) {
                   if (kind == SpanKind::Outline)
                     fillSpan(y, x_begin, x_end, pen_);
                   else if (fill_style_ == FillStyle::Solid)
                     fillSpan(y, x_begin, x_end, fill_);
                 });
}

// Does no clipping: the row and the run must lie within the surface. At width 10, row 2 with x
// from 3 to 7 fills indices 23 to 26, the end being excluded.
void MemorySurface::fillSpan(int y, int x_begin, int x_end, Colour colour) {
  std::fill_n(pixels_.begin() + static_cast<long>(y) * size_.width + x_begin, x_end - x_begin,
              colour);
}

Colour MemorySurface::pixel(int x, int y) const {
  if (!inside(size_, x, y)) return kNoPixel;
  return pixels_[static_cast<size_t>(y) * size_.width + x];
}

void MemorySurface::setPixel(int x, int y, Colour colour) {
  // Counted before the bounds test, so writes outside the surface count too.
  ++pixel_writes_;
  if (inside(size_, x, y)) pixels_[static_cast<size_t>(y) * size_.width + x] = colour & 0x00FFFFFF;
}

void MemorySurface::drawPicture(const Picture& picture, const Rect& source, const Rect& target) {
  // Only a MemoryPicture has pixels this surface can read; another kind of picture draws nothing.
  const auto* memory = dynamic_cast<const MemoryPicture*>(&picture);
  if (memory == nullptr) return;
  // The subtraction is done in 64 bits because the difference of two extreme int edges can
  // overflow an int.
  const long long sw = static_cast<long long>(source.right) - source.left;
  const long long sh = static_cast<long long>(source.bottom) - source.top;
  const long long tw = static_cast<long long>(target.right) - target.left;
  const long long th = static_cast<long long>(target.bottom) - target.top;
  if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) return;
  const int y_begin = std::max(target.top, 0);
  const int y_end = static_cast<int>(std::min<long long>(target.bottom, size_.height));
  const int x_begin = std::max(target.left, 0);
  const int x_end = static_cast<int>(std::min<long long>(target.right, size_.width));
  for (int y = y_begin; y < y_end; ++y) {
    const int sy = source.top + stretchedSource(y - target.top, th, sh);
    for (int x = x_begin; x < x_end; ++x) {
      // The offset counts from the unclipped target edge, so clipping does not shift the image:
      // with target.left at -4, the first visible column, x = 0, uses offset 4.
      const int sx = source.left + stretchedSource(x - target.left, tw, sw);
      const Colour c = memory->pixel(sx, sy);
      // Where the source rectangle reaches beyond the picture, the surface keeps its pixel.
      if (c != kNoPixel) pixels_[static_cast<size_t>(y) * size_.width + x] = c;
    }
  }
}

void MemorySurface::fillVerticalGradient(const Rect& area, Colour top_colour,
                                         Colour bottom_colour) {
  // The span is the full height of the area, not the visible part, so a partly hidden gradient
  // keeps its colours in place. An area of no or negative height never enters the loop.
  const int span = area.bottom - area.top;
  const int y_begin = std::max(area.top, 0);
  const int y_end = std::min(area.bottom, size_.height);
  const int x_begin = std::max(area.left, 0);
  const int x_end = std::min(area.right, size_.width);
  if (x_begin >= x_end) return;
  for (int y = y_begin; y < y_end; ++y)
    fillSpan(y, x_begin, x_end,
             verticalGradientColour(top_colour, bottom_colour, y - area.top, span));
}

}  // namespace rindova
