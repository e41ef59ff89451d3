#pragma once

// A RasterSurface held in memory, without any window system: what the
// painting tests draw on, and a reference for the other implementations.

#include <vector>

#include "controls/raster_surface.h"

namespace rindova {

// A picture of 0x00BBGGRR pixels, rows top-down.
class MemoryPicture : public Picture {
 public:
  MemoryPicture(Size size, std::vector<Colour> pixels);
  Size size() const override { return size_; }
  // kNoPixel outside.
  Colour pixel(int x, int y) const;

 private:
  Size size_;
  std::vector<Colour> pixels_;
};

class MemorySurface : public RasterSurface {
 public:
  // A surface of the given size, white.
  explicit MemorySurface(Size size);

  Size size() const override { return size_; }
  void clear(Colour background) override;
  Colour background() const override { return background_; }
  void setPen(Colour colour) override { pen_ = colour & 0x00FFFFFF; }
  void setPenWidth(int width) override { pen_width_ = width; }
  void setFill(FillStyle style, Colour colour) override;
  void rectangle(int left, int top, int right, int bottom) override;
  void roundRect(int left, int top, int right, int bottom, int ellipse_width,
                 int ellipse_height) override;
  Colour pixel(int x, int y) const override;
  void setPixel(int x, int y, Colour colour) override;
  void drawPicture(const Picture& picture, const Rect& source, const Rect& target) override;
  void fillVerticalGradient(const Rect& area, Colour top_colour, Colour bottom_colour) override;

  // Calls of setPixel so far (a measure of the smoothing's work).
  long long pixelWrites() const { return pixel_writes_; }

 private:
  void shape(int left, int top, int right, int bottom, int ellipse_width, int ellipse_height);
  void fillSpan(int y, int x_begin, int x_end, Colour colour);

  Size size_;
  std::vector<Colour> pixels_;
  Colour background_ = 0x00FFFFFF;
  Colour pen_ = 0;
  int pen_width_ = 1;
  FillStyle fill_style_ = FillStyle::Solid;
  Colour fill_ = 0x00FFFFFF;
  long long pixel_writes_ = 0;
};

}  // namespace rindova
