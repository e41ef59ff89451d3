#pragma once

// The painting of the framed panel: a background, a rounded or square frame
// with a fill and an outline, and optionally a soft shadow below and to the
// right, a stack of concentric outlines fading from a darkened background
// colour into the background, whose curved gaps near three corners are
// filled by a smoothing pass.  Pure functions of the panel's properties,
// drawn on a RasterSurface with its rectangle, rounded rectangle, pixel read
// and pixel write.

#include <cstdint>

#include "controls/raster_surface.h"

namespace rindova {

// The nine properties of the framed panel (framed_panel.h gives their rules).
struct FrameProperties {
  std::int32_t frame_style = 1;      // 0 rounded, 1 square, other: no frame
  std::int16_t shadow_opacity = 50;  // percent of black in the shadow's darkest ring
  bool show_shadow = true;
  std::int16_t shadow_depth = 5;  // pixels
  Colour fill_colour = 0x00FFFFFF;
  Colour back_colour = 0x00FFFFFF;
  std::int32_t back_colour_is = 0;  // 0: the background is the ambient background
  Colour border_colour = 0;
  std::int16_t corner_depth = 10;  // pixels, ellipse width and height of the corners
  friend bool operator==(const FrameProperties&, const FrameProperties&) = default;
};

// The three parts of a colour, as the shadow arithmetic holds them.
struct ColourParts {
  double red = 0;
  double green = 0;
  double blue = 0;
};

// red = colour AND 255, green = (colour / 256) AND 255, blue = (colour /
// 65536) AND 255.
ColourParts SplitColour(Colour colour);

// For each part, with X1 of c1 and X2 of c2: X = X1 - ((X1 - X2) / steps,
// truncated toward zero) * step.  The quotient is truncated before the
// multiply, so step == steps gives c2 only when the difference divides.
// With 0 <= step <= steps every part stays within 0..255; outside that a part
// is held to 0..255.  steps 0 or less gives c1.
Colour BlendColour(Colour c1, Colour c2, std::int16_t steps, std::int16_t step);

// Twips to pixels: the twips rounded to a 16-bit whole number, divided by
// the twips per pixel, the quotient rounded to a 16-bit whole number; every
// rounding to the nearest, ties to even, and values beyond the 16-bit range
// held at its ends.  A scaled screen has fewer twips per pixel than 15, not
// always whole (7.5 at 200 %).
std::int16_t TwipsToPixels(double twips, double twips_per_pixel);

// The colour of the pixel next to (x, y): direction 0 above, 1 right,
// 2 below, 3 left; any other direction gives 0.  A neighbour outside the
// surface reads as the surface's background colour.
Colour NeighbourPixel(const RasterSurface& surface, int x, int y, int direction);

// Gives each pixel of the background colour in the three corner areas (the
// bottom-right corner, the top-right and the bottom-left ends of the shadow)
// the rounded mean of its four neighbours.  Areas are visited in that order,
// x in the outer loop and y in the inner one; the neighbour reads see this
// pass's earlier writes.  w and h are the panel's size in pixels.
void SmoothCorners(RasterSurface& surface, int w, int h, int shadow_depth, int corner_depth);

// What a panel paint reads besides the properties.
struct FrameContext {
  Colour ambient_background = 0x00FFFFFF;
  double width_twips = 0;
  double height_twips = 0;
  double twips_per_pixel = kTwipsPerPixel;
};

// The pixel sizes of a panel's drawing on a surface of `twips_per_pixel`:
// its outline's pen, shadow depth and corner depth, each the layout's value
// times the screen's pixel ratio (15 / twips_per_pixel) rounded to whole
// pixels (ties to even), so that a panel on a screen scaled to 200 % is the
// panel of a plain screen at twice the resolution.  At ratio 1: a one-pixel
// pen and the depths as given.
struct FrameScale {
  int pen = 1;
  int shadow_depth = 5;
  int corner_depth = 10;
  friend bool operator==(const FrameScale&, const FrameScale&) = default;
};
FrameScale frameScaleFor(double twips_per_pixel, int shadow_depth, int corner_depth);

// The whole paint: clears the surface to the background and draws the frame
// (and the shadow) that the properties describe, at the surface's scale
// (frameScaleFor): the rings step one surface pixel each, the outline is
// drawn with the scaled pen.  Properties outside the ranges their setters
// keep are drawn held within them: a shadow depth below 1 as 1, a shadow
// opacity as 0..100.
void DrawFrame(RasterSurface& surface, const FrameProperties& properties,
               const FrameContext& context);

}  // namespace rindova
