#pragma once

// The raster surface of the skinned controls on a QImage (Format_RGB32).
// Shapes are drawn pixel by pixel from the same spans as every other surface
// (controls/raster_shapes.h), without anti-aliasing; pictures are drawn with
// QPainter::drawImage, stretched without smoothing.

#include <QImage>

#include "controls/raster_surface.h"

namespace rindova::qt {

// A picture held as a QImage.
class QImagePicture : public Picture {
 public:
  explicit QImagePicture(QImage image);
  Size size() const override;
  const QImage& image() const { return image_; }

 private:
  QImage image_;
};

QRgb toQRgb(Colour colour);
Colour fromQRgb(QRgb rgb);

class QImageSurface : public RasterSurface {
 public:
  // A white surface of the given size.
  explicit QImageSurface(Size size = {0, 0});

  // A new size: the surface is cleared to its background colour.
  void resize(Size size);
  const QImage& image() const { return image_; }

  Size size() const override;
  void clear(Colour background) override;
  Colour background() const override { return background_; }
  void setPen(Colour colour) override { pen_ = toQRgb(colour); }
  void setPenWidth(int width) override { pen_width_ = width; }
  void setFill(FillStyle style, Colour colour) override;
  void rectangle(int left, int top, int right, int bottom) override;
  void roundRect(int left, int top, int right, int bottom, int ellipse_width,
                 int ellipse_height) override;
  Colour pixel(int x, int y) const override;
  void setPixel(int x, int y, Colour colour) override;
  void drawPicture(const Picture& picture, const Rect& source, const Rect& target) override;
  void fillVerticalGradient(const Rect& area, Colour top_colour, Colour bottom_colour) override;

 private:
  void shape(int left, int top, int right, int bottom, int ellipse_width, int ellipse_height);
  void fillSpan(int y, int x_begin, int x_end, QRgb colour);

  QImage image_;
  Colour background_ = 0x00FFFFFF;
  QRgb pen_ = 0xFF000000;
  int pen_width_ = 1;
  FillStyle fill_style_ = FillStyle::Solid;
  QRgb fill_ = 0xFFFFFFFF;
};

}  // namespace rindova::qt
