#pragma once

// The drawing surface the skinned controls paint on: a persistent raster of
// pixels with a pen, a brush and a background colour, in the manner of a
// device context.  The controls' painting routines are written against this
// interface only, so the same call draws on screen (QImageSurface) and in a
// test (MemorySurface).
//
// Coordinates are pixels, origin top-left, x right, y down.  Drawing outside
// the surface is clipped; nothing here fails.

#include <cstdint>

#include "platform/window_services.h"

namespace rindova {

// What pixel() gives for a point outside the surface (as a device context
// reports an invalid colour); never a colour a surface holds.
inline constexpr Colour kNoPixel = 0xFFFFFFFF;

// A picture a surface can draw from.  Each surface implementation draws the
// pictures of its own kind (QImagePicture on a QImageSurface, MemoryPicture on
// a MemorySurface); a picture of another kind is not drawn.
class Picture {
 public:
  virtual ~Picture() = default;
  // Size in pixels.
  virtual Size size() const = 0;
};

enum class FillStyle {
  Solid,        // shapes are filled with the fill colour
  Transparent,  // shapes are outlined only
};

class RasterSurface {
 public:
  virtual ~RasterSurface() = default;

  // Size in pixels.
  virtual Size size() const = 0;

  // Sets the background colour and fills the whole surface with it.
  virtual void clear(Colour background) = 0;
  // The background colour last given to clear() (white before the first).
  virtual Colour background() const = 0;

  // The pen: solid, one pixel wide until setPenWidth says otherwise.
  virtual void setPen(Colour colour) = 0;
  // The pen's width in pixels (1 or more); the outline of a shape is a band
  // of that width inside its edge.
  virtual void setPenWidth(int width) = 0;
  // The brush.
  virtual void setFill(FillStyle style, Colour colour) = 0;

  // Outlines with the pen and fills with the brush the rectangle from
  // (left, top) to (right, bottom), right and bottom excluded.  Coordinates
  // given the wrong way round are swapped first; an empty rectangle draws
  // nothing.  The outline is the pen-wide boundary of the shape.
  virtual void rectangle(int left, int top, int right, int bottom) = 0;
  // The same with each corner rounded by an ellipse of the given width and
  // height, as the Windows device context draws RoundRect (raster_shapes.h:
  // limited to the rectangle's size; 2 or less gives square corners).
  virtual void roundRect(int left, int top, int right, int bottom, int ellipse_width,
                         int ellipse_height) = 0;

  // The pixel's colour, or kNoPixel outside the surface.
  virtual Colour pixel(int x, int y) const = 0;
  // Sets one pixel; outside the surface nothing happens.  Colours are taken
  // without their top byte.
  virtual void setPixel(int x, int y, Colour colour) = 0;

  // Copies the source rectangle of the picture onto the target rectangle,
  // stretched without smoothing (each target pixel takes the source pixel
  // stretchedSource gives).  Both are left, top, right, bottom with right and
  // bottom excluded; an empty source or target draws nothing.
  virtual void drawPicture(const Picture& picture, const Rect& source, const Rect& target) = 0;

  // Fills the rectangle from vertex (left, top) to vertex (right, bottom),
  // right column and bottom row excluded, with a vertical gradient: row y has
  // verticalGradientColour(top_colour, bottom_colour, y - top, bottom - top).
  virtual void fillVerticalGradient(const Rect& area, Colour top_colour, Colour bottom_colour) = 0;
};

// The colour of the row `offset` rows below the top vertex of a vertical
// gradient whose bottom vertex lies `span` rows below it.  Each channel runs
// linearly in 16 bits (the 8-bit value times 256) from the top colour to the
// bottom colour and shows its high byte.  span <= 0 gives the top colour.
Colour verticalGradientColour(Colour top_colour, Colour bottom_colour, int offset, int span);

// The source pixel (0 to source_length - 1) that target pixel `target`
// (0 to target_length - 1) of a stretch takes: the one under the target
// pixel's centre; a centre on the line between two source pixels takes the
// one nearer the middle of the source.  So a stretch is its own mirror
// image: a band at one end of the source lands as wide at the far end as
// its mirror at the near end (a button's frame keeps the same width left
// and right at 150 %).
int stretchedSource(long long target, long long target_length, long long source_length);

// RGB(r, g, b) = r + 256 g + 65536 b, and the three parts of a colour.
constexpr Colour rgb(int red, int green, int blue) {
  return static_cast<Colour>(red) | (static_cast<Colour>(green) << 8) |
         (static_cast<Colour>(blue) << 16);
}
constexpr int redOf(Colour c) { return static_cast<int>(c & 0xFF); }
constexpr int greenOf(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int blueOf(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }

}  // namespace rindova
